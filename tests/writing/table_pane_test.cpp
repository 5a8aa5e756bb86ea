// The Table pane against a stand-in for its frame: new tables, loading
// and updating the selected table, the messages, the address box and
// formula bar, the buttons and the context menu.
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "writing/table/SpreadGrid.h"
#include "writing/table/TableGrid.h"
#include "writing/table/TablePaneHost.h"
#include "writing/table/Tqwcomtool_table.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;
using engine::Document;
using engine::Element;

namespace {

// Records what the pane asks of its frame instead of acting on it: messages and inserted HTML
// collect in lists, UpdateTable counts its calls and runs the writer at once, and the selected
// table is whatever the test stores in selected.
struct FakeHost : TablePaneHost {
    std::unique_ptr<Document> doc;
    // Built in the initializer from doc.get(), which works because doc is declared first and so is
    // constructed first.
    std::unique_ptr<engine::RenderedDocument> layout;
    // Points into doc; the tests set it by hand before calling RefreshSelection.
    Element *selected = nullptr;
    bool rtl = false;
    QStringList messages;
    QStringList inserted;
    // Only UpdateTable raises this, so a test can tell a write-back into a selected table (updates
    // above 0) from a new table (inserted grows while updates stays 0).
    int updates = 0;

    explicit FakeHost(const QString &body)
        : doc(Document::fromHtml("<body>" + body + "</body>")),
          layout(std::make_unique<engine::RenderedDocument>(doc.get(), QSizeF(1000, 800)))
    {
    }
    bool IsRtl() const override { return rtl; }
    // A table detached from the document reads as no selection, which is how the pane learns that
    // its loaded table is gone.
    Element *SelTableElement() const override { return selected && selected->isConnected() ? selected : nullptr; }
    engine::RenderedDocument *ComposeLayout() const override { return layout.get(); }
    void ShowDocMessage(const QString &text) override { messages << text; }
    void InsertTable(const QString &html) override { inserted << html; }
    // The writer's own result is returned unchanged, so the pane sees success or failure exactly
    // as its writer reports it.
    bool UpdateTable(const std::function<bool()> &write) override
    {
        ++updates;
        return write();
    }
};

// host does not own the FakeHost; the pane does, so host is valid only while pane lives.
struct PaneFixture {
    FakeHost *host;
    std::unique_ptr<Tqwcomtool_table> pane;

    explicit PaneFixture(const QString &body = {})
    {
        auto h = std::make_unique<FakeHost>(body);
        // The raw pointer is taken before the move, because h is empty afterwards.
        host = h.get();
        pane = std::make_unique<Tqwcomtool_table>(nullptr, std::move(h), nullptr);
        // The pane is sized and shown so that mouse clicks and key presses in the tests reach
        // widgets with real geometry, and pending events are run before any test step.
        pane->resize(500, 400);
        pane->show();
        pane->InitTablePane();
        QApplication::processEvents();
    }
    TableGrid &grid() { return *pane->grid(); }
    void select(const CellRect &r) { pane->spreadgrid->selectRect(r); }
    // Reads the table from the host's document, so after a write-back a test can see whether the
    // pane kept the same element or made a new one.
    Element *table(int i = 0) { return host->doc->getElementsByTagName(u"table").value(i); }
};

// Three rows by two columns inside a tablecover div: the first cell of row two holds right-to-left
// text, and B3 carries =SUM(B1:B2) with a stored shown value of 5.00 (2 + 3).
const char *sampleTable =
    "<div id=tablecover><table id=testtable border=0 class=mine>"
    "<tr style=\"height:17pt;\"><td style=\"width:72pt;\">item</td><td style=\"width:72pt;\">2</td></tr>"
    "<tr style=\"height:17pt;\"><td style=\"width:72pt;\">ދިވެހި</td><td style=\"width:72pt;\">3</td></tr>"
    "<tr style=\"height:17pt;\"><td style=\"width:72pt;\">sum</td><td style=\"width:72pt;\" formula=\"=SUM(B1:B2)\">5.00</td></tr>"
    "</table></div>";

} // namespace

TEST(TablePanePane, StartsAsANewFiveByTenGrid)
{
    PaneFixture f;
    // TableMode 1 is the state with no table loaded from the document.
    EXPECT_EQ(f.pane->TableMode, 1);
    EXPECT_EQ(f.grid().rowCount(), 10);
    EXPECT_EQ(f.grid().columnCount(), 5);
    EXPECT_EQ(f.pane->cellindjcator->text(), "A1");
    // The captions are listed in the same order as the buttons below, so tetredo's caption is
    // "Row/Col".
    const QStringList captions{"Update", "Cut", "Copy", "Paste", "Undo", "Row/Col", "Sum", "Merge", "Split", "Sort"};
    QStringList found;
    for (QToolButton *b : {f.pane->tetupdate, f.pane->tetcut, f.pane->tetcopy, f.pane->testpaste, f.pane->tetundo,
                           f.pane->tetredo, f.pane->tetsum, f.pane->tetmerge, f.pane->tetsplit, f.pane->tetsort})
        found << b->text();
    EXPECT_EQ(found, captions);
    EXPECT_TRUE(f.pane->tetsort->isCheckable());
    QStringList menu;
    // Submenu entries are indented by two spaces so the expected list shows which entry each
    // belongs to.
    for (QAction *a : f.pane->sgcontext->actions()) {
        menu << a->text();
        if (a->menu())
            for (QAction *sub : a->menu()->actions())
                menu << "  " + sub->text();
    }
    EXPECT_EQ(menu, (QStringList{"Insert Row", "  Above", "  Below", "Insert Column", "  Right", "  Left", "Delete Row",
                                 "Delete Column", "Clear"}));
}

TEST(TablePanePane, UpdateInsertsANewTableWithItsFormulas)
{
    PaneFixture f;
    f.grid().setText(0, 0, "10");
    f.grid().setText(1, 0, "20");
    // Selects A1:A2, and Sum puts its formula in the cell just below, A3.
    f.select({0, 0, 1, 0});
    QTest::mouseClick(f.pane->tetsum, Qt::LeftButton);
    EXPECT_EQ(f.grid().text(2, 0), "=SUM(A1:A2)");
    QTest::mouseClick(f.pane->tetupdate, Qt::LeftButton);
    ASSERT_EQ(f.host->inserted.size(), 1);
    const QString html = f.host->inserted.front();
    EXPECT_TRUE(html.startsWith("<br><div id=\"tablecover\" style=\"direction:ltr;\">"));
    // The formula is written as an attribute beside its computed value: 10 + 20 = 30, shown with
    // two decimals.
    EXPECT_TRUE(html.contains("formula=\"=SUM(A1:A2)\">30.00</td>"));
    // One row element per grid row, ten in a new grid.
    EXPECT_EQ(html.count("<tr "), 10);
    // No table was selected, so Update inserts a table rather than writing one back.
    EXPECT_EQ(f.host->updates, 0);
}

TEST(TablePanePane, UpdateCommitsTheCellBeingTyped)
{
    PaneFixture f;
    f.pane->spreadgrid->setFocus();
    // Typing into the grid opens an in-place editor; each key goes to whichever widget took the
    // focus.
    for (char ch : {'4', '2'})
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.pane->spreadgrid, ch);
    ASSERT_NE(f.pane->spreadgrid->viewport()->findChild<QLineEdit *>(), nullptr);
    // Update has to commit the open editor first, or the inserted HTML would miss the 42.
    f.pane->tetupdate->click();
    EXPECT_EQ(f.grid().text(0, 0), "42");
    ASSERT_EQ(f.host->inserted.size(), 1);
    EXPECT_TRUE(f.host->inserted.front().contains(">42</td>"));
}

TEST(TablePanePane, ASelectedTableLoadsEditsAndWritesBack)
{
    PaneFixture f(sampleTable);
    Element *table = f.table();
    f.host->selected = table;
    // With the host's selection set, RefreshSelection loads that table, switches the pane to
    // TableMode 2 and sizes the grid to the table.
    f.pane->RefreshSelection(1002);
    EXPECT_EQ(f.pane->TableMode, 2);
    EXPECT_EQ(f.grid().rowCount(), 3);
    EXPECT_EQ(f.grid().columnCount(), 2);
    EXPECT_EQ(f.grid().displayText(2, 1), "5.00");
    f.select(CellRect::single(2, 1));
    // The formula bar shows the stored formula while the cell shows its value.
    EXPECT_EQ(f.pane->formulabar->text(), "=SUM(B1:B2)");
    EXPECT_EQ(f.pane->cellindjcator->text(), "B3");

    f.grid().setText(0, 1, "7");
    f.pane->tetupdate->click();
    // A loaded table is written back through UpdateTable into the same element, keeping its class
    // attribute, and nothing new is inserted.
    EXPECT_EQ(f.host->updates, 1);
    EXPECT_TRUE(f.host->inserted.isEmpty());
    EXPECT_EQ(f.table(), table);
    EXPECT_EQ(table->getAttribute(u"class"), "mine");
    const engine::ElementList cells = table->cells();
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[1]->innerText(), "7");
    // cells runs row by row, so cells[2] is the right-to-left cell of row two, written back with
    // dir=rtl.
    EXPECT_EQ(cells[2]->getAttribute(u"dir"), "rtl");
    EXPECT_EQ(cells[5]->getAttribute(u"formula"), "=SUM(B1:B2)");
    // The formula is recomputed on write: B1 is now 7, so 7 + 3 = 10.00.
    EXPECT_EQ(cells[5]->innerText(), "10.00");

    // "Undo" reloads what the document holds.
    f.grid().setText(0, 0, "scratch");
    // The unsaved "scratch" is dropped, while the 7 already written to the document stays.
    f.pane->tetundo->click();
    EXPECT_EQ(f.grid().text(0, 0), "item");
    EXPECT_EQ(f.grid().text(0, 1), "7");
}

TEST(TablePanePane, ATableNoLongerInTheDocumentIsNotWritten)
{
    PaneFixture f(sampleTable);
    f.host->selected = f.table();
    f.pane->RefreshSelection(1002);
    // Removing the cover detaches the table, so SelTableElement now returns null.
    f.host->doc->getElementById(u"tablecover")->removeNode(true);
    f.pane->tetupdate->click();
    // With its table gone, Update only shows this message: no write-back and no insert take place.
    EXPECT_EQ(f.host->messages, QStringList{"Please click the table in the composer to reload it"});
    EXPECT_EQ(f.host->updates, 0);
    EXPECT_TRUE(f.host->inserted.isEmpty());
}

TEST(TablePanePane, OnlyTheGridTakesTheDocumentsDirection)
{
    PaneFixture f;
    f.host->rtl = true;
    // InitTablePane is run again so that it picks up the host's new direction.
    f.pane->InitTablePane();
    EXPECT_EQ(f.pane->spreadgrid->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(f.pane->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    f.pane->tetupdate->click();
    ASSERT_EQ(f.host->inserted.size(), 1);
    // A right-to-left table is followed by an rtl paragraph holding a non-breaking space.
    EXPECT_TRUE(f.host->inserted.front().endsWith("<p dir=rtl name=parablock>&nbsp;</p>"));
}

TEST(TablePanePane, AddressBoxAndFormulaBarFollowTheSelection)
{
    PaneFixture f;
    f.grid().setText(1, 1, "=1+1");
    // Rows 1 to 3 and columns 1 to 2, so the address reads B2 : C4 and the formula bar shows the
    // top-left cell.
    f.select({1, 1, 3, 2});
    EXPECT_EQ(f.pane->cellindjcator->text(), "B2 : C4");
    EXPECT_EQ(f.pane->formulabar->text(), "=1+1");
    // After merging, the selection is the single merged cell at B2.
    f.pane->tetmerge->click();
    EXPECT_EQ(f.pane->cellindjcator->text(), "B2");
    f.select({1, 1, 3, 2}); // the merged cell selected whole is one cell
    EXPECT_EQ(f.pane->cellindjcator->text(), "B2");
    f.pane->tetsplit->click();
    EXPECT_TRUE(f.grid().merges().empty());

    // Typing in the formula bar and Enter changes the cell.
    f.select(CellRect::single(0, 0));
    // B2 holds =1+1, so =B2*5 gives 10, shown with two decimals.
    f.pane->formulabar->setText("=B2*5");
    QTest::keyClick(f.pane->formulabar, Qt::Key_Return);
    EXPECT_EQ(f.grid().displayText(0, 0), "10.00");
}

TEST(TablePanePane, ClipboardButtonsKeepFormulasWithinTheGrid)
{
    PaneFixture f;
    f.grid().setText(0, 0, "4");
    f.grid().setText(0, 1, "=A1*2");
    f.select({0, 0, 0, 1});
    f.pane->tetcopy->click();
    // Copy puts shown values on the clipboard, a tab between cells and a newline after each row:
    // A1 is 4 and B1 is 4 * 2 = 8.00.
    EXPECT_EQ(QApplication::clipboard()->text(), "4\t8.00\n");
    f.select(CellRect::single(3, 0));
    f.pane->testpaste->click();
    // Pasting the pane's own copy brings the formula text unchanged rather than its value, and its
    // reference still names A1.
    EXPECT_EQ(f.grid().text(3, 1), "=A1*2");
    f.select({0, 0, 0, 1});
    f.pane->tetcut->click();
    EXPECT_EQ(f.grid().text(0, 0), "");
    // Cut is undone on the grid's own undo stack.
    f.grid().undoStack()->undo();
    EXPECT_EQ(f.grid().text(0, 0), "4");

    // Text from elsewhere comes in as typed.
    QApplication::clipboard()->setText("x\ty\n1\t2\n");
    f.select(CellRect::single(5, 3));
    f.pane->testpaste->click();
    // The two lines of two fields fill a 2 x 2 block from (5, 3) to (6, 4).
    EXPECT_EQ(f.grid().cellTexts({5, 3, 6, 4}, true), (QList<QStringList>{{"x", "y"}, {"1", "2"}}));
}

TEST(TablePanePane, ContextMenuRowsAndColumnsAndRedo)
{
    PaneFixture f;
    f.grid().setText(1, 1, "b2");
    f.select(CellRect::single(1, 1));
    // A row inserted above row 1 pushes b2 down to row 2.
    f.pane->InsertRowAbove();
    EXPECT_EQ(f.grid().text(2, 1), "b2");
    f.select(CellRect::single(2, 1));
    f.pane->InsertRowBelow();
    EXPECT_EQ(f.grid().rowCount(), 12);
    // The selection is still (2, 1), so a column inserted to its left pushes b2 to column 2.
    f.pane->InsertColumnLeft();
    EXPECT_EQ(f.grid().text(2, 2), "b2");
    f.select(CellRect::single(2, 2));
    f.pane->InsertColumnRight();
    EXPECT_EQ(f.grid().columnCount(), 7);
    // Deleting rows 0 to 1 and then columns 0 to 1 takes the grid from 12 x 7 back to 10 x 5 and
    // moves b2 from (2, 2) to (0, 0).
    f.select({0, 0, 1, 1});
    f.pane->DeleteRows();
    f.pane->DeleteColumns();
    EXPECT_EQ(f.grid().text(0, 0), "b2");
    EXPECT_EQ(f.grid().rowCount(), 10);
    EXPECT_EQ(f.grid().columnCount(), 5);

    // The redo button is enabled only while the grid has something to redo.
    EXPECT_FALSE(f.pane->tetredo->isEnabled());
    f.grid().undoStack()->undo();
    EXPECT_TRUE(f.pane->tetredo->isEnabled());
    f.pane->tetredo->click(); // "Row/Col" redoes
    // Redo repeats the column deletion that the undo reverted, leaving five columns again.
    EXPECT_EQ(f.grid().columnCount(), 5);
    f.select(CellRect::single(0, 0));
    f.pane->ClearCells();
    EXPECT_EQ(f.grid().text(0, 0), "");
}

TEST(TablePanePane, SortButtonTellsHowToSort)
{
    PaneFixture f;
    f.pane->tetsort->click();
    // The first click turns sort mode on and tells the user to click a column header.
    EXPECT_TRUE(f.pane->spreadgrid->sortMode());
    EXPECT_EQ(f.host->messages, QStringList{"Click column header to sort"});
    f.pane->tetsort->click();
    EXPECT_FALSE(f.pane->spreadgrid->sortMode());
    // Turning sort mode off adds no message.
    EXPECT_EQ(f.host->messages.size(), 1);
}

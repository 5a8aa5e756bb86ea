// The grid widget: typing into cells in any script (keys and input-method
// text), spans, alignment, header labels, Delete and sorting by header.
#include "writing/table/SpreadGrid.h"
#include "writing/table/TableGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// A 4 by 3 grid shown in a SpreadGrid with A1 current; the grid is declared first so it is built
// before the view that points to it and destroyed after it, and processEvents lets the show finish
// before keys are sent.
struct GridFixture {
    TableGrid grid{4, 3};
    SpreadGrid view{&grid};
    GridFixture()
    {
        view.resize(500, 300);
        view.show();
        view.setCurrentIndex(view.model()->index(0, 0));
        QApplication::processEvents();
    }
    // The cell editor while one is open; nullptr before typing has started an edit.
    QLineEdit *editor() const { return view.findChild<QLineEdit *>(); }
    // Sends a key event carrying the text to the focus widget, or to the view when nothing has
    // focus, so once the first character opens an editor the rest can go to it; key defaults to 0
    // so only the text drives the edit.
    void press(const QString &text, int key = 0)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &view, &e);
    }
    // Commits the open edit with Return; the ASSERT in this void helper returns from the helper
    // only, not from the test.
    void enter()
    {
        QLineEdit *ed = editor();
        ASSERT_NE(ed, nullptr);
        QTest::keyClick(ed, Qt::Key_Return);
        QApplication::processEvents();
    }
};

} // namespace

// Each case types its characters one at a time on the focused grid: the editor must hold all of
// them, and Return stores them in A1 exactly as typed, a formula included.
TEST(TablePaneGridView, AKeyStartsEditingWithThatCharacterInAnyScript)
{
    const struct {
        const char *name;
        QString keys;
    } cases[] = {
        {"latin", "12"},
        {"thaana", QStringLiteral("ދިވެހި")},
        {"formula", "=A2*2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so each starts with an empty A1 and no editor open.
        GridFixture f;
        f.view.setFocus();
        for (QChar ch : c.keys)
            f.press(QString(ch));
        ASSERT_NE(f.editor(), nullptr);
        EXPECT_EQ(f.editor()->text(), c.keys);
        f.enter();
        EXPECT_EQ(f.grid.text(0, 0), c.keys);
    }
}

// A committed input-method string with no key event must open the editor just as keys do.
TEST(TablePaneGridView, InputMethodTextStartsEditingToo)
{
    GridFixture f;
    f.view.setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ދިވެހި"));
    QApplication::sendEvent(&f.view, &commit);
    ASSERT_NE(f.editor(), nullptr);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("ދިވެހި"));
    f.enter();
    EXPECT_EQ(f.grid.text(0, 0), QStringLiteral("ދިވެހި"));
}

// Thirty columns so index 27 exists and is named AB; row headers count from 1, so row index 2
// reads "3"; A2 shows the value of =A1/2 as 62.50 but edits as the formula.
TEST(TablePaneGridView, ShowsValuesSpansAlignmentAndLetters)
{
    TableGrid grid(3, 30);
    grid.setText(0, 0, "125");
    grid.setText(0, 1, "12.5");
    grid.setText(0, 2, QStringLiteral("ދިވެހި"));
    grid.setText(1, 0, "=A1/2");
    SpreadGrid view(&grid);
    const QAbstractItemModel *m = view.model();
    EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString(), "62.50");
    EXPECT_EQ(m->data(m->index(1, 0), Qt::EditRole).toString(), "=A1/2");
    auto align = [&](int r, int c) { return m->data(m->index(r, c), Qt::TextAlignmentRole).value<Qt::Alignment>(); };
    EXPECT_TRUE(align(0, 0) & Qt::AlignRight);
    EXPECT_TRUE(align(0, 1) & Qt::AlignLeft);
    EXPECT_TRUE(align(0, 2) & Qt::AlignRight);
    EXPECT_TRUE(align(1, 0) & Qt::AlignRight);
    EXPECT_TRUE(align(0, 0) & Qt::AlignAbsolute); // the same edge in a right-to-left grid
    EXPECT_EQ(m->headerData(27, Qt::Horizontal, Qt::DisplayRole).toString(), "AB");
    EXPECT_EQ(m->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "3");

    // The rectangle is top, left, bottom, right: rows 1 to 2 and columns 1 to 3 give spans of 2
    // and 3 at (1,1), and one undo takes the merge away.
    grid.merge({1, 1, 2, 3});
    EXPECT_EQ(view.rowSpan(1, 1), 2);
    EXPECT_EQ(view.columnSpan(1, 1), 3);
    grid.undoStack()->undo();
    EXPECT_EQ(view.rowSpan(1, 1), 1);

    // The width of column 4 moves to column 5 when a column is inserted first, the view follows,
    // and a width set in the view flows back to the grid.
    grid.setColumnWidth(4, 150);
    grid.insertColumns(0);
    EXPECT_EQ(view.columnWidth(5), 150);
    view.setColumnWidth(5, 60); // the user drags the edge
    EXPECT_EQ(grid.columnWidth(5), 60);
}

// The selection is A1:A2, so Delete clears "1" and "3" and leaves column B; one undo brings both
// back, checked by A2.
TEST(TablePaneGridView, DeleteClearsTheSelectionAsOneStep)
{
    GridFixture f;
    f.grid.paste({0, 0, 1, 1}, "1\t2\n3\t4");
    f.view.selectRect({0, 0, 1, 0});
    EXPECT_EQ(f.view.selectedRect(), CellRect({0, 0, 1, 0}));
    QTest::keyClick(&f.view, Qt::Key_Delete);
    EXPECT_EQ(f.grid.cellTexts({0, 0, 1, 1}, true), (QList<QStringList>{{"", "2"}, {"", "4"}}));
    f.grid.undoStack()->undo();
    EXPECT_EQ(f.grid.text(1, 0), "3");
}

// clickHeader clicks the middle of a section; with sorting off a click on B selects its four rows
// and moves nothing.
TEST(TablePaneGridView, HeaderClicksSortOnlyWhileSortingIsOn)
{
    GridFixture f;
    f.grid.paste({0, 0, 3, 1}, "b\t2\na\t1\nc\t3\n\t");
    QHeaderView *header = f.view.horizontalHeader();
    auto clickHeader = [&](int section) {
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QApplication::processEvents();
    };
    clickHeader(1); // sorting off: selects the column
    EXPECT_EQ(f.grid.text(0, 0), "b");
    EXPECT_EQ(f.view.selectedRect(), CellRect({0, 1, 3, 1}));

    // Column B holds 2, 1, 3 and an empty cell, so an ascending sort puts column A in the order a,
    // b, c and the second click reverses it.
    f.view.setSortMode(true);
    clickHeader(1);
    EXPECT_EQ(f.grid.cellTexts({0, 0, 2, 0}, true), (QList<QStringList>{{"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(1);
    EXPECT_EQ(f.grid.cellTexts({0, 0, 2, 0}, true), (QList<QStringList>{{"c"}, {"b"}, {"a"}}));

    QSignalSpy refused(&f.view, &SpreadGrid::sortRefused);
    // The merge spans rows 0 and 1 of column B, so a header click is refused and sortRefused fires
    // once.
    f.grid.merge({0, 1, 1, 1});
    clickHeader(0);
    EXPECT_EQ(refused.count(), 1);
}

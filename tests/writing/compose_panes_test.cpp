// The Find and Replace, Quick Clips and Undo History panes of the compose
// bar, opened in a real frame.
#include "ComposeObjectsFixture.h"

#include "docframe/ComposePaneBar.h"
#include "writing/compose/ClipsStore.h"
#include "writing/compose/HoverGridDelegate.h"
#include "writing/compose/Tqwcomtool_clipboard.h"
#include "writing/compose/Tqwcomtool_find.h"
#include "writing/compose/Tqwcomtool_undohistory.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Returns nullptr both when OpenItem fails and when the opened pane is not a Pane, because
// qobject_cast yields null on a type mismatch, so each caller's ASSERT_NE covers both cases.
template <class Pane>
Pane *openPane(ObjectsFixture &t, int item)
{
    if (!t.f->compal->OpenItem(item))
        return nullptr;
    return qobject_cast<Pane *>(t.f->compal->Pane(item));
}

// Reads column c top to bottom. A row whose cell has no item gives an empty string, so index r in
// the list still matches grid row r.
QStringList column(QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

} // namespace

// Find Next selects the first "red". Replace without the all box changes only that selection.
// Highlighting then counts the two "red" left, and a second click clears it. With all checked,
// those two are replaced and reported as 2.
TEST(FindReplacePane, ButtonsCallFindReplaceAndHighlight)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>red green red blue red</P>"));
    auto *pane = openPane<Tqwcomtool_find>(t, ComposePaneBar::FindReplace);
    ASSERT_NE(pane, nullptr);
    pane->findwrdcmb->setText(QStringLiteral("red"));
    pane->replacewrdcmb->setText(QStringLiteral("pink"));
    pane->findnextbtn->click();
    EXPECT_EQ(t.selected(), QStringLiteral("red"));
    pane->replacebtn->click(); // the selected match
    EXPECT_EQ(t.text(), QStringLiteral("pink green red blue red"));
    pane->findhilitebtn->click();
    EXPECT_TRUE(pane->findhilitebtn->isChecked());
    EXPECT_EQ(t.obj->FindHighlightCount(), 2);
    pane->findhilitebtn->click();
    EXPECT_EQ(t.obj->FindHighlightCount(), 0);
    pane->allwrdchk->setChecked(true);
    pane->replacebtn->click();
    EXPECT_EQ(t.text(), QStringLiteral("pink green pink blue pink"));
    EXPECT_TRUE(t.said(QStringLiteral("2 replacements done")));
    // An empty find text does nothing.
    pane->findwrdcmb->clear();
    // The message count is kept so that any message from the empty-find clicks would show up as a
    // change.
    const int lines = int(t.lines.size());
    pane->replacebtn->click();
    pane->findnextbtn->click();
    EXPECT_EQ(int(t.lines.size()), lines);
}

// Clips are added First, Second, Thaana, and the grid lists them newest first, so row 1 holds
// Second and its rowid.
TEST(QuickClipsPane, RowsKeepTheirRowidsAndShortcutsAreCheckedAgainstOtherRows)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>text</P>"));
    ClipsStore store(*t.obj->ClipsDb());
    const qint64 first = store.Add(QStringLiteral("<b>First</b>"), QStringLiteral("First"));
    const qint64 second = store.Add(QStringLiteral("Second"), QStringLiteral("Second"));
    store.Add(Thaana, Thaana);
    auto *pane = openPane<Tqwcomtool_clipboard>(t, ComposePaneBar::QuickClips);
    ASSERT_NE(pane, nullptr);
    QTableWidget *grid = pane->AdvStringGrid1;
    EXPECT_EQ(column(grid, 0), (QStringList{Thaana, QStringLiteral("Second"), QStringLiteral("First")}));
    EXPECT_EQ(pane->ClipRowIds.value(1), second);

    // Shortcut edits: trimmed and lower case, a duplicate refused.
    grid->item(2, 1)->setText(QStringLiteral(" Sig "));
    // The edit is stored for row 2, First's row, after trimming and lowering, so " Sig " becomes
    // "sig" in both the cell and the store.
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("sig"));
    EXPECT_EQ(*store.ClipByShortcut(QStringLiteral("sig")), QStringLiteral("<b>First</b>"));
    // Row 1 asks for "SIG", which normalises to the "sig" row 2 already holds. It is refused with
    // a message and its cell is emptied.
    grid->item(1, 1)->setText(QStringLiteral("SIG"));
    EXPECT_TRUE(t.said(QStringLiteral("No Duplicates")));
    EXPECT_EQ(grid->item(1, 1)->text(), QString());
    // The row's own shortcut again is no duplicate; an empty one is NULL.
    grid->item(2, 1)->setText(QStringLiteral("SIG"));
    // Giving row 2 its own shortcut again adds no second "No Duplicates" line, so the count stays
    // at 1.
    EXPECT_EQ(t.lines.count(TQWDocFrm::MessageLine(QStringLiteral("No Duplicates"))), 1);
    // Clearing the cell stores no shortcut, so looking up an empty shortcut finds nothing.
    grid->item(2, 1)->setText(QString());
    EXPECT_FALSE(store.ClipByShortcut(QString()).has_value());
    EXPECT_EQ(store.List().value(2).shortcut, QString());

    // Paste inserts the chosen row's clip by its rowid, shortcut or not.
    t.caret(QStringLiteral("text"), true);
    // Row 2 is First, which now has no shortcut. Paste still inserts its HTML after the caret, so
    // "text" becomes "textFirst" with one <b>.
    pane->ClickCell(2, 0);
    pane->cppasteClick();
    EXPECT_EQ(t.text(), QStringLiteral("textFirst"));
    EXPECT_EQ(t.root()->getElementsByTagName(u"b").size(), 1);

    // A clip stored from the document shows at the top.
    t.select(QStringLiteral("text"));
    // The stored selection becomes the newest clip. The pane shows it in row 0 and now tracks four
    // rowids.
    t.obj->AddSelectionToClips();
    EXPECT_EQ(column(grid, 0).value(0), QStringLiteral("text"));
    EXPECT_EQ(pane->ClipRowIds.size(), 4);

    // Delete takes the chosen row; Delete All empties the table.
    pane->ClickCell(3, 0);
    // With the new clip on top, the rows are text, Thaana, Second, First. Deleting row 3 removes
    // First by its rowid from both the store and the pane.
    pane->cpdeleteClick();
    EXPECT_FALSE(store.ClipByRowId(first).has_value());
    EXPECT_EQ(pane->ClipRowIds.size(), 3);
    pane->cpdeleteallClick();
    EXPECT_TRUE(store.List().isEmpty());
    EXPECT_TRUE(pane->ClipRowIds.isEmpty());
    // Nothing chosen that holds a clip: Paste and Delete do nothing.
    const QString before = t.text();
    pane->cppasteClick();
    pane->cpdeleteClick();
    EXPECT_EQ(t.text(), before);
}

// An empty store still shows one blank row under the Clip and Shortcut headers. Choosing that row
// makes Paste and Delete do nothing.
TEST(QuickClipsPane, EmptyTableShowsOneEmptyRow)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>text</P>"));
    auto *pane = openPane<Tqwcomtool_clipboard>(t, ComposePaneBar::QuickClips);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->AdvStringGrid1->rowCount(), 1);
    EXPECT_EQ(pane->AdvStringGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("Clip"));
    EXPECT_EQ(pane->AdvStringGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("Shortcut"));
    pane->ClickCell(0, 0);
    pane->cpdeleteClick();
    pane->cppasteClick();
    EXPECT_EQ(t.text(), QStringLiteral("text"));
}

TEST(UndoHistoryPane, ClickingARowUndoesItAndTheNewerSteps)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>start</P>"));
    auto *pane = openPane<Tqwcomtool_undohistory>(t, ComposePaneBar::UndoHistory);
    ASSERT_NE(pane, nullptr);
    t.caret(QStringLiteral("start"), true);
    // This records Insert Picture, then Insert Table and the typing. CloseUndoStep ends the typing
    // step, so the second table becomes a step of its own.
    t.obj->ctimgClick();
    t.obj->InsertTableGrid(2, 2);
    t.type(QStringLiteral("typed"));
    EXPECT_TRUE(t.text().contains(QStringLiteral("typed"))) << t.text().toStdString();
    t.ed->CloseUndoStep();
    t.obj->InsertTableGrid(3, 3);
    // The pane follows every recorded step, newest at the top.
    EXPECT_EQ(column(pane->undohist, 0),
              (QStringList{QStringLiteral("Insert Table"), QStringLiteral("Typing typed"), QStringLiteral("Insert Table"),
                           QStringLiteral("Insert Picture")}));
    // Row 2 is the third row from the top, so rows 0 to 2 are undone. That removes both tables and
    // the typing and leaves the picture cover. The choice is reset to -1 afterwards.
    pane->ClickCell(2, 0); // three steps
    EXPECT_EQ(column(pane->undohist, 0), QStringList{QStringLiteral("Insert Picture")});
    EXPECT_EQ(t.doc()->getElementsByTagName(u"table").size(), 0);
    EXPECT_NE(t.doc()->getElementById(u"imagecover"), nullptr);
    EXPECT_EQ(pane->ChosenRow, -1);
    // Redo brings back one step, Insert Table, so two rows show.
    pane->cpredobtn->click();
    EXPECT_EQ(column(pane->undohist, 0).size(), 2);
    // A click past the steps there are undoes them all, no more.
    pane->ChosenRow = 9;
    pane->cpundotobtnClick();
    EXPECT_TRUE(column(pane->undohist, 0).isEmpty());
    EXPECT_EQ(t.text(), QStringLiteral("start"));
}

TEST(UndoHistoryPane, ThaanaAndDigitsAreRightAligned)
{
    struct Case {
        QString text;
        bool right;
    };
    // Plain Latin text stays left-aligned, while digits or Thaana make it right-aligned. An empty
    // string counts as left.
    for (const Case &c : {Case{QStringLiteral("Typing abc"), false}, Case{QStringLiteral("Typing 12"), true},
                          Case{QStringLiteral("Typing ") + Thaana, true}, Case{QString(), false}})
        EXPECT_EQ(HoverGridDelegate::RightAligned(c.text), c.right) << c.text.toStdString();
}


TEST(QuickClipsPane, ADatabaseErrorIsShownAndTheGridKeepsItsRows)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>text</P>"));
    ClipsStore(*t.obj->ClipsDb()).Add(QStringLiteral("Kept"), QStringLiteral("Kept"));
    auto *pane = openPane<Tqwcomtool_clipboard>(t, ComposePaneBar::QuickClips);
    ASSERT_NE(pane, nullptr);
    // Dropping the table makes both the reload and the shortcut insert fail. Each failure gives
    // one message naming clips, two lines in all. The grid keeps its old row and the document is
    // unchanged.
    t.obj->ClipsDb()->exec(QStringLiteral("drop table clips;"));
    pane->ReloadClips();
    t.obj->InsertClipByShortcut(QStringLiteral("kept"));
    EXPECT_EQ(column(pane->AdvStringGrid1, 0), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(pane->ClipRowIds.size(), 1);
    EXPECT_EQ(t.lines.size(), 2);
    for (const QString &line : t.lines)
        EXPECT_TRUE(line.contains(QStringLiteral("clips"))) << line.toStdString();
    EXPECT_EQ(t.text(), QStringLiteral("text"));
}

// A newcomer finds the header fields in the shipped quick clips under plain
// names, and the Quick Clips pane's Paste, or the shortcut and F5, inserts
// them.
TEST(QuickClipsPane, TheShippedClipsAreTheHeaderFieldsUnderPlainNames)
{
    ObjectsFixture t(QStringLiteral("<P dir=ltr>Page</P>"));
    // The owner is released before the user's clips file is removed and replaced by the shipped
    // copy. The copy is made writable before t.open reopens it.
    t.owner.reset();
    const QString clips = UserDataFolder + QStringLiteral("clippings.xdb");
    ASSERT_TRUE(QFile::remove(clips));
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("clippings.xdb"), clips));
    QFile::setPermissions(clips, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    t.open();
    auto *pane = openPane<Tqwcomtool_clipboard>(t, ComposePaneBar::QuickClips);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(column(pane->AdvStringGrid1, 0),
              (QStringList{QStringLiteral("Page number"), QStringLiteral("Number of pages"), QStringLiteral("Author"),
                           QStringLiteral("Title"), QStringLiteral("Company")}));
    EXPECT_EQ(column(pane->AdvStringGrid1, 1),
              (QStringList{QStringLiteral("page"), QStringLiteral("pages"), QStringLiteral("author"),
                           QStringLiteral("title"), QStringLiteral("company")}));

    // The caret goes after "Page" and a space is typed. Row 0 (Page number) is chosen and pasted,
    // then " of pages" is typed. F5 expands the word just typed by its shortcut "pages" into the
    // page-count field.
    t.caret(QStringLiteral("Page"), true);
    t.type(QStringLiteral(" "));
    pane->ClickCell(0, 1);
    pane->cppasteClick();
    t.type(QStringLiteral(" of pages"));
    t.key(Qt::Key_F5);
    // The HTML is lowered first, so the check does not depend on how tags and ids are cased.
    const QString html = t.root()->innerHTML().toLower();
    EXPECT_TRUE(html.contains(QStringLiteral("<span id=\"qwpno\">[pageno]</span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<span id=\"qwtotpages\">[totpages]</span>"))) << html.toStdString();
    EXPECT_EQ(t.text(), QStringLiteral("Page [pageno] of [totpages]"));
}

// The table pane's grid apart from its widgets: Sum, Merge, Split, rows
// and columns, sorting, paste, clipboard text, the address box and undo.
#include "writing/table/CellAddress.h"
#include "writing/table/CellTextRules.h"
#include "writing/table/TableGrid.h"

#include <QUndoStack>

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Writes each given cell with setText, one undo step per write; rows may have fewer cells than the
// grid.
void fill(TableGrid &g, const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setText(r, c, rows[r][c]);
}

// The shown texts of every cell; false asks for display text, so a formula cell gives its value.
QList<QStringList> shown(const TableGrid &g)
{
    return g.cellTexts({0, 0, g.rowCount() - 1, g.columnCount() - 1}, false);
}

} // namespace

// The address box form puts spaces around the colon and RangeText does not; the rectangle
// {9,25,9,27} is row 10 from Z to AB.
TEST(TablePaneAddress, SingleCellsRangesAndColumnsPastZ)
{
    EXPECT_EQ(AddressText(CellRect::single(0, 0)), "A1");
    EXPECT_EQ(AddressText({0, 0, 4, 2}), "A1 : C5");
    EXPECT_EQ(AddressText({9, 25, 9, 27}), "Z10 : AB10");
    EXPECT_EQ(RangeText({1, 1, 3, 1}), "B2:B4");
    EXPECT_EQ(RangeText(CellRect::single(1, 1)), "B2");
    const struct {
        int col;
        const char *name;
    } columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &c : columns) {
        EXPECT_EQ(ColumnName(c.col), c.name);
        EXPECT_EQ(ColumnFromName(QString(c.name).toLower()), c.col);
    }
    // A name with a digit, or one of four letters, gives -1.
    EXPECT_EQ(ColumnFromName(u"A1"), -1);
    EXPECT_EQ(ColumnFromName(u"AAAA"), -1);
}

TEST(TablePaneClipboard, TabTextBothWays)
{
    // A cell with a tab, newline or quote is written in quotes with inner quotes doubled, so the
    // text has four newlines and FromTabText gives back the same rows.
    const QList<QStringList> rows{{"a", "", "c"}, {"tab\there", "line\nbreak", "\"quoted\""}, {"ދިވެހި", "1.5", "=A1"}};
    const QString text = ToTabText(rows);
    EXPECT_EQ(text.count(u'\n'), 4); // three row ends and the one inside quotes
    EXPECT_TRUE(text.startsWith("a\t\tc\n\"tab\there\"\t\"line\nbreak\"\t\"\"\"quoted\"\"\"\n"));
    EXPECT_EQ(FromTabText(text), rows);

    // What other programs put on the clipboard.
    EXPECT_EQ(FromTabText("1\t2\r\n3\t4\r\n"), (QList<QStringList>{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(FromTabText("x"), (QList<QStringList>{{"x"}}));
    EXPECT_EQ(FromTabText("a\"b\t\"c"), (QList<QStringList>{{"a\"b", "\"c"}})); // quotes that quote nothing
    EXPECT_TRUE(FromTabText("").isEmpty());
}

// sum over B1:C3 writes =SUM formulas into row index 3 under each column and returns that row, 3;
// the grid already has room, so it stays at 5 rows.
TEST(TablePaneGrid, SumWritesBelowEachColumnAndAppendsARowAtTheEnd)
{
    TableGrid g(5, 4);
    fill(g, {{"", "1", "10"}, {"", "2", "20"}, {"", "3", "30"}});
    EXPECT_EQ(g.sum({0, 1, 2, 2}), 3);
    EXPECT_EQ(g.text(3, 1), "=SUM(B1:B3)");
    EXPECT_EQ(g.text(3, 2), "=SUM(C1:C3)");
    EXPECT_EQ(g.displayText(3, 2), "60.00");
    EXPECT_EQ(g.rowCount(), 5);

    // A one-cell selection on the last row: a row is added for the sum.
    EXPECT_EQ(g.sum(CellRect::single(4, 1)), 5);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.text(5, 1), "=SUM(B5)");
    g.undoStack()->undo();
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.text(5, 1), "");
    g.undoStack()->undo();
    EXPECT_EQ(g.text(3, 1), "");
    g.undoStack()->redo(); // "Row/Col"
    EXPECT_EQ(g.displayText(3, 1), "6.00");
}

// Merging A1:B2 with an empty base moves the first text, "b", into A1 and clears the rest; covered
// cells are hidden and mergeAt returns the rectangle for any of them.
TEST(TablePaneGrid, MergeKeepsOneTextAndSplitUndoRestore)
{
    TableGrid g(4, 4);
    fill(g, {{"", "b"}, {"c", "d"}});
    ASSERT_TRUE(g.merge({0, 0, 1, 1}));
    EXPECT_EQ(g.merges(), std::vector<CellRect>{CellRect({0, 0, 1, 1})});
    EXPECT_EQ(g.text(0, 0), "b"); // the base was empty: the first text moves in
    EXPECT_EQ(g.text(1, 1), "");
    EXPECT_TRUE(g.isHidden(1, 1));
    EXPECT_FALSE(g.isHidden(0, 0));
    EXPECT_EQ(g.mergeAt(1, 0), CellRect({0, 0, 1, 1}));

    // A merge that touches another takes it in whole.
    ASSERT_TRUE(g.merge({1, 1, 2, 2}));
    EXPECT_EQ(g.merges(), std::vector<CellRect>{CellRect({0, 0, 2, 2})});
    EXPECT_FALSE(g.merge(CellRect::single(1, 1))); // already one cell

    ASSERT_TRUE(g.split(2, 2));
    EXPECT_TRUE(g.merges().empty());
    EXPECT_FALSE(g.split(0, 0));

    g.undoStack()->undo(); // split
    g.undoStack()->undo(); // second merge
    // Three undos reverse split and both merges, bringing "c" and "d" back and leaving A1 empty
    // again.
    g.undoStack()->undo(); // first merge
    EXPECT_TRUE(g.merges().empty());
    EXPECT_EQ(shown(g)[1], (QStringList{"c", "d", "", ""}));
    EXPECT_EQ(g.text(0, 0), "");
}

TEST(TablePaneGrid, MergesFollowInsertedAndDeletedLines)
{
    // The merge starts at rows 1 to 2 and columns 1 to 2; each step shows how it moves or grows,
    // ending with one cell left, so the merge is dropped while the text stays; the grid ends at 6
    // rows and 7 - 2 = 5 columns.
    TableGrid g(6, 6);
    g.setText(1, 1, "base");
    ASSERT_TRUE(g.merge({1, 1, 2, 2}));
    g.insertRows(0);          // above: moves down
    EXPECT_EQ(g.merges().front(), CellRect({2, 1, 3, 2}));
    g.insertRows(3);          // inside: grows
    EXPECT_EQ(g.merges().front(), CellRect({2, 1, 4, 2}));
    g.insertColumns(2);       // inside: grows
    EXPECT_EQ(g.merges().front(), CellRect({2, 1, 4, 3}));
    g.removeRows(2);          // its base row: the text moves to the new top
    EXPECT_EQ(g.merges().front(), CellRect({2, 1, 3, 3}));
    EXPECT_EQ(g.text(2, 1), "base");
    // Removes two columns from column 1, taking the merge from columns 1 to 3 down to column 1
    // alone.
    g.removeColumns(1, 2);    // down to one column
    EXPECT_EQ(g.merges().front(), CellRect({2, 1, 3, 1}));
    EXPECT_EQ(g.text(2, 1), "base");
    g.removeRows(3);          // one cell left: no merge
    EXPECT_TRUE(g.merges().empty());
    EXPECT_EQ(g.text(2, 1), "base");
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.columnCount(), 5);
}

// After a column and a row are inserted in front, the 150 width and 40 height sit at index 2 and
// the new lines get defaults; removing column 2 takes its width with it, and undo puts it back.
TEST(TablePaneGrid, RowAndColumnSizesMoveWithTheirLines)
{
    TableGrid g(3, 3);
    g.setColumnWidth(1, 150);
    g.setRowHeight(1, 40);
    g.insertColumns(0);
    g.insertRows(0);
    EXPECT_EQ(g.columnWidth(2), 150);
    EXPECT_EQ(g.columnWidth(0), TableGrid::DefaultColumnWidth);
    EXPECT_EQ(g.rowHeight(2), 40);
    g.removeColumns(2);
    EXPECT_EQ(g.columnWidth(2), TableGrid::DefaultColumnWidth);
    g.undoStack()->undo();
    EXPECT_EQ(g.columnWidth(2), 150);
}

// Ascending order is 9, 10, then 15 from =5*3, then the texts, with the empty cell last; row 0's
// height of 50 goes with it to index 1.
TEST(TablePaneGrid, SortOrdersNumbersThenTextsWithEmptyCellsLast)
{
    TableGrid g(6, 2);
    fill(g, {{"10", "a"}, {"pear", "b"}, {"", "c"}, {"9", "d"}, {"Apple", "e"}, {"=5*3", "f"}});
    g.setRowHeight(0, 50);
    ASSERT_TRUE(g.sortRows(0, true));
    EXPECT_EQ(g.cellTexts({0, 1, 5, 1}, false),
              (QList<QStringList>{{"d"}, {"a"}, {"f"}, {"e"}, {"b"}, {"c"}}));
    EXPECT_EQ(g.rowHeight(1), 50);
    // Descending reverses numbers and texts but keeps the empty cell last: pear, Apple, 15, 10, 9,
    // empty; two undos restore the first order.
    ASSERT_TRUE(g.sortRows(0, false));
    EXPECT_EQ(g.cellTexts({0, 1, 5, 1}, false),
              (QList<QStringList>{{"b"}, {"e"}, {"f"}, {"a"}, {"d"}, {"c"}}));
    g.undoStack()->undo();
    g.undoStack()->undo();
    EXPECT_EQ(g.text(0, 1), "a");
}

// A merge down column B across rows 0 and 1 blocks sorting and leaves the texts alone.
TEST(TablePaneGrid, SortIsRefusedWhileAMergeSpansRows)
{
    TableGrid g(3, 2);
    fill(g, {{"3"}, {"1"}, {"2"}});
    ASSERT_TRUE(g.merge({0, 1, 1, 1}));
    EXPECT_FALSE(g.sortRows(0, true));
    EXPECT_EQ(g.text(0, 0), "3");
    g.split(0, 1);
    // After the split, a merge inside row 2 moves with it: sorting 3, 1, 2 puts that row at index
    // 1 and the merge follows.
    ASSERT_TRUE(g.merge({2, 0, 2, 1})); // within one row: moves with it
    ASSERT_TRUE(g.sortRows(0, true));
    EXPECT_EQ(g.text(1, 0), "2");
    EXPECT_EQ(g.merges().front(), CellRect({1, 0, 1, 1}));
}

// A 2 by 2 paste at B2 fits the 3 by 3 grid, and C3's =B2+C2 shows 1 + 2 = 3.00; the whole paste
// undoes in one step and A1 is untouched.
TEST(TablePaneGrid, PasteIsOneStepFillsOrGrows)
{
    TableGrid g(3, 3);
    g.setText(0, 0, "keep");
    g.paste(CellRect::single(1, 1), "1\t2\n3\t=B2+C2\n");
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.displayText(2, 2), "3.00");
    g.undoStack()->undo();
    EXPECT_EQ(g.cellTexts({1, 1, 2, 2}, true), (QList<QStringList>{{"", ""}, {"", ""}}));
    EXPECT_EQ(g.text(0, 0), "keep");

    g.paste({0, 0, 1, 2}, "x"); // one value fills the selection
    EXPECT_EQ(g.cellTexts({0, 0, 1, 2}, true), (QList<QStringList>{{"x", "x", "x"}, {"x", "x", "x"}}));

    // Two rows of three cells from C3 need rows up to index 3 and columns up to index 4, so the
    // grid grows to 4 by 5, and one undo shrinks it back.
    g.paste(CellRect::single(2, 2), "a\tb\tc\nd\te\tf"); // past the edges: the grid grows
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.text(3, 4), "f");
    g.undoStack()->undo();
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.columnCount(), 3);
}

// false gives what is shown, true what was typed; clearing four cells is one step, and clearing
// them again when empty adds none.
TEST(TablePaneGrid, CopyGivesShownOrTypedTextAndClearIsOneStep)
{
    TableGrid g(2, 2);
    fill(g, {{"2", "=A1*2"}, {"x", ""}});
    EXPECT_EQ(g.cellTexts({0, 0, 0, 1}, false), (QList<QStringList>{{"2", "4.00"}}));
    EXPECT_EQ(g.cellTexts({0, 0, 0, 1}, true), (QList<QStringList>{{"2", "=A1*2"}}));
    const int steps = g.undoStack()->count();
    g.clear({0, 0, 1, 1});
    EXPECT_EQ(g.undoStack()->count(), steps + 1);
    EXPECT_EQ(g.text(0, 1), "");
    g.clear({0, 0, 1, 1}); // nothing left to clear: no step
    EXPECT_EQ(g.undoStack()->count(), steps + 1);
    g.undoStack()->undo();
    EXPECT_EQ(g.displayText(0, 1), "4.00");
}

// Each setText is its own step and B1 recomputes as A1 changes, giving 6.00, then 2.00 after undo
// and 6.00 after redo; writing the same text adds none, so three steps remain.
TEST(TablePaneGrid, CellEditsUndoAndRedoOneByOne)
{
    TableGrid g(2, 2);
    g.setText(0, 0, "1");
    g.setText(0, 1, "=A1+1");
    g.setText(0, 0, "5");
    EXPECT_EQ(g.displayText(0, 1), "6.00");
    g.undoStack()->undo();
    EXPECT_EQ(g.displayText(0, 1), "2.00");
    g.undoStack()->redo();
    EXPECT_EQ(g.displayText(0, 1), "6.00");
    g.setText(0, 0, "5"); // the same text: no step
    EXPECT_EQ(g.undoStack()->count(), 3);
}

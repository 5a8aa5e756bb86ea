// The list operations on a frame's compose document: each row is the
// compose HTML with the caret or selection drawn in, an operation, and the
// HTML it gives; every row is also undone and redone byte for byte.
#include "ListTestFrame.h"

#include "engine/dom/Element.h"
#include "engine/editing/Editor.h"
#include "writing/lists/ListModel.h"

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mirevo;

namespace {

using Op = std::function<void(test::ListFrame &)>;

// Wraps `ListModel::InsertList` as a row operation. `index` picks the style and `marker` is its
// first marker text. Captures are by value, and `marker` points to a string literal, so the
// closure stays valid after this returns.
Op insertList(bool numbered, int index, const char *marker = "")
{
    return [=](test::ListFrame &f) { f.lists->InsertList(numbered, index, QString::fromUtf8(marker)); };
}
// A key press sent to the frame's compose editor as the row's operation.
Op key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return [=](test::ListFrame &f) { f.key(k, mods); };
}
// Row operation calling `RestartNumbering` with the start text and the separator.
Op restart(const char *start, const char *separator)
{
    return [=](test::ListFrame &f) {
        f.lists->RestartNumbering(QString::fromUtf8(start), QString::fromUtf8(separator));
    };
}
Op toc() { return [](test::ListFrame &f) { f.lists->InsertTableOfContents(); }; }

// One table row: a name for the failure trace, the starting compose HTML with '|' for the caret or
// '[' and ']' around a selection, the operation, and the root HTML expected afterwards.
struct Row {
    const char *name;
    const char *html;
    Op op;
    const char *expected;
    // Passed to the frame to build it right to left.
    bool rtl = false;
};

// Runs each row on its own frame. After the operation it checks the result, then checks that one
// undo restores the starting HTML exactly and one redo restores the result.
void runRows(const std::vector<Row> &rows)
{
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh frame for each row, so no row inherits another's document or undo history.
        test::ListFrame f(QString::fromUtf8(r.html), r.rtl);
        // Taken after the frame has built the document, so undo is compared against the frame's
        // own serialisation and not against `r.html`.
        const QString before = f.root();
        r.op(f);
        // Ends the current undo step, so the single `UndoCompose` below is expected to take the
        // operation back in full.
        f.ed->CloseUndoStep();
        const QString after = f.root();
        EXPECT_EQ(after, QString::fromUtf8(r.expected));
        // A row that changes nothing, such as an unknown bullet index or Tab inside an item's
        // text, has nothing to undo and skips the undo and redo checks.
        if (after == before)
            continue;
        f.ed->UndoCompose();
        EXPECT_EQ(f.root(), before) << "undone";
        f.ed->RedoCompose();
        EXPECT_EQ(f.root(), after) << "redone";
    }
}

// A frame's list of one cover, numbered 1273 in ltr.
#define P(x) "<p dir=ltr name=parablock>" x "</p>"

} // namespace

TEST(ListEditing, InsertListAtACaret)
{
    // Bullet indices seen here: 0 gives ●, 1 gives ○ (in the selection rows), 2 gives ♦, 3 gives
    // ◊, and 4 changes nothing. A caret in a non-empty paragraph puts the new cover after it. A
    // caret in an empty paragraph puts it before. The new cover holds one empty item marked with
    // the first marker plus '.' for numbered lists.
    runRows({
        {"decimal", P("a|"), insertList(true, 1, "1"), R"x(<p dir="ltr" name="parablock">a</p><div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p bval="1." listitem="1"></p></div>)x"},
        {"bullet", P("a|"), insertList(false, 0), R"x(<p dir="ltr" name="parablock">a</p><div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="1" lseperator=""><p bval="●" listitem="1"></p></div>)x"},
        {"roman", P("|"), insertList(true, 7, "i"), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="7" lseperator="."><p bval="i." listitem="1"></p></div><p dir="ltr" name="parablock"></p>)x"},
        {"thaana rtl", "<p dir=rtl name=parablock>|</p>", insertList(true, 4, "\u0780"), R"x(<div id="listcover" dir="rtl" olist="1" lvl="1" lstart="1" ltype="4" lseperator="."><p bval="ހ." listitem="1"></p></div><p dir="rtl" name="parablock"></p>)x", true},
        {"arabic letters rtl", "<p dir=rtl name=parablock>|</p>", insertList(true, 5, "\u0623"), R"x(<div id="listcover" dir="rtl" olist="1" lvl="1" lstart="1" ltype="5" lseperator="."><p bval="أ‌." listitem="1"></p></div><p dir="rtl" name="parablock"></p>)x", true},
        {"arabic digits rtl", "<p dir=rtl name=parablock>|</p>", insertList(true, 6, "\u0661"), R"x(<div id="listcover" dir="rtl" olist="1" lvl="1" lstart="1" ltype="6" lseperator="."><p bval="١." listitem="1"></p></div><p dir="rtl" name="parablock"></p>)x", true},
        {"bullet rtl", "<p dir=rtl name=parablock>|</p>", insertList(false, 3), R"x(<div id="listcover" dir="rtl" lvl="1" lbullet="◊" ltype="1" lseperator=""><p bval="◊" listitem="1"></p></div><p dir="rtl" name="parablock"></p>)x", true},
        {"no such bullet", P("a|"), insertList(false, 4), R"x(<p dir="ltr" name="parablock">a</p>)x"},
    });
}

TEST(ListEditing, InsertListFromASelection)
{
    // Whole paragraphs touched by the selection become items, even when only part of one is
    // selected. A table inside the selection moves into the cover but gets no marker, and the
    // paragraph after it stays outside.
    runRows({
        {"part of one paragraph", P("o[n]e") P("two"), insertList(true, 2, "a"), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="2" lseperator="." olist="1" lstart="1"><p dir="ltr" name="parablock" bval="a." listitem="1">one</p></div><p dir="ltr" name="parablock">two</p>)x"},
        {"several", P("o[ne") P("two") P("thr]ee") P("four"), insertList(false, 1), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="○" ltype="1" lseperator=""><p dir="ltr" name="parablock" bval="○" listitem="1">one</p><p dir="ltr" name="parablock" bval="○" listitem="1">two</p><p dir="ltr" name="parablock" bval="○" listitem="1">three</p></div><p dir="ltr" name="parablock">four</p>)x"},
        {"numbered several", P("[one") P("two]"), insertList(true, 1, "1"), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="1" lseperator="." olist="1" lstart="1"><p dir="ltr" name="parablock" bval="1." listitem="1">one</p><p dir="ltr" name="parablock" bval="2." listitem="1">two</p></div>)x"},
        {"ends in a table", P("[one") "<table><tr><td>ce]ll</td></tr></table>" P("two"), insertList(true, 1, "1"), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="1" lseperator="." olist="1" lstart="1"><p dir="ltr" name="parablock" bval="1." listitem="1">one</p><table><tbody><tr><td>cell</td></tr></tbody></table></div><p dir="ltr" name="parablock">two</p>)x"},
    });
}

TEST(ListEditing, RetypingAListInPlace)
{
    const char *numbered = "<div id=listcover dir=ltr olist=1 lvl=1 lstart=3 ltype=1 lseperator=\")\">"
                           "<p listitem=1 bval=\"3)\">o|ne</p><p listitem=1 bval=\"4)\">two</p></div>";
    const char *bullets = "<div id=listcover dir=ltr lvl=1 lbullet=\"\u25CF\" ltype=1 lseperator=\"\">"
                          "<p listitem=1 bval=\"\u25CF\">o|ne</p><p listitem=1 bval=\"\u25CF\">two</p></div>";
    // Retyping keeps the cover's `lstart` and separator. A list starting at 3 with ")" becomes
    // "III)", "IV)" in upper roman, and bullets take the ")" as "♦)". Bullets turned into
    // numbering start at 1 and keep their empty separator, giving "a", "b".
    runRows({
        {"numbered to bullets", numbered, insertList(false, 2), R"x(<div id="listcover" dir="ltr" lvl="1" lstart="3" ltype="1" lseperator=")" lbullet="♦"><p listitem="1" bval="♦)">one</p><p listitem="1" bval="♦)">two</p></div>)x"},
        {"numbered to another numbering", numbered, insertList(true, 8, "I"), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="3" ltype="8" lseperator=")"><p listitem="1" bval="III)">one</p><p listitem="1" bval="IV)">two</p></div>)x"},
        {"bullets to numbering", bullets, insertList(true, 2, "a"), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="2" lseperator="" olist="1" lstart="1"><p listitem="1" bval="a">one</p><p listitem="1" bval="b">two</p></div>)x"},
        {"bullets to other bullets", bullets, insertList(false, 1), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="○" ltype="1" lseperator=""><p listitem="1" bval="○">one</p><p listitem="1" bval="○">two</p></div>)x"},
    });
}

// Covers for the rows below: C(...) a numbered top-level list,
// N(...) a nested numbered list, B(...) a bullet list.
#define C(x) "<div id=listcover dir=ltr olist=1 lvl=1 lstart=1 ltype=1 lseperator=\".\">" x "</div>"
// A level-2 cover with `ltype` 2, whose items in these rows are marked "a.", "b.".
#define N(x) "<div id=listcover dir=ltr olist=1 lvl=2 lstart=1 ltype=2 lseperator=\".\">" x "</div>"
#define B(x) "<div id=listcover dir=ltr lvl=1 lbullet=\"\u25CF\" ltype=1 lseperator=\"\">" x "</div>"
// One list item paragraph with marker `m` and content `x`; `x` may carry the caret or selection
// marks.
#define I(m, x) "<p listitem=1 bval=\"" m "\">" x "</p>"

TEST(ListEditing, EnterInListItems)
{
    // Enter renumbers the items after the change. A nested list does not count in the top level's
    // numbering. With items a, b, c before an emptied fourth item, the split-off rest starts at 4.
    // With only a and b at the top level before the emptied item, it starts at 3.
    runRows({
        {"in an item's text", C(I("1.", "on|e") I("2.", "two")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">on</p><p listitem="1" bval="2.">e</p><p listitem="1" bval="3.">two</p></div>)x"},
        {"at an item's end", C(I("1.", "one|") I("2.", "two")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">one</p><p listitem="1" bval="2."><br></p><p listitem="1" bval="3.">two</p></div>)x"},
        {"empty last item", C(I("1.", "one") I("2.", "|")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">one</p></div><p dir="ltr" name="parablock">&nbsp;</p>)x"},
        {"empty only item", P("a") C(I("1.", "|")), key(Qt::Key_Return), R"x(<p dir="ltr" name="parablock">a</p><p dir="ltr" name="parablock">&nbsp;</p>)x"},
        {"empty first item", C(I("1.", "|") I("2.", "two") I("3.", "three")), key(Qt::Key_Return), R"x(<p dir="ltr" name="parablock">&nbsp;</p><div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">two</p><p listitem="1" bval="2.">three</p></div>)x"},
        {"empty middle item", C(I("1.", "a") I("2.", "b") I("3.", "c") I("4.", "|") I("5.", "e")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">b</p><p listitem="1" bval="3.">c</p></div><p dir="ltr" name="parablock">&nbsp;</p><div id="listcover" dir="ltr" olist="1" lvl="1" lstart="4" ltype="1" lseperator="."><p listitem="1" bval="4.">e</p></div>)x"},
        {"empty middle item after a nested list",
         C(I("1.", "a") N(I("a.", "x") I("b.", "y")) I("2.", "b") I("3.", "|") I("4.", "e")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p><p listitem="1" bval="b.">y</p></div><p listitem="1" bval="2.">b</p></div><p dir="ltr" name="parablock">&nbsp;</p><div id="listcover" dir="ltr" olist="1" lvl="1" lstart="3" ltype="1" lseperator="."><p listitem="1" bval="3.">e</p></div>)x"},
        {"empty last nested item", C(I("1.", "a") N(I("a.", "x") I("b.", "|")) I("2.", "b")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p></div><p listitem="1" bval="2."></p><p listitem="1" bval="3.">b</p></div>)x"},
        {"empty first nested item", C(I("1.", "a") N(I("a.", "|") I("b.", "y")) I("2.", "b")), key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2."></p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">y</p></div><p listitem="1" bval="3.">b</p></div>)x"},
        {"empty middle nested item", C(I("1.", "a") N(I("a.", "x") I("b.", "|") I("c.", "z")) I("2.", "b")),
         key(Qt::Key_Return), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p></div><p listitem="1" bval="2."></p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">z</p></div><p listitem="1" bval="3.">b</p></div>)x"},
        {"home in an item, then typing", C(I("1.", "a") I("2.", "b|b")),
         [](test::ListFrame &f) {
             // Home goes to the start of the item's text, not before its marker, so the typed 'x'
             // lands inside the item.
             f.key(Qt::Key_Home);
             f.type(QStringLiteral("x"));
         },
         R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">xbb</p></div>)x"},
        {"a click on an item's marker, then typing", C(I("1.", "a|") I("2.", "bb")),
         [](test::ListFrame &f) {
             // Shown so that the view has a layout for `caretRectAt` and the mouse click.
             f.frame.com_le->show();
             // The root's first child is the cover and its last child is the second item, "bb".
             engine::Element *second = f.frame.ComposeRoot()->firstChild()->lastChild()->asElement();
             const QRectF text = f.frame.com_le->editor()->caretRectAt(engine::edit::firstPositionIn(second));
             // 20 pixels left of the text's start in this left-to-right list, where the marker is
             // drawn. The click must put the caret at the text's start, as the expected 'x' before
             // "bb" shows.
             const QPoint marker(int(text.left()) - 20, int(text.center().y()));
             QTest::mouseClick(f.frame.com_le->viewport(), Qt::LeftButton, {}, marker);
             f.type(QStringLiteral("x"));
         },
         R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">xbb</p></div>)x"},
        {"backspace joins two items", C(I("1.", "a") I("2.", "|b") I("3.", "c")), key(Qt::Key_Backspace), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">ab</p><p listitem="1" bval="2.">c</p></div>)x"},
    });
}

TEST(ListEditing, TabAndShiftTab)
{
    // Tab nests only at an item's start, and it merges into a neighbouring nested list rather than
    // making a second cover. Elsewhere in a list it does nothing, and outside one it inserts eight
    // no-break spaces. Level 4 is the deepest, so level 3 in rtl nests into level 4 and switches
    // to `ltype` 1. Shift+Tab lifts an item out, splitting a nested list around it; each part
    // restarts at "a.".
    runRows({
        {"tab at an item's start", C(I("1.", "a") I("2.", "|b") I("3.", "c")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">b</p></div><p listitem="1" bval="2.">c</p></div>)x"},
        {"tab inside an item's text", C(I("1.", "a") I("2.", "b|b") I("3.", "c")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">bb</p><p listitem="1" bval="3.">c</p></div>)x"},
        {"tab outside a list", P("a|b"), key(Qt::Key_Tab), R"x(<p dir="ltr" name="parablock">a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b</p>)x"},
        {"shift+tab outside a list", P("a|b"), key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<p dir="ltr" name="parablock">a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b</p>)x"},
        {"tab joins the nested list before", C(I("1.", "a") N(I("a.", "x")) I("2.", "|b") I("3.", "c")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p><p listitem="1" bval="b.">b</p></div><p listitem="1" bval="2.">c</p></div>)x"},
        {"tab joins the nested list after", C(I("1.", "a") I("2.", "|b") N(I("a.", "x")) I("3.", "c")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">b</p><p listitem="1" bval="b.">x</p></div><p listitem="1" bval="2.">c</p></div>)x"},
        {"tab in a bullet list", B(I("\u25CF", "a") I("\u25CF", "|b")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="1" lseperator=""><p listitem="1" bval="●">a</p><div id="listcover" dir="ltr" lvl="2" lbullet="○" ltype="1" lseperator="" lstart="1"><p listitem="1" bval="○">b</p></div></div>)x"},
        {"tab of several items", C(I("1.", "a") I("2.", "[b") I("3.", "c]") I("4.", "d")), key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">b</p><p listitem="1" bval="b.">c</p></div><p listitem="1" bval="2.">d</p></div>)x"},
        {"tab at level 4",
         "<div id=listcover dir=ltr olist=1 lvl=4 lstart=1 ltype=1 lseperator=\".\">" I("1.", "a") I("2.", "|b") "</div>",
         key(Qt::Key_Tab), R"x(<div id="listcover" dir="ltr" olist="1" lvl="4" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">b</p></div>)x"},
        {"tab at level 3 in rtl",
         "<div id=listcover dir=rtl olist=1 lvl=3 lstart=1 ltype=6 lseperator=\".\">" I("1.", "a") I("2.", "|b") "</div>",
         key(Qt::Key_Tab), R"x(<div id="listcover" dir="rtl" olist="1" lvl="3" lstart="1" ltype="6" lseperator="."><p listitem="1" bval="١.">a</p><div id="listcover" dir="rtl" olist="1" lvl="4" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">b</p></div></div>)x", true},
        {"shift+tab at level 1", C(I("1.", "a") I("2.", "|b")), key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">b</p></div>)x"},
        {"shift+tab of a middle nested item", C(I("1.", "a") N(I("a.", "x") I("b.", "|y") I("c.", "z")) I("2.", "b")),
         key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p></div><p listitem="1" bval="2.">y</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">z</p></div><p listitem="1" bval="3.">b</p></div>)x"},
        {"shift+tab of a first nested item", C(I("1.", "a") N(I("a.", "|x") I("b.", "y")) I("2.", "b")),
         key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">x</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">y</p></div><p listitem="1" bval="3.">b</p></div>)x"},
        {"shift+tab of the only nested item", C(I("1.", "a") N(I("a.", "|x")) I("2.", "b")),
         key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><p listitem="1" bval="2.">x</p><p listitem="1" bval="3.">b</p></div>)x"},
        {"shift+tab of a last nested item", C(I("1.", "a") N(I("a.", "x") I("b.", "|y")) I("2.", "b")),
         key(Qt::Key_Tab, Qt::ShiftModifier), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="."><p listitem="1" bval="1.">a</p><div id="listcover" dir="ltr" olist="1" lvl="2" lstart="1" ltype="2" lseperator="."><p listitem="1" bval="a.">x</p></div><p listitem="1" bval="2.">y</p><p listitem="1" bval="3.">b</p></div>)x"},
    });
}

TEST(ListEditing, RestartNumberingAndContents)
{
    // The start and separator both go into the cover and every marker. A start that is not a
    // number falls back to 1 but still applies the separator. A bullet list takes only the
    // separator, as "●:". The separator's markup ends up as escaped attribute text, not elements.
    // The contents block comes with an empty paragraph after it, and a caret paragraph gets a
    // trailing no-break space.
    runRows({
        {"restart a numbered list", C(I("1.", "a|") I("2.", "b")), restart("5", ")"), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="5" ltype="1" lseperator=")"><p listitem="1" bval="5)">a</p><p listitem="1" bval="6)">b</p></div>)x"},
        {"a start that is no number", C(I("1.", "a|") I("2.", "b")), restart("five", ")"), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator=")"><p listitem="1" bval="1)">a</p><p listitem="1" bval="2)">b</p></div>)x"},
        {"restart a bullet list", B(I("\u25CF", "a|")), restart("5", ":"), R"x(<div id="listcover" dir="ltr" lvl="1" lbullet="●" ltype="1" lseperator=":"><p listitem="1" bval="●:">a</p></div>)x"},
        {"restart outside a list", P("a|"), restart("5", ":"), R"x(<p dir="ltr" name="parablock">a</p>)x"},
        {"separator markup stays text", C(I("1.", "a|")), restart("1", "\"><b>"), R"x(<div id="listcover" dir="ltr" olist="1" lvl="1" lstart="1" ltype="1" lseperator="&quot;><b>"><p listitem="1" bval="1&quot;><b>">a</p></div>)x"},
        {"contents", P("a|"), toc(), R"x(<p dir="ltr" name="parablock">a&nbsp;</p><div dir="ltr" toc="true" name="parablock" id="listcover"></div><p dir="ltr" name="parablock">&nbsp;</p>)x"},
        // Never into a heading: before it with the caret at its start, else after it.
        {"contents at a heading's start", "<h2 dir=ltr>|Title</h2>" P("b"), toc(), R"x(<p dir="ltr" name="parablock">&nbsp;</p><div dir="ltr" toc="true" name="parablock" id="listcover"></div><p dir="ltr" name="parablock">&nbsp;</p><h2 dir="ltr">Title</h2><p dir="ltr" name="parablock">b</p>)x"},
        {"contents in a heading", "<h2 dir=ltr>Ti|tle</h2>" P("b"), toc(), R"x(<h2 dir="ltr">Title</h2><p dir="ltr" name="parablock">&nbsp;</p><div dir="ltr" toc="true" name="parablock" id="listcover"></div><p dir="ltr" name="parablock">&nbsp;</p><p dir="ltr" name="parablock">b</p>)x"},
        {"contents at a heading's end", P("a") "<h1 dir=ltr>Title|</h1>", toc(), R"x(<p dir="ltr" name="parablock">a</p><h1 dir="ltr">Title</h1><p dir="ltr" name="parablock">&nbsp;</p><div dir="ltr" toc="true" name="parablock" id="listcover"></div><p dir="ltr" name="parablock">&nbsp;</p>)x"},
        {"contents over a heading's text", "<h3 dir=ltr>T[it]le</h3>", toc(), R"x(<h3 dir="ltr">Title</h3><p dir="ltr" name="parablock">&nbsp;</p><div dir="ltr" toc="true" name="parablock" id="listcover"></div><p dir="ltr" name="parablock">&nbsp;</p>)x"},
        {"contents rtl", "<p dir=rtl name=parablock>a|</p>", toc(), R"x(<p dir="rtl" name="parablock">a&nbsp;</p><div dir="rtl" toc="true" name="parablock" id="listcover"></div><p dir="rtl" name="parablock">&nbsp;</p>)x", true},
    });
}

TEST(ListEditing, MalformedCoversLeaveTheRootWhole)
{
    // Covers and items without their usual attributes are still edited without breaking the root.
    // A list item outside any cover splits on Enter like a plain paragraph, and Tab inserts
    // spaces. A bare cover takes default markers "*." and "●." when nested. Items in a contents
    // cover get no list handling.
    runRows({
        {"listitem in the root: enter", "<p listitem=1 bval=x>|</p>" P("b"), key(Qt::Key_Return), R"x(<p listitem="1" bval="x"><br></p><p listitem="1" bval="x"><br></p><p dir="ltr" name="parablock">b</p>)x"},
        {"listitem in the root: tab", "<p listitem=1 bval=x>|a</p>", key(Qt::Key_Tab), R"x(<p listitem="1" bval="x">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;a</p>)x"},
        {"cover without attributes: enter", "<div id=listcover><p listitem=1>|</p></div>", key(Qt::Key_Return), R"x(<p dir="ltr" name="parablock">&nbsp;</p>)x"},
        {"cover without attributes: tab", "<div id=listcover><p listitem=1>a</p><p listitem=1>|b</p></div>",
         key(Qt::Key_Tab), R"x(<div id="listcover"><p listitem="1" bval="*.">a</p><div id="listcover" lvl="2" lstart="1" lbullet="●"><p listitem="1" bval="●.">b</p></div></div>)x"},
        {"item in a contents cover: enter", "<div id=listcover toc=true><p listitem=1>|</p></div>", key(Qt::Key_Return),
         R"x(<div id="listcover" toc="true"><p listitem="1"><br></p><p listitem="1"><br></p></div>)x"},
        {"item in a contents cover: tab", "<div id=listcover toc=true><p listitem=1>|a</p></div>", key(Qt::Key_Tab), R"x(<div id="listcover" toc="true"><p listitem="1">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;a</p></div>)x"},
    });
}

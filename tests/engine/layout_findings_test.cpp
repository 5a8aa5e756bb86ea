/*
 * Checks a table of small layout cases, each row holding a name, an HTML snippet and a check that
 * reads positions and sizes from the laid-out snippet. The value-parameterised suite at the end
 * makes one test per row and names it after the row. Each test lays the row's HTML out through
 * LaidOut and hands that object to the row's check. The two helpers below read a line's height or
 * a text range's rectangle from the same view that the checks query through box and byId.
 */
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <functional>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

// Faults the layout had against what browsers and the documents' own
// engine do, one row each: the document shows the fault, the check fails
// without its fix.
namespace {



// One row of the table; its three fields are read only by the parameterised test at the end.
struct Finding
{
    // Becomes the generated test's name, so it must be unique across rows and use only letters,
    // digits and underscores.
    const char *name;
    const char *html;
    // Runs against the laid-out snippet and reports through gtest expectations; an ASSERT inside
    // it ends only this row's test.
    std::function<void(LaidOut &)> check;
};

// Takes the height of the element's first content rectangle, which is its first line; an element
// with no rectangles gives -1, so a check against a positive height fails instead of reading an
// empty list.
qreal lineHeight(LaidOut &l, const char *id)
{
    const auto lines = l.view->getContentClientRects(l.byId(id));
    return lines.isEmpty() ? -1 : lines.first().height();
}

// Uses the rectangles of the range from offset from to offset to in the element's first child,
// which must be a text node; it keeps only the first rectangle, or an empty QRectF when the range
// yields none.
QRectF textRect(LaidOut &l, const char *id, int from, int to)
{
    Node *t = l.byId(id)->firstChild();
    const auto rects = l.view->getClientRects(t, from, t, to);
    return rects.isEmpty() ? QRectF() : rects.first();
}

const Finding kFindings[] = {
    {"normal_line_height_from_rounded_metrics",
     "<p id=p style='font:16px \"DejaVu Sans\"'>text</p><p id=q style='font:16px \"Noto Serif\"'>text</p>",
     [](LaidOut &l) {
         // 14.85 + 3.78 rounds to 15 + 4; 17.10 + 4.69 to 17 + 5
         EXPECT_DOUBLE_EQ(lineHeight(l, "p"), 19);
         // The serif paragraph's ascent and descent round separately, so its line is 22 px and not
         // 21.79 px.
         EXPECT_DOUBLE_EQ(lineHeight(l, "q"), 22);
     }},
    {"quirks_first_margin_dropped_at_body_top",
     "<body><p id=p>first</p><div><p id=q>in a div</p></div></body>",
     [](LaidOut &l) {
         // The quirks body keeps its own 8 px margin but drops the first paragraph's top margin,
         // so the paragraph starts at 8.
         EXPECT_DOUBLE_EQ(l.box("p").top(), 8);
         // The gap of 16 px is one collapsed margin: the first paragraph's bottom margin and the
         // nested paragraph's top margin do not add up.
         EXPECT_DOUBLE_EQ(l.box("q").top(), l.box("p").bottom() + 16);
     }},
    {"standards_mode_keeps_the_first_margin",
     "<!DOCTYPE html><body><p id=p>first</p></body>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("p").top(), 16); }},
    {"quirks_cell_drops_tag_margins_at_both_ends",
     "<table cellpadding=0 cellspacing=0><tr><td id=td><p id=p>in a cell</p></td></tr></table>",
     [](LaidOut &l) {
         // With no padding or spacing, the paragraph's top is flush with the cell's top because
         // its top margin is gone.
         EXPECT_DOUBLE_EQ(l.box("p").top(), l.box("td").top());
         // The cell's 22 px is one line with neither of the paragraph's margins.
         EXPECT_DOUBLE_EQ(l.box("td").height(), 22);
     }},
    {"author_margin_stays_at_body_top",
     "<body><p id=p style='margin-top:30px'>first</p></body>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("p").top(), 30); }},
    {"paragraph_margins_are_one_em",
     "<p id=a style='font-size:20px'>a</p><p id=b style='font-size:20px'>b</p>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("b").top() - l.box("a").bottom(), 20); }},
    {"fractional_font_size_is_kept",
     "<span id=a style='font-size:14pt'>The quick brown fox jumps over the lazy dog</span><br>"
     "<span id=b style='font-size:18.6667px'>The quick brown fox jumps over the lazy dog</span><br>"
     "<span id=c style='font-size:19px'>The quick brown fox jumps over the lazy dog</span>",
     [](LaidOut &l) {
         // 14pt is 14 × 4/3 = 18.6667 px, so a and b must measure alike, while c at 19 px comes
         // out more than 3 px wider.
         const qreal a = l.box("a").width(), b = l.box("b").width(), c = l.box("c").width();
         EXPECT_NEAR(a, b, 0.05);
         EXPECT_GT(c - a, 3);
     }},
    {"nested_table_separates_its_borders",
     "<table style='border-collapse:collapse' border=1><tr><td>"
     "<table id=inner border=1><tr><td id=c>x</td></tr></table></td></tr></table>",
     [](LaidOut &l) {
         // the inner cell sits inside the inner table's border and spacing
         EXPECT_GE(l.box("c").left() - l.box("inner").left(), 3);
     }},
    {"rtl_run_wrapping_in_ltr_paragraph_has_full_rects",
     "<p style='width:220px'>English words then <span id=s>ދިވެހި ބަހުން ލިޔެވޭ ލިޔުމެއް މިއީ ރާއްޖޭގެ ބަހެވެ</span></p>",
     [](LaidOut &l) {
         Node *t = l.byId("s")->firstChild();
         const auto rects = l.view->getClientRects(t, 0, t, int(t->textContent().size()));
         // At 220 px the right-to-left run wraps, so its text node gives a rectangle for each of
         // at least two lines.
         ASSERT_GE(rects.size(), 2);
         // Every rectangle wider than 30 px shows that no line's fragment was cut down to a
         // sliver.
         for (const QRectF &r : rects)
             EXPECT_GT(r.width(), 30) << r.x() << "," << r.y();
     }},
    {"tab_in_generated_content_collapses",
     "<style>.n li{list-style:none}.n li:before{content:'1.\\9'}</style>"
     "<ol class=n><li id=li>item</li></ol><ol class=n><li id=ref style='white-space:pre'>item</li></ol>",
     [](LaidOut &l) {
         // the item text starts right after "1. ", not at a tab stop
         const QRectF item = textRect(l, "li", 0, 4);
         // The bound of 20 px allows for the marker "1. " but not for a jump to a tab stop.
         EXPECT_LT(item.left() - l.box("li").left(), 20);
     }},
    {"nowrap_on_an_inline_element",
     "<p id=p style='width:120px'>a <span id=s style='white-space:nowrap'>one two three four five</span> b</p>",
     [](LaidOut &l) {
         Node *t = l.byId("s")->firstChild();
         // One rectangle means the nowrap span stayed on a single line even though the 120 px
         // paragraph is narrower than its text.
         EXPECT_EQ(l.view->getClientRects(t, 0, t, int(t->textContent().size())).size(), 1);
     }},
    {"text_before_a_break_leaves_out_the_collapsed_space",
     "<p id=p>word <br>next</p><p id=q>word<br>next</p>",
     [](LaidOut &l) {
         // Five characters of "word " must measure as wide as the four of "word", so the space
         // before the break adds nothing.
         EXPECT_NEAR(textRect(l, "p", 0, 5).width(), textRect(l, "q", 0, 4).width(), 0.01);
     }},
    {"fixed_line_height_ignores_the_fallback_font",
     "<p id=p style='line-height:1.2'>ދިވެހި ބަސް</p><p id=q style='line-height:20px'>ދިވެހި ބަސް</p>",
     [](LaidOut &l) {
         // With a factor of 1.2 on the 16 px default font the line is 19.2 px, whatever taller
         // fallback font the Thaana text uses.
         EXPECT_NEAR(lineHeight(l, "p"), 19.2, 0.001);
         EXPECT_NEAR(lineHeight(l, "q"), 20, 0.001);
     }},
    {"cell_with_set_height_aligns_its_content",
     "<table><tr><td id=td height=100>mid</td></tr></table>",
     [](LaidOut &l) {
         const QRectF text = textRect(l, "td", 0, 3);
         // Within 1 px of the cell's vertical middle, the text is centred in the 100 px cell and
         // not left at its top.
         EXPECT_NEAR(text.center().y(), l.box("td").center().y(), 1);
     }},
    {"table_display_without_rows_gets_a_cell",
     "<div id=t style='display:table'>Hello <p id=p>para</p></div>",
     [](LaidOut &l) {
         // The block with table display and no rows still gets a width, so its content was wrapped
         // in a generated cell.
         EXPECT_GT(l.box("t").width(), 20);
         EXPECT_GT(l.box("p").height(), 10);
     }},
    {"floated_table_cell_is_shown",
     "<div id=f style='display:table-cell;float:left;width:100px'>floated cell</div><p>beside</p>",
     [](LaidOut &l) {
         // The floated cell keeps its set 100 px and gets height from its text, so it is laid out
         // rather than dropped.
         EXPECT_DOUBLE_EQ(l.box("f").width(), 100);
         EXPECT_GT(l.box("f").height(), 10);
     }},
    {"lone_cell_aligns_pictures_too",
     "<div id=c style='display:table-cell;vertical-align:bottom;height:100px'>"
     "<img id=i width=20 height=20></div>",
     [](LaidOut &l) { EXPECT_NEAR(l.box("i").bottom(), l.box("c").bottom(), 6); }},
    {"percent_height_in_percent_height_parent",
     "<div style='height:300px'><div style='height:50%'><div id=d style='height:50%'>x</div></div></div>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("d").height(), 75); }},
    {"quirks_line_of_pictures_alone_has_no_strut",
     "<div id=d><img width=40 height=30></div>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("d").height(), 30); }},
    {"list_inside_list_has_no_block_margins",
     "<ul><li id=li>one<ul id=inner><li>two</li></ul></li></ul>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(l.box("inner").top(), l.box("li").top() + 22); }},
    {"quirks_table_does_not_inherit_the_font",
     "<div style='font-size:30px;line-height:3'><table><tr><td id=td>x</td></tr></table></div>",
     [](LaidOut &l) { EXPECT_DOUBLE_EQ(lineHeight(l, "td"), 22); }},
    // what a spanning cell needs beyond its columns goes to them in
    // proportion to their own preferred widths, not in equal parts
    {"spanning_cell_widens_its_columns_in_proportion",
     "<table cellspacing=0 cellpadding=0><tr><td colspan=2><img width=300 height=1></td></tr>"
     "<tr><td id=a><img width=10 height=1></td><td id=b><img width=30 height=1></td></tr></table>",
     [](LaidOut &l) {
         // The span needs 300 px against preferred widths of 10 and 30, so the columns get 300 ×
         // 10/40 = 75 and 300 × 30/40 = 225.
         EXPECT_NEAR(l.box("a").width(), 75, 0.01);
         EXPECT_NEAR(l.box("b").width(), 225, 0.01);
     }},
    // columns of a set width keep it while an auto column takes what a
    // spanning cell needs
    {"spanning_cell_leaves_set_width_columns",
     "<table cellspacing=0 cellpadding=0><tr><td colspan=2><img width=300 height=1></td></tr>"
     "<tr><td id=a width=50><img width=10 height=1></td><td id=b><img width=10 height=1></td></tr></table>",
     [](LaidOut &l) {
         // The column with a set width of 50 keeps it, and the auto column takes the remaining 300
         // − 50 = 250.
         EXPECT_NEAR(l.box("a").width(), 50, 0.01);
         EXPECT_NEAR(l.box("b").width(), 250, 0.01);
     }},
    // a cell spanning rows shares what it needs among them by their heights
    {"row_spanning_cell_shares_its_height",
     "<table cellspacing=0 cellpadding=0><tr><td rowspan=2><img width=10 height=100></td>"
     "<td id=a><img width=10 height=10></td></tr><tr><td id=b><img width=10 height=30></td></tr></table>",
     [](LaidOut &l) {
         // The 100 px of the row-spanning cell is split 10 : 30 between the two rows, giving 25
         // and 75.
         EXPECT_NEAR(l.box("a").height(), 25, 0.01);
         EXPECT_NEAR(l.box("b").height(), 75, 0.01);
     }},
    // a centred table beside a float is centred in the room the float leaves
    {"centred_table_beside_a_float",
     "<div style='width:400px'><img id=f align=left width=100 height=50 style='margin:0'>"
     "<table id=t align=center cellspacing=0 cellpadding=0><tr><td><img width=100 height=10></td></tr></table></div>",
     [](LaidOut &l) { EXPECT_NEAR(l.box("t").left(), 8 + 100 + (400 - 100 - 100) / 2.0, 0.01); }},
    // a heading or a list drops only its top margin at a quirky cell's edges
    {"quirks_cell_keeps_bottom_margins_of_headings_and_lists",
     "<table cellpadding=0 cellspacing=0><tr><td id=td><h4 id=h>heading</h4></td></tr></table>"
     "<table cellpadding=0 cellspacing=0><tr><td id=ld><ul id=u><li>item</li></ul></td></tr></table>",
     [](LaidOut &l) {
         // The heading sits flush with the cell's top, but its bottom margin of 1.33em at 16 px
         // (21.28 px) stays below it.
         EXPECT_DOUBLE_EQ(l.box("h").top(), l.box("td").top());
         EXPECT_NEAR(l.box("td").bottom(), l.box("h").bottom() + 1.33 * 16, 0.01);
         // The list likewise starts flush with its cell, and its 16 px bottom margin stays inside
         // the cell's bottom.
         EXPECT_DOUBLE_EQ(l.box("u").top(), l.box("ld").top());
         EXPECT_DOUBLE_EQ(l.box("ld").bottom(), l.box("u").bottom() + 16);
     }},
    // an absolute box without offsets stays where it stands on its line; one
    // that was a block goes under the line
    {"absolute_inline_keeps_its_place_on_the_line",
     "<p id=p><img width=50 height=10><span id=a style='position:absolute'>x</span><br>"
     "<img width=30 height=10><span id=b style='position:absolute'>y</span>"
     "<span id=c style='position:absolute;display:block'>z</span></p>",
     [](LaidOut &l) {
         // x follows the 50 px picture on the first line and shares that line's top.
         EXPECT_DOUBLE_EQ(l.box("a").left(), l.box("p").left() + 50);
         EXPECT_DOUBLE_EQ(l.box("a").top(), l.box("p").top());
         // y follows the 30 px picture on the second line, so its top lies clearly below the
         // paragraph's first line.
         EXPECT_DOUBLE_EQ(l.box("b").left(), l.box("p").left() + 30);
         EXPECT_GT(l.box("b").top(), l.box("p").top() + 5);
         // z, made a block, starts at the paragraph's left edge and at its bottom, under the line
         // rather than on it.
         EXPECT_DOUBLE_EQ(l.box("c").left(), l.box("p").left());
         EXPECT_DOUBLE_EQ(l.box("c").top(), l.box("p").bottom());
     }},
    // an inline block lines up by its last line's baseline, not its bottom
    {"inline_block_baseline_is_its_last_line",
     "<div><span id=a style='display:inline-block;padding-bottom:30px'>x</span>"
     "<span id=b style='display:inline-block'><div>y</div><div>z</div></span>"
     "<span id=c style='display:inline-block;overflow:hidden;padding-bottom:30px'>w</span></div>",
     [](LaidOut &l) {
         // Each line here is 22 px, so one line under a's top lines up with two lines under b's
         // top: both boxes share the baseline of their last line.
         EXPECT_DOUBLE_EQ(l.box("a").top() + 22, l.box("b").top() + 44);
         // one that clips its content lines up by its bottom
         EXPECT_DOUBLE_EQ(l.box("c").bottom(), l.box("a").top() + 22 - 5);
     }},
    // an element that shows nothing is an empty rectangle at its place
    {"empty_element_has_its_place",
     "<div id=a style='height:40px'></div><p id=p style='margin:0'><span id=s></span></p>"
     "<span id=t></span><div id=b>x</div><div style='display:none'><span id=h></span></div>",
     [](LaidOut &l) {
         // The empty span sits at the body's 8 px margin and under the 40 px block, with no size
         // of its own.
         const QRectF s = l.view->getBoundingClientRect(l.byId("s"));
         EXPECT_EQ(s, QRectF(8, 48, 0, 0));
         // The empty span outside any paragraph takes the top of the block that follows it.
         EXPECT_EQ(l.view->getBoundingClientRect(l.byId("t")), QRectF(8, l.box("b").top(), 0, 0));
         // Inside a subtree that is not displayed, an element gets no rectangles at all.
         EXPECT_TRUE(l.view->getClientRects(l.byId("h")).isEmpty());
     }},
    // an element in a line of mixed directions covers its own glyphs: not
    // the space beside it, nor less than its first letter
    {"mixed_direction_element_rect_covers_its_glyphs",
     "<p dir=rtl>\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8 <span id=s>English words</span> "
     "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8</p><p><span id=t>English words</span></p>"
     "<p><span id=u>\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8</span> "
     "<span>\xde\x8b\xde\xa8</span> x</p>"
     "<p><span id=w>\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8</span></p>",
     [](LaidOut &l) {
         // The same English words inside a right-to-left line must measure as they do alone,
         // within half a pixel.
         EXPECT_NEAR(l.view->getBoundingClientRect(l.byId("s")).width(),
                     l.view->getBoundingClientRect(l.byId("t")).width(), 0.5);
         // The same holds for the Thaana span in a line that also holds other runs.
         EXPECT_NEAR(l.view->getBoundingClientRect(l.byId("u")).width(),
                     l.view->getBoundingClientRect(l.byId("w")).width(), 0.5);
     }},
    // position: relative moves an inline element's fragments and the
    // pictures inside it
    {"relative_inline_is_moved",
     "<p id=p><span id=s style='position:relative;left:15px;top:5px'>moved<img id=i width=10 height=10></span></p>"
     "<p id=q><span id=t>moved<img id=j width=10 height=10></span></p>",
     [](LaidOut &l) {
         // The expected shift is the offset between the two paragraphs plus the relative offset of
         // 15 px right and 5 px down.
         const QPointF d = l.box("p").topLeft() - l.box("q").topLeft() + QPointF(15, 5);
         EXPECT_EQ(l.view->getBoundingClientRect(l.byId("s")),
                   l.view->getBoundingClientRect(l.byId("t")).translated(d));
         // The picture inside the moved span shifts by the same amount as the span's text.
         EXPECT_EQ(l.box("i"), l.box("j").translated(d));
         layout::DocumentLayout &layout = l.view->layout();
         // The caret at offset 2 in the moved text moves with it as well, so editing positions
         // follow the shift too.
         EXPECT_EQ(layout.caretRect(l.byId("s")->firstChild(), 2),
                   layout.caretRect(l.byId("t")->firstChild(), 2).translated(d));
     }},
};

// The value-parameterised fixture; it needs no setup of its own because each row builds its layout
// inside the test.
class LayoutFindings : public ::testing::TestWithParam<Finding>
{
};

} // namespace

TEST_P(LayoutFindings, Hold)
{
    // Builds a fresh layout of the row's snippet for every test, passing 400 and 300, so no row
    // sees another's document.
    LaidOut l(QString::fromUtf8(GetParam().html), 400, 300);
    GetParam().check(l);
}

// The name generator turns each row's name into its test name, so a failure reports which row
// broke.
INSTANTIATE_TEST_SUITE_P(Rows, LayoutFindings, ::testing::ValuesIn(kFindings),
                         [](const auto &info) { return std::string(info.param.name); });

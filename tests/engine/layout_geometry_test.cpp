/*
 * Checks the geometry a laid-out document reports through its view: line and fragment rectangles
 * for ranges, offset and scroll metrics, unit conversion, hit testing, caret rectangles and
 * scrolling into view. Each test builds a LaidOut from HTML, sometimes with a viewport size. It
 * then queries l.view or l.view->layout() and compares the answers with numbers worked out from
 * the markup's margins, widths and fonts. Several tests edit the DOM after a first layout and then
 * lay out doc->toHtml() from scratch, requiring both dumps to match, so relayout after a change
 * must land where a full layout would. Right-to-left cases mirror the left-to-right ones and
 * measure from the paragraph's start side.
 */
#include "LayoutTestSupport.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// The 170px width in a fixed 16px font is what makes this text wrap to exactly the three lines the
// first test asserts; the span holds all of it, so its fragments can be compared with the line
// boxes.
const char *const kThreeLines =
    "<body style='margin:0'><p id=p style='margin:0;width:170px;font:16px Noto Sans'>"
    "<span id=s>alpha beta gamma delta epsilon zeta eta theta</span></p></body>";

} // namespace

TEST(LayoutGeometry, WrappedParagraphGivesOneRectPerLineInOrder)
{
    LaidOut l(QString::fromLatin1(kThreeLines));
    Element *body = l.doc->body();
    // getContentClientRects on body yields one rectangle per line box of the content, not one per
    // element.
    const auto lines = l.view->getContentClientRects(body);
    ASSERT_EQ(lines.size(), 3);
    for (int i = 1; i < lines.size(); ++i) {
        // Consecutive lines touch: each line's top is exactly the previous line's bottom, with no
        // gap or overlap.
        EXPECT_DOUBLE_EQ(lines[i].top(), lines[i - 1].bottom());
        // The 0.01 over 170 allows for floating-point error at the right edge.
        EXPECT_LE(lines[i].right(), 170.01);
    }
    // the inline element has one fragment per line, the block one box
    const auto spans = l.view->getClientRects(l.byId("s"));
    ASSERT_EQ(spans.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(spans[i].top(), lines[i].top());
    EXPECT_EQ(l.view->getClientRects(l.byId("p")).size(), 1);
    // With body and p margins at 0 the paragraph starts at y 0, so its height equals the last
    // line's bottom.
    EXPECT_DOUBLE_EQ(l.view->getBoundingClientRect(l.byId("p")).height(), lines.back().bottom());
}

TEST(LayoutGeometry, RangeOverBodyReachesCellsAndListItemsInDocumentOrder)
{
    LaidOut l(QStringLiteral("<body><p>head</p><table><tr><td id=c1>left</td><td id=c2>right<br>two</td></tr></table>"
                             "<ul><li>one</li><li>two</li></ul><p>tail</p></body>"));
    // Cells and list items contribute their lines in place, and the br in c2 gives that cell two
    // lines, which is why there are seven rectangles.
    const auto rects = l.view->getContentClientRects(l.doc->body());
    ASSERT_EQ(rects.size(), 7);
    const QRectF c1 = l.box("c1"), c2 = l.box("c2");
    // head, left, right, two, one, two, tail
    EXPECT_TRUE(c1.contains(rects[1].center()));
    EXPECT_TRUE(c2.contains(rects[2].center()));
    EXPECT_TRUE(c2.contains(rects[3].center()));
    EXPECT_LT(rects[0].bottom(), rects[1].top());
    // The first list line lies below the table; the 0.5 slack allows for a cell bottom that falls
    // between whole pixels.
    EXPECT_GT(rects[4].top(), c2.bottom() - 0.5);
    EXPECT_LT(rects[4].bottom(), rects[5].bottom());
    EXPECT_GT(rects[6].top(), rects[5].bottom());
}

TEST(LayoutGeometry, TextRangeCoversOnlyItsCharacters)
{
    LaidOut l(QStringLiteral("<body style='margin:0'><p id=p style='margin:0'>abcd efgh</p></body>"));
    Node *text = l.byId("p")->firstChild();
    // Offsets 0 to 4 cover abcd, and 0 to 9 cover all nine characters; both ranges stay on one
    // line.
    const auto part = l.view->getClientRects(text, 0, text, 4);
    const auto all = l.view->getClientRects(text, 0, text, 9);
    ASSERT_EQ(part.size(), 1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_DOUBLE_EQ(part[0].left(), all[0].left());
    // Four of the nine characters should take between 30% and 60% of the full width.
    EXPECT_LT(part[0].width(), all[0].width() * 0.6);
    EXPECT_GT(part[0].width(), all[0].width() * 0.3);
    // A reversed range, with the start at 5 after the end at 2, yields no rectangles.
    EXPECT_TRUE(l.view->getClientRects(text, 5, text, 2).isEmpty());
}

TEST(LayoutGeometry, OffsetsFollowTheOffsetParent)
{
    LaidOut l(QStringLiteral(
        "<body style='margin:8px'><div id=a style='margin-top:12px;height:30px'></div>"
        "<div id=rel style='position:relative;border:3px solid;padding:5px;margin-left:20px'>"
        "<div id=inner style='height:10px;width:40px'></div></div>"
        "<table cellspacing=0 cellpadding=0><tr><td id=td><span id=sp>x</span></td></tr></table></body>"));
    struct Row
    {
        const char *id;
        const char *parentTag;
        int left, top, width, height;
    };
    // The 384 implies a 400px viewport less two 8px body margins. The 12px top margin of a
    // collapses with body's 8px, giving a top of 12. rel starts below a at 12 + 30 = 42, with left
    // 8 + 20 = 28 and width 384 - 20 = 364.
    const Row rows[] = {
        {"a", "BODY", 8, 12, 384, 30},
        {"rel", "BODY", 28, 42, 364, 26},  // 3 + 5 + 10 + 5 + 3 high
        {"inner", "DIV", 5, 5, 40, 10},     // inside the padding edge of rel
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        Element *e = l.byId(r.id);
        // rel is positioned, so it is inner's offset parent; offsets are measured from its padding
        // edge inside the 3px border, which gives inner 5,5.
        Element *p = l.view->offsetParent(e);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->tagName(), QString::fromLatin1(r.parentTag));
        EXPECT_EQ(l.view->offsetLeft(e), r.left);
        EXPECT_EQ(l.view->offsetTop(e), r.top);
        EXPECT_EQ(l.view->offsetWidth(e), r.width);
        EXPECT_EQ(l.view->offsetHeight(e), r.height);
    }
    // A table cell is the offset parent of its content even when it is not positioned, and body
    // itself has none.
    EXPECT_EQ(l.view->offsetParent(l.byId("sp")), l.byId("td"));
    EXPECT_EQ(l.view->offsetParent(l.doc->body()), nullptr);
}

TEST(LayoutGeometry, UnitsBecomeCssPixels)
{
    LaidOut l(QStringLiteral("<body><div id=cm style='width:1cm;height:2.54cm'></div>"
                             "<div id=pt style='width:12pt;height:1in'></div></body>"));
    // 1cm = 96 / 2.54 ≈ 37.795px; 2.54cm = 1in = 96px; 12pt = 12 × 96 / 72 = 16px.
    EXPECT_NEAR(l.box("cm").width(), 37.795, 0.001);
    EXPECT_NEAR(l.box("cm").height(), 96.0, 0.001);
    EXPECT_NEAR(l.box("pt").width(), 16.0, 0.001);
    EXPECT_NEAR(l.box("pt").height(), 96.0, 0.001);
}

TEST(LayoutGeometry, ScrollHeightCountsBodyMarginBottom)
{
    LaidOut l(QStringLiteral("<body style='margin:10px;margin-bottom:500px'><div style='height:100px'></div></body>"),
              400, 300);
    Element *body = l.doc->body();
    // scrollHeight of body includes both body margins: 10 above, 100 of content and 500 below make
    // 610.
    EXPECT_EQ(l.view->scrollHeight(body), 10 + 100 + 500);
    // the document scrolls as far as that height allows
    l.view->scrollTo(0, 10000);
    // The request for 10000 is clamped to 610 - 300 = 310, the document height less the 300px
    // viewport.
    EXPECT_EQ(l.view->scrollTop(body), 610 - 300);
    const QRectF r = l.view->getBoundingClientRect(body->firstElementChild());
    // The child sits 10px into the document, so 310px of scrolling puts its top at 10 - 310 = -300
    // in viewport coordinates.
    EXPECT_DOUBLE_EQ(r.top(), 10 - 310);
    l.view->scrollTo(0, -5);
    // A negative scroll is clamped to 0.
    EXPECT_EQ(l.view->scrollTop(body), 0);
    // the margin-bottom the pagination writes changes the height at once
    body->style()->setProperty(QStringLiteral("margin-bottom"), QStringLiteral("50px"));
    // 10 + 100 + 50 = 160, read straight after the style write with no explicit layout call.
    EXPECT_EQ(l.view->scrollHeight(body), 160);
}

TEST(LayoutGeometry, OverflowBoxScrollsItsContent)
{
    LaidOut l(QStringLiteral("<body style='margin:0'><div id=box style='overflow:hidden;height:50px'>"
                             "<div id=c style='height:200px'></div></div></body>"));
    Element *box = l.byId("box");
    // scrollHeight reports the content's full 200px, not the clipped 50.
    EXPECT_EQ(l.view->scrollHeight(box), 200);
    l.view->setScrollTop(box, 80);
    EXPECT_EQ(l.view->scrollTop(box), 80);
    // With margins at 0 the content starts at 0, so 80px of scrolling moves its top to -80.
    EXPECT_DOUBLE_EQ(l.view->getBoundingClientRect(l.byId("c")).top(), -80);
    l.view->setScrollTop(box, 1000);
    // Clamped to 200 - 50 = 150, the most the content can move within the 50px box.
    EXPECT_EQ(l.view->scrollTop(box), 150);
}

TEST(LayoutGeometry, ElementAtPointFollowsStackingOrder)
{
    LaidOut l(QStringLiteral(
        "<body style='margin:0'><p style='margin:0'>plain <b id=b>bold</b></p>"
        "<div id=rel style='position:relative;height:60px'>"
        "<span id=under style='position:absolute;z-index:-1;left:0;top:0;width:100%;height:100%'></span>"
        "<div id=over style='position:absolute;left:0;top:0;width:50px;height:50px'></div>text</div></body>"));
    const QRectF b = l.box("b");
    // A point in the bold run hits the b element, not the p that holds it.
    EXPECT_EQ(l.view->elementFromPoint(b.center()), l.byId("b"));
    const QRectF rel = l.box("rel");
    // 10,10 into rel falls inside over's 50×50 square, which is drawn above the text and the
    // negative layer.
    EXPECT_EQ(l.view->elementFromPoint(rel.topLeft() + QPointF(10, 10)), l.byId("over"));
    // the -1 layer is under the parent's own content but still hit where nothing covers it
    EXPECT_EQ(l.view->elementFromPoint(rel.topLeft() + QPointF(300, 40)), l.byId("under"));
    // y 250 lies below all content, which ends with rel's 60px block, so the hit falls to body.
    EXPECT_EQ(l.view->elementFromPoint(QPointF(10, 250))->tagName(), QStringLiteral("BODY"));
}

TEST(LayoutGeometry, ChangesLayOutLikeAFreshDocument)
{
    // The page holds each kind of box that the changes touch: a generated marker taken from the
    // bval attribute, a table, a float with text beside it, and relative and absolute boxes.
    const QString html = QStringLiteral(
        "<head><style>.m:before{content:attr(bval);margin-right:6pt}</style></head>"
        "<body><p id=p1>first paragraph with some words</p><div id=d><p id=p2>second</p>"
        "<table><tr><td id=td>cell</td><td>other</td></tr></table></div><p id=p3>third</p>"
        "<div id=fl style='float:left;width:60px;height:90px'></div><p id=p4>beside the float</p>"
        "<div id=rel style='position:relative'><p class=m bval=1. id=item>item</p>"
        "<div id=abs style='position:absolute;left:5px;top:5px;width:30px'>abs</div></div></body>");
    struct Change
    {
        const char *name;
        std::function<void(LaidOut &)> apply;
    };
    // Each change edits a document that has already been laid out, so what is checked is relayout
    // after the change, not a first layout.
    const Change changes[] = {
        {"text typed", [](LaidOut &l) {
             Text *t = l.byId("p2")->firstChild()->asText();
             t->setData(t->data() + QStringLiteral(" grows long enough to need a second line of text here"));
         }},
        {"paragraph inserted", [](LaidOut &l) {
             l.byId("d")->insertAdjacentHTML(u"afterBegin", QStringLiteral("<p>new one</p>"));
         }},
        {"style changed", [](LaidOut &l) {
             l.byId("p1")->setAttribute(QStringLiteral("style"), QStringLiteral("margin:40px;font-size:30px"));
         }},
        {"element removed", [](LaidOut &l) { l.byId("p3")->removeNode(true); }},
        {"cell content replaced", [](LaidOut &l) {
             l.byId("td")->setInnerHTML(QStringLiteral("<b>much longer cell content</b><br>and more"));
         }},
        {"body margin written", [](LaidOut &l) {
             l.doc->body()->setAttribute(QStringLiteral("style"), QStringLiteral("margin-bottom:700px"));
         }},
        {"relative box moved", [](LaidOut &l) {
             l.byId("rel")->setAttribute(QStringLiteral("style"), QStringLiteral("position:relative;top:12px;left:3px"));
         }},
        {"absolute box moved", [](LaidOut &l) {
             l.byId("abs")->setAttribute(QStringLiteral("style"), QStringLiteral("position:absolute;left:50px;top:9px;width:80px"));
         }},
        {"marker renumbered", [](LaidOut &l) { l.byId("item")->setAttribute(QStringLiteral("bval"), QStringLiteral("12.")); }},
        {"typed beside a float", [](LaidOut &l) {
             Text *t = l.byId("p4")->firstChild()->asText();
             t->setData(t->data() + QStringLiteral(" and many more words so that the lines wrap around it"));
         }},
        {"float resized", [](LaidOut &l) {
             l.byId("fl")->setAttribute(QStringLiteral("style"), QStringLiteral("float:left;width:120px;height:30px"));
         }},
        {"sheet added", [](LaidOut &l) {
             l.doc->body()->insertAdjacentHTML(u"afterBegin", QStringLiteral("<style>p{margin:0}</style>"));
         }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        LaidOut l(html);
        (void)l.dump();  // laid out before the change
        c.apply(l);
        // The edited DOM is serialised and laid out from scratch as the reference; the dumps must
        // match exactly.
        LaidOut fresh(l.doc->toHtml());
        EXPECT_EQ(l.dump().toStdString(), fresh.dump().toStdString());
    }
}

TEST(LayoutGeometry, AnInlineBlockMarkerKeepsItsMinimumWidthSoItemsLineUp)
{
    // List items with a hanging marker in a box at least 22pt wide: the
    // item's text starts 30pt + the 6pt gap in, whatever the marker, unless
    // the marker itself is wider.
    const QString sheet = QStringLiteral(
        "<style>div>p{margin:0 0 4pt 30pt;text-indent:-22pt;font:16px 'DejaVu Sans'}"
        "div[dir=rtl]>p{margin:0 30pt 4pt 0}"
        "p[bval]:before{content:attr(bval);display:inline-block;min-width:22pt}"
        "div[dir=ltr]>p:before{margin-right:6pt} div[dir=rtl]>p:before{margin-left:6pt}</style>");
    // Markers of different widths, including a non-Latin letter and an empty one, all fit within
    // the 22pt minimum.
    const char16_t *const markers[] = {u"1.", u"10.", u"\u2022", u"iii.", u"\u0780.", u""};
    // 36pt is the 30pt margin plus the 6pt gap; in CSS pixels that is 36 × 96 / 72 = 48px.
    const qreal start = 36 * 96 / 72.0;
    for (const char *dir : {"ltr", "rtl"}) {
        SCOPED_TRACE(dir);
        const bool rtl = QLatin1String(dir) == QLatin1String("rtl");
        QString items;
        for (int i = 0; i < int(std::size(markers)); ++i)
            items += QStringLiteral("<p id=i%1 bval=\"%2\">item text</p>").arg(i).arg(QString::fromUtf16(markers[i]));
        // A marker this long is wider than 22pt, so it pushes its text past the common start.
        items += QStringLiteral("<p id=wide bval=\"1000000.\">item text</p>");
        LaidOut l(QStringLiteral("<head>%1</head><body style='margin:0'><div dir=%2>%3</div></body>")
                      .arg(sheet, QLatin1String(dir), items));
        // Where the item's own text begins, from the paragraph's start side.
        auto textStart = [&](const char *id) {
            Node *t = l.byId(id)->lastChild();
            const auto rects = l.view->getClientRects(t, 0, t, int(t->asText()->data().size()));
            // In rtl the start side is the right, so the distance is measured from the 400px
            // viewport's right edge to the text's right; -1 stands for no rectangles.
            return rects.isEmpty() ? -1.0 : rtl ? 400 - rects.first().right() : rects.first().left();
        };
        for (int i = 0; i < int(std::size(markers)); ++i) {
            const QByteArray id = "i" + QByteArray::number(i);
            // The 0.75px tolerance allows for sub-pixel placement of the first glyph.
            EXPECT_NEAR(textStart(id.constData()), start, 0.75) << id.constData();
        }
        EXPECT_GT(textStart("wide"), start + 10);

        // A marker renumbered wider and back lays out as a fresh document.
        l.byId("i0")->setAttribute(QStringLiteral("bval"), QStringLiteral("1000000."));
        // Renumbering in place must widen the marker and move the text; renumbering back must then
        // restore the common start, so the wider width must not be kept.
        EXPECT_GT(textStart("i0"), start + 10);
        l.byId("i0")->setAttribute(QStringLiteral("bval"), QStringLiteral("2."));
        EXPECT_NEAR(textStart("i0"), start, 0.75);
        LaidOut fresh(l.doc->toHtml());
        EXPECT_EQ(l.dump().toStdString(), fresh.dump().toStdString());
    }
}

TEST(LayoutGeometry, EmptyDocumentHasNoLineRects)
{
    LaidOut l(QStringLiteral("<body></body>"));
    EXPECT_TRUE(l.view->getContentClientRects(l.doc->body()).isEmpty());
    // With no content, scrollHeight is just the body's default 8px margins above and below.
    EXPECT_EQ(l.view->scrollHeight(l.doc->body()), 16);
}

TEST(LayoutGeometry, CaretFollowsTheTextDirection)
{
    LaidOut l(QString::fromUtf8("<body><p id=en>abc</p><p id=dv dir=rtl>\xde\x8b\xde\xa8\xde\x88\xde\xac</p></body>"));
    Node *en = l.byId("en")->firstChild();
    Node *dv = l.byId("dv")->firstChild();
    qreal last = -1;
    for (int i = 0; i <= 3; ++i) {
        // The caret at each offset from 0 to 3 of abc must be taller than 10px and lie strictly to
        // the right of the one before.
        const QRectF c = l.view->caretRect(en, i);
        EXPECT_GT(c.height(), 10);
        EXPECT_GT(c.left(), last);
        last = c.left();
    }
    // In the rtl paragraph the caret at offset 0 lies to the right of the caret at the end of the
    // text.
    EXPECT_GT(l.view->caretRect(dv, 0).left(), l.view->caretRect(dv, 4).left());
    // An offset past the end of abc gives a null rectangle.
    EXPECT_TRUE(l.view->caretRect(en, 9).isNull());
}

TEST(LayoutGeometry, PointOverTextFindsItsCharacter)
{
    LaidOut l(QStringLiteral("<body style='margin:0'><p style='margin:0'>first</p><p id=p style='margin:0'>abc <b>def</b></p></body>"));
    Node *abc = l.byId("p")->firstChild();
    Node *def = l.byId("p")->lastChild()->firstChild();
    // The line of abc supplies the left edge and vertical middle used for the points below.
    const QRectF line = l.view->getClientRects(abc, 0, abc, 4).value(0);
    mirevo::engine::layout::NodeRef node = nullptr;
    int offset = -1;
    // A point 1px inside the line's left edge resolves to offset 0 of the first text node.
    ASSERT_TRUE(l.view->layout().hitText(QPointF(line.left() + 1, line.center().y()), node, offset));
    EXPECT_EQ(node, abc);
    EXPECT_EQ(offset, 0);
    const QRectF d = l.view->getClientRects(def, 2, def, 3).value(0);
    // 1px inside the right edge of f, the third letter of def, is nearer that letter's trailing
    // edge, so the offset is 3.
    ASSERT_TRUE(l.view->layout().hitText(QPointF(d.right() - 1, d.center().y()), node, offset));
    EXPECT_EQ(node, def);
    EXPECT_EQ(offset, 3);
    // far right of the line: its end
    ASSERT_TRUE(l.view->layout().hitText(QPointF(390, line.center().y()), node, offset));
    EXPECT_EQ(node, def);
    EXPECT_EQ(offset, 3);
}

TEST(LayoutGeometry, PointOverRelativelyMovedTextFindsTheCharacterDrawnThere)
{
    struct Case
    {
        const char *name;
        const char *html;
        int step;  // characters in one drawn letter (a Thaana letter carries its vowel)
    };
    const Case cases[] = {
        {"ltr", "<p id=p>Click the <span id=s style='position:relative;left:40px;top:10px'>word</span> here</p>", 1},
        {"rtl",
         "<p id=p dir=rtl>\xde\x8b\xde\xa8 <span id=s style='position:relative;left:40px;top:10px'>"
         "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8</span> \xde\x8b\xde\xa8</p>",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LaidOut l(QStringLiteral("<body style='margin:0'>%1</body>").arg(QString::fromUtf8(c.html)));
        layout::DocumentLayout &layout = l.view->layout();
        Element *span = l.byId("s");
        Node *word = span->firstChild();
        const int length = int(static_cast<Text *>(word)->data().size());
        // The loop walks letter by letter; step keeps a letter and its mark together in the rtl
        // case.
        for (int i = 0; i < length; i += c.step) {
            SCOPED_TRACE(i);
            // the caret is drawn with the moved text
            const QRectF from = layout.caretRect(word, i), to = layout.caretRect(word, i + c.step);
            const qreal y = from.center().y();
            struct Point
            {
                qreal at;  // share of the letter's width from its leading edge
                int offset;
            };
            // A quarter of the way into the letter resolves to its leading offset, and three
            // quarters to its trailing offset.
            for (const Point &pt : {Point{0.25, i}, Point{0.75, i + c.step}}) {
                const QPointF p(from.left() + (to.left() - from.left()) * pt.at, y);
                layout::NodeRef node = nullptr;
                int offset = -1;
                ASSERT_TRUE(layout.hitText(p, node, offset));
                EXPECT_EQ(node, word);
                EXPECT_EQ(offset, pt.offset);
                // The moved span, not the paragraph, owns the point where its text is drawn.
                EXPECT_EQ(layout.elementAt(p), span);
            }
        }
        // where the word stood before it was moved nothing of it is drawn
        const QRectF unmoved = layout.caretRect(word, 0).translated(-40, -10);
        // The point is nudged 2px toward where the first letter would have been drawn: right of
        // the leading edge in ltr, left of it in rtl.
        const QPointF x = unmoved.topLeft() + QPointF(c.step == 1 ? 2 : -2, 2);
        EXPECT_EQ(layout.elementAt(x), l.byId("p"));
    }
}

TEST(LayoutGeometry, AbsoluteBoxWithoutOffsetsStaysWhereTheFlowPutsIt)
{
    struct Case
    {
        const char *dir;
        qreal left;
    };
    // With no left or top, the absolute box keeps its position in the flow: at the start side of
    // the 200px container, which is 0 in ltr and 200 - 50 = 150 in rtl.
    for (const Case &c : {Case{"ltr", 0}, Case{"rtl", 150}}) {
        SCOPED_TRACE(c.dir);
        LaidOut l(QStringLiteral("<body style='margin:0'><p style='margin:0'>above</p>"
                                 "<div dir=%1 style='position:relative;width:200px'><div id=a style='position:absolute;width:50px;height:5px'></div>"
                                 "<p style='margin:0'>text</p></div></body>")
                      .arg(QLatin1String(c.dir)));
        const QRectF a = l.box("a");
        EXPECT_DOUBLE_EQ(a.left(), c.left);
        // Its top is the bottom of the first line, the text "above", because the container follows
        // that paragraph.
        EXPECT_DOUBLE_EQ(a.top(), l.view->getContentClientRects(l.doc->body()).value(0).bottom());
    }
}

TEST(LayoutGeometry, ScrollIntoViewAndPositionFromPoint)
{
    LaidOut l(QStringLiteral("<body style='margin:0'><div style='height:1000px'></div><p id=p style='margin:0'>target text</p>"
                             "<div style='height:1000px'></div></body>"),
              400, 300);
    Element *p = l.byId("p");
    // With the default alignment the element's top meets the viewport's top, past the 1000px
    // spacer.
    l.view->scrollIntoView(p);
    EXPECT_EQ(l.view->scrollTop(l.doc->body()), 1000);
    EXPECT_DOUBLE_EQ(l.view->getBoundingClientRect(p).top(), 0);
    // false aligns the element's bottom with the bottom of the 300px viewport.
    l.view->scrollIntoView(p, false);
    EXPECT_NEAR(l.view->getBoundingClientRect(p).bottom(), 300, 1);  // whole pixels of scrolling
    const QRectF line = l.view->getBoundingClientRect(p);
    Node *node = nullptr;
    int offset = -1;
    // The y comes from getBoundingClientRect, so the point is in viewport coordinates; x 1 is at
    // the line's start.
    ASSERT_TRUE(l.view->textPositionFromPoint(QPointF(1, line.center().y()), node, offset));
    EXPECT_EQ(node, p->firstChild());
    EXPECT_EQ(offset, 0);
}

// A range inside one block is measured from that block's own node order
// when the document's has not been made: it gives what the whole order
// gives, for ends in text, between nodes and around pictures and breaks.
TEST(LayoutGeometry, RangeInOneBlockMeasuresAsWithTheWholeDocumentsOrder)
{
    // The children of p in order are 0 "one ", 1 b, 2 " four", 3 br, 4 "five ", 5 img, 6 " six ",
    // 7 the inline-block span and 8 " seven"; the cases index into this list.
    const QString html = QStringLiteral(
        "<body style='margin:0'><p>before</p>"
        "<p id=p style='width:160px'>one <b id=b>two <i>three</i></b> four<br>five "
        "<img id=img width=20 height=10> six <span style='display:inline-block'>in <u id=u>box</u></span> seven</p>"
        "<p>after</p></body>");
    struct Case {
        const char *what;
        std::function<std::tuple<Node *, int, Node *, int>(LaidOut &)> ends;
    };
    // Walks siblings from the first child of id; the index counts every node, elements included.
    const auto text = [](LaidOut &l, const char *id, int child) {
        Node *n = l.byId(id)->firstChild();
        for (int i = 0; i < child; ++i)
            n = n->nextSibling();
        return n;
    };
    const Case cases[] = {
        {"a word", [&](LaidOut &l) { Node *t = text(l, "p", 0); return std::tuple{t, 0, t, 3}; }},
        {"into a bold run", [&](LaidOut &l) { return std::tuple{text(l, "p", 0), 2, text(l, "b", 0), 2}; }},
        {"over a break and a picture", [&](LaidOut &l) { return std::tuple{text(l, "p", 2), 1, text(l, "p", 6), 3}; }},
        {"between the children of the paragraph",
         [&](LaidOut &l) { Element *p = l.byId("p"); return std::tuple<Node *, int, Node *, int>{p, 1, p, 6}; }},
        {"the whole paragraph",
         [&](LaidOut &l) { Element *p = l.byId("p"); return std::tuple<Node *, int, Node *, int>{p, 0, p, p->childNodeCount()}; }},
        {"inside an inline block", [&](LaidOut &l) { return std::tuple{text(l, "u", 0), 1, text(l, "u", 0), 3}; }},
        {"backwards", [&](LaidOut &l) { Node *t = text(l, "p", 0); return std::tuple{t, 3, t, 1}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate layouts of the same HTML keep the numbering done on whole away from local.
        LaidOut local(html), whole(html);
        (void)whole.view->layout().positionKey(whole.doc->body(), 0); // numbers every node
        const auto [s1, o1, e1, f1] = c.ends(local);
        const auto [s2, o2, e2, f2] = c.ends(whole);
        // Each side takes its ends from its own nodes, and the rectangles must match exactly.
        const QList<QRectF> rects = local.view->getClientRects(s1, o1, e1, f1);
        EXPECT_EQ(rects, whole.view->getClientRects(s2, o2, e2, f2));
        // A backwards range can give no rectangles, so only the forward cases must be non-empty.
        if (QLatin1String(c.what) != QLatin1String("backwards")) {
            EXPECT_FALSE(rects.isEmpty());
        }
    }
}

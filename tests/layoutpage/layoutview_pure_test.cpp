// Page geometry, page-number fields and tables of contents on plain engine
// documents (no frame).
#include "layoutpage/PageFields.h"
#include "layoutpage/PageGeometry.h"
#include "layoutpage/Paginator.h"
#include "layoutpage/TableOfContents.h"

#include "docframe/docdb/BlankTemplates.h"

#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"

#include <gtest/gtest.h>

using namespace mirevo;
using engine::Document;
using engine::Element;

// Ties go to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, and the same mirrored below zero),
// values off a tie round to the nearest integer, and a value far past the int range comes back as
// 2147483647 instead of wrapping.
TEST(LayoutViewGeometry, RoundsHalvesToEven)
{
    const struct {
        double x;
        int r;
    } rows[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}, {1e300, 2147483647}};
    for (const auto &r : rows)
        EXPECT_EQ(RoundHalfEven(r.x), r.r) << r.x;
}

TEST(LayoutViewGeometry, PageOnTheDeskAtTwoWidths)
{
    const LayoutPage a4 = DefaultLayoutPage(); // 794 x 1123, margins 96
    LayoutPage odd = a4;                       // at 50 %, halves round to even
    odd.TopPx = 97;     // 48.5 -> 48
    odd.BottomPx = 95;  // 47.5 -> 48
    odd.LeftPx = 99;    // 49.5 -> 50
    odd.RightPx = 101;  // 50.5 -> 50
    odd.PageWidthPx = 801; // content 601 -> 300.5 -> 300
    odd.PageHeightPx = 1125; // 562.5 -> 562; content 933 -> 466.5 -> 466
    // Each row gives the rectangles BuildPageGeometry must produce. For A4 at zoom 1 the content
    // is 794 - 2 * 96 = 602 by 1123 - 2 * 96 = 931, the footer strip starts at 1123 - 96 = 1027
    // and the right strip at 96 + 602 = 698. On a 1000 px desk the page is centred at (1000 - 794)
    // / 2 = 103. When the desk is no wider than the page, the page stays at 50 instead. poutl is
    // layoutp grown by one pixel on every side.
    const struct {
        const char *name;
        LayoutPage page;
        double zoom;
        int desk;
        QRect lay_le, renderview, headp, footp, leftp, rightp, layoutp, poutl;
        QSize layoutref;
    } rows[] = {
        {"A4, wide desk", a4, 1, 1000, {0, 0, 602, 931}, {96, 96, 602, 931}, {96, 0, 602, 96}, {96, 1027, 602, 96},
         {0, 0, 96, 1123}, {698, 0, 96, 1123}, {103, 50, 794, 1123}, {102, 49, 796, 1125}, {983, 1244}},
        {"A4, narrow desk", a4, 1, 700, {0, 0, 602, 931}, {96, 96, 602, 931}, {96, 0, 602, 96}, {96, 1027, 602, 96},
         {0, 0, 96, 1123}, {698, 0, 96, 1123}, {50, 50, 794, 1123}, {49, 49, 796, 1125}, {877, 1244}},
        {"A4, desk exactly as wide", a4, 1, 794, {0, 0, 602, 931}, {96, 96, 602, 931}, {96, 0, 602, 96},
         {96, 1027, 602, 96}, {0, 0, 96, 1123}, {698, 0, 96, 1123}, {50, 50, 794, 1123}, {49, 49, 796, 1125},
         {877, 1244}},
        {"odd sizes at half", odd, 0.5, 1000, {0, 0, 300, 466}, {50, 48, 300, 466}, {50, 0, 300, 48},
         {50, 514, 300, 48}, {0, 0, 50, 562}, {350, 0, 50, 562}, {300, 50, 400, 562}, {299, 49, 402, 564},
         {983, 683}},
    };
    for (const auto &r : rows) {
        // SCOPED_TRACE attaches the row's name to every failure inside the loop.
        SCOPED_TRACE(r.name);
        const PageGeometry g = BuildPageGeometry(r.page, r.zoom, r.desk);
        EXPECT_EQ(g.lay_le, r.lay_le);
        EXPECT_EQ(g.renderview, r.renderview);
        EXPECT_EQ(g.headp, r.headp);
        EXPECT_EQ(g.footp, r.footp);
        EXPECT_EQ(g.leftp, r.leftp);
        EXPECT_EQ(g.rightp, r.rightp);
        EXPECT_EQ(g.layoutp, r.layoutp);
        EXPECT_EQ(g.poutl, r.poutl);
        EXPECT_EQ(g.layoutref, r.layoutref);
    }
}

TEST(LayoutViewGeometry, ResizeMovesThePageAndKeepsTheDeskHeight)
{
    // The page starts on a 1000 px desk, and only the desk width changes afterwards.
    PageGeometry g = BuildPageGeometry(DefaultLayoutPage(), 1, 1000);
    // At 1200 px the page moves to (1200 - 794) / 2 = 203, and its outline follows one pixel
    // outside it. The desk width becomes 794 + 2 * 203 - 17 = 1183, and the height is still 1123 +
    // 121.
    PlacePageOnDesk(g, 1200, true);
    EXPECT_EQ(g.layoutp.topLeft(), QPoint(203, 50));
    EXPECT_EQ(g.poutl.topLeft(), QPoint(202, 49));
    EXPECT_EQ(g.layoutref, QSize(794 + 406 - 17, 1244));
    EXPECT_EQ(g.renderview, QRect(96, 96, 602, 931)); // inside the page: unchanged
}

// ---- page-number fields ----

TEST(LayoutViewFields, FillsFieldsByIdAndNameDownTheFirstChildren)
{
    // The spans cover five cases: a field found by id, a field whose placeholder sits under nested
    // first children (b, then i), a field found by name, a field whose first child is an image,
    // and an empty field.
    auto doc = Document::fromHtml(QStringLiteral(
        "<body><p>Page <span id=qwpno>[pageno]</span> of <span id=qwtotpages>[totpages]</span></p>"
        "<p><span id=qwpno><b><i>[pageno]</i> tail</b></span></p>"
        "<p><span name=qwpno>[pageno]</span></p>"
        "<p><span id=qwpno><img src=x>[pageno]</span></p>"
        "<p><span id=qwtotpages></span></p></body>"));
    FillPageFields(doc.get(), QStringLiteral("3"), QStringLiteral("12"));
    // Nested first children are followed down to the text, which is replaced while " tail" stays.
    // A span that starts with an img keeps its placeholder, and an empty span stays empty.
    EXPECT_EQ(doc->body()->innerHTML(),
              QStringLiteral("<p>Page <span id=\"qwpno\">3</span> of <span id=\"qwtotpages\">12</span></p>"
                             "<p><span id=\"qwpno\"><b><i>3</i> tail</b></span></p>"
                             "<p><span name=\"qwpno\">3</span></p>"
                             "<p><span id=\"qwpno\"><img src=\"x\">[pageno]</span></p>"
                             "<p><span id=\"qwtotpages\"></span></p>"));
    // back to the placeholders, as the compose document keeps them
    FillPageFields(doc.get(), PageNumberPlaceholder, PageCountPlaceholder);
    // Writing the placeholder constants back restores the "[pageno]" and "[totpages]" text.
    EXPECT_EQ(doc->body()->firstElementChild()->innerText(), QStringLiteral("Page [pageno] of [totpages]"));
}

TEST(LayoutViewFields, UnchangedTextIsNotWrittenAgain)
{
    auto doc = Document::fromHtml(QStringLiteral("<body><span id=qwpno>2</span></body>"));
    // The observer counts every mutation the document reports, so the count shows whether
    // FillPageFields wrote anything.
    struct Count : engine::MutationObserver {
        int n = 0;
        void documentMutated(const engine::MutationRecord &) override { ++n; }
    } count;
    doc->addObserver(&count);
    // The span already reads "2" and there is no total-pages field, so nothing may change.
    FillPageFields(doc.get(), QStringLiteral("2"), QStringLiteral("9"));
    EXPECT_EQ(count.n, 0);
    FillPageFields(doc.get(), QStringLiteral("3"), QStringLiteral("9"));
    // A different number is exactly one mutation.
    EXPECT_EQ(count.n, 1);
    // The observer is a local, so it is removed before it goes out of scope.
    doc->removeObserver(&count);
}

// ---- tables of contents ----

namespace {

// The compose root holds h1 to h5, an escaped entity in the first heading and an h3 nested inside
// a div. The expected entries show that only h1 to h4 directly under the root are listed, so the
// nested h3 and the h5 are left out.
const char *const kCompose =
    "<div id=qwd_comtmplt><h1>A &lt; B &amp; C</h1><p>text</p><h2>Second</h2><div><h3>nested</h3></div>"
    "<h3>Third</h3><h4>Fourth</h4><h5>fifth</h5></div>";

} // namespace

TEST(LayoutViewContents, BuildsEntriesAsNodesAndClears)
{
    auto compose = Document::fromHtml(QString::fromLatin1(kCompose));
    // Both toc="true" and a bare toc attribute mark a table, and their old text is replaced. A div
    // without toc is left alone.
    auto layout = Document::fromHtml(
        QStringLiteral("<body><div toc=true id=listcover>old</div><p>x</p><div toc>y</div><div>keep</div></body>"));
    BuildTableOfContents(compose->getElementById(u"qwd_comtmplt"), layout.get());
    // %1 is the hanging indent and %2 the heading's HTML. The indent steps by 15pt from -30pt for
    // h1 up to 15pt for h4.
    const QString entry = QStringLiteral("<p style=\"text-indent:%1\" listitem=\"1\" bval=\"\"><span id=\"txt\">%2</span> "
                                         "<span id=\"num\">#</span><br></p>");
    const QString built = entry.arg(QStringLiteral("-30pt"), QStringLiteral("A &lt; B &amp; C"))
                          + entry.arg(QStringLiteral("-15pt"), QStringLiteral("Second"))
                          + entry.arg(QStringLiteral("0pt"), QStringLiteral("Third"))
                          + entry.arg(QStringLiteral("15pt"), QStringLiteral("Fourth"));
    const engine::ElementList divs = layout->getElementsByTagName(u"div");
    // Building adds no div of its own: there are still the two tables and "keep".
    ASSERT_EQ(divs.size(), 3);
    EXPECT_EQ(divs[0]->innerHTML(), built);
    EXPECT_EQ(divs[1]->innerHTML(), built);
    EXPECT_EQ(divs[2]->innerHTML(), QStringLiteral("keep"));
    // The heading stays escaped in the entry's HTML and decodes to plain text in innerText.
    EXPECT_EQ(divs[0]->getElementsByTagName(u"span").at(0)->innerText(), QStringLiteral("A < B & C"));

    ClearTableOfContents(layout.get());
    // Clearing empties each table but keeps its attributes and every other element.
    EXPECT_EQ(layout->body()->innerHTML(),
              QStringLiteral("<div toc=\"true\" id=\"listcover\"></div><p>x</p><div toc=\"\"></div><div>keep</div>"));
}

TEST(LayoutViewContents, NumbersHeadingsWithTheirPagesAcrossTwoTables)
{
    // 20-px lines, pages of 150 px: tops 0, 140, 280. The headings stand at
    // 40, 140 (a page's top), 240 and 340.
    auto layout = Document::fromHtml(QStringLiteral(
        "<style>* { margin: 0; font: 16px/20px DejaVu Sans }</style><body>"
        "<div toc><p><span id=txt>a</span> <span id=num>#</span></p><p><span id=num>#</span></p></div>"
        "<h1>one</h1><p>1<br>2<br>3<br>4</p><h2>two</h2><p>1<br>2<br>3<br>4</p><h1>three</h1>"
        "<p>1<br>2<br>3<br>4</p><h2>four</h2>"
        "<div toc><p><span id=num>#</span></p><p><span id=num>#</span></p><p><span id=num>#</span></p></div>"
        "</body>"));
    // The document is rendered at 400 px wide with a 150 px viewport, the same height as the
    // pages.
    engine::RenderedDocument r(layout.get(), QSizeF(400, 150));
    // A page ends at a line boundary: seven 20 px lines fill 140 px, and an eighth would cross
    // 150. That is why the second page starts at 140 and not at 150.
    const Pagination p = Paginator::Paginate(Paginator::SpansOf(r.getContentClientRects(layout->body())), 150);
    ASSERT_EQ(p.pages.size(), 3);
    EXPECT_EQ(p.pages.at(1).PageTop, 140);
    // A heading exactly at a page's top belongs to that page, which is why "two" gets page 2.
    EXPECT_EQ(HeadingTop(r, layout->getElementsByTagName(u"h2").at(0)), 140);
    // The tops are, in order, 40 (page 1), 140 (page 2), 240 (page 2) and 340 (page 3). The num
    // spans are filled in document order across both tables.
    NumberTableOfContents(layout->body(), p.pages, [&r](Element *h) { return HeadingTop(r, h); });
    QStringList nums;
    for (Element *s : layout->getElementsByTagName(u"span"))
        if (s->id() == QLatin1String("num"))
            nums << s->innerText();
    // the second table goes on where the first stopped; one span is left over
    EXPECT_EQ(nums, (QStringList{"1", "2", "2", "3", "#"}));
}

TEST(LayoutViewContents, EntriesHangFromTheStartEdgeInsideTheirTableInBothDirections)
{
    // Under the default layout rules each level's hanging indent is taken
    // back from the table's start edge: on the right in a right-to-left
    // table. No line, page number included, leaves the table.
    auto compose = Document::fromHtml(QString::fromUtf8(
        "<div id=qwd_comtmplt><h1>Chapter one</h1><h2>Section</h2><h3>Sub section</h3><h4>Fourth level</h4>"
        "<h1>\xde\x80\xde\xa6\xde\x83\xde\xaa \xde\x80\xde\xa6\xde\x83\xde\xaa one two three four five six seven eight "
        "nine ten eleven twelve thirteen fourteen</h1></div>"));
    for (const char *dir : {"ltr", "rtl"}) {
        SCOPED_TRACE(dir);
        const bool rtl = QLatin1String(dir) == QLatin1String("rtl");
        // The layout rules and the direction are set both on the body and on the table itself.
        auto layout = Document::fromHtml(QStringLiteral("<head><style>%1</style></head><body style=\"margin:0\" dir=%2>"
                                                        "<div dir=%2 toc=true id=listcover></div></body>")
                                             .arg(DefaultLayoutRules(), QLatin1String(dir)));
        BuildTableOfContents(compose->getElementById(u"qwd_comtmplt"), layout.get());
        engine::RenderedDocument r(layout.get(), QSizeF(400, 300));
        const QRectF table = r.getBoundingClientRect(layout->getElementById(u"listcover"));
        // With margin 0 on the body, the table spans the whole 400 px viewport, so both edges are
        // known.
        ASSERT_EQ(table.width(), 400);
        const engine::ElementList entries = layout->getElementsByTagName(u"p");
        ASSERT_EQ(entries.size(), 5);
        QList<qreal> starts; // of each entry's first line, from the start edge
        for (Element *p : entries) {
            SCOPED_TRACE(p->getAttribute(u"style").toStdString());
            const QList<QRectF> lines = r.getContentClientRects(p);
            ASSERT_FALSE(lines.isEmpty());
            // The start offset is measured from the right edge in RTL and from the left edge in
            // LTR, so both directions can be compared the same way.
            starts << (rtl ? table.right() - lines.first().right() : lines.first().left() - table.left());
            for (const QRectF &line : lines) {
                // The half-pixel slack absorbs sub-pixel layout positions.
                EXPECT_GE(line.left(), table.left() - 0.5);
                EXPECT_LE(line.right(), table.right() + 0.5);
            }
        }
        // Each level starts 15pt further in than the one above; H1 is back
        // at the edge but for the marker's gap. (Left to right, the marker's
        // tab takes up the first levels' indents.)
        if (rtl) {
            // At 96 px per inch, 15pt is 15 * 96 / 72 = 20 px. starts[0] is the H1's 12 px marker
            // gap, and starts[4] is the second H1, a long wrapping heading.
            EXPECT_NEAR(starts[0], 12, 0.5);
            EXPECT_NEAR(starts[4], starts[0], 0.5);
            for (int i = 1; i < 4; ++i)
                EXPECT_NEAR(starts[i] - starts[i - 1], 20, 0.5) << i;
        } else {
            // Only the step from level 3 to level 4 is checked in LTR.
            EXPECT_NEAR(starts[3] - starts[2], 20, 0.5);
        }
    }
}

TEST(LayoutViewLists, EachNestedLevelStandsOneIndentFurtherInInBothDirections)
{
    // Items of a nested cover start further from the start edge than their
    // parent's items, by the same step at every level; a second top-level
    // item is back at the first one's place.
    for (const char *dir : {"ltr", "rtl"}) {
        SCOPED_TRACE(dir);
        const bool rtl = QLatin1String(dir) == QLatin1String("rtl");
        // Items a, b and c sit in covers of levels 1, 2 and 3, one inside the other. Item d
        // follows the nested covers inside the level 1 cover.
        auto layout = Document::fromHtml(
            QStringLiteral("<head><style>%1</style></head><body style=\"margin:0\" dir=%2>"
                           "<div id=listcover dir=%2 olist=1 lvl=1 ltype=1 lstart=1 lseperator=.>"
                           "<p id=a dir=%2 listitem=1 bval=1.>one</p>"
                           "<div id=listcover dir=%2 olist=1 lvl=2 ltype=2 lstart=1 lseperator=.>"
                           "<p id=b dir=%2 listitem=1 bval=a.>two</p>"
                           "<div id=listcover dir=%2 olist=1 lvl=3 ltype=7 lstart=1 lseperator=.>"
                           "<p id=c dir=%2 listitem=1 bval=i.>three</p></div></div>"
                           "<p id=d dir=%2 listitem=1 bval=2.>four</p></div></body>")
                .arg(DefaultLayoutRules(), QLatin1String(dir)));
        engine::RenderedDocument r(layout.get(), QSizeF(400, 300));
        auto start = [&](const char16_t *id) {
            const QRectF box = r.getBoundingClientRect(layout->getElementById(id));
            // 400 is the viewport width, and the body has no margin, so this is the distance from
            // the start edge.
            return rtl ? 400 - box.right() : box.left();
        };
        // The first nesting step must be more than 20 px.
        EXPECT_GT(start(u"b") - start(u"a"), 20);
        EXPECT_NEAR(start(u"c") - start(u"b"), start(u"b") - start(u"a"), 0.5);
        EXPECT_NEAR(start(u"d"), start(u"a"), 0.5);
    }
}

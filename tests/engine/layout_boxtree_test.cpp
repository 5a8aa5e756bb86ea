#include "LayoutTestSupport.h"

#include "engine/css/StyleResolver.h"
#include "engine/layout/BlockFormattingContext.h"
#include "engine/layout/ParagraphWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// Box-tree pictures of small documents at 400 px: each line is a box (tag,
// document position, size) or a line box with its text.
struct DumpCase
{
    const char *name;
    const char *html;
    const char *expected;
};

const DumpCase kCases[] = {
    // words wrap at the width; lines stack by their height
    {"ltr_wrap",
     R"(<body style='margin:0'><p style='margin:0;width:100px'>one two three four five six seven eight nine</p></body>)",
     R"(HTML 0,0 400x110
  BODY 0,0 400x110
    P 0,0 100x110
      line 0,0 61x22 "one two"
      line 0,22 77x22 "three four"
      line 0,44 54x22 "five six"
      line 0,66 86x22 "seven eight"
      line 0,88 34x22 "nine"
)"},
    // a right-to-left paragraph starts at the right edge
    {"rtl_para",
     R"(<body dir=rtl style='margin:0'><p style='margin:0'>ދިވެހި ބަސް</p></body>)",
     R"(HTML 0,0 400x24
  BODY 0,0 400x24
    P 0,0 400x24
      line 341,0 59x24 "ދިވެހި ބަސް"
)"},
    // Thaana inside an English line stays on one line box
    {"mixed_bidi",
     R"(<body style='margin:0'><p style='margin:0;width:300px'>Read ދިވެހި ބަސް aloud</p></body>)",
     R"(HTML 0,0 400x24
  BODY 0,0 400x24
    P 0,0 300x24
      line 0,0 148x24 "Read ދިވެހި ބަސް aloud"
)"},
    // vowel marks give Thaana lines their own height
    {"thaana_marks",
     R"(<body style='margin:0'><p dir=rtl style='margin:0;width:80px;font-size:20px'>ދިވެހިރާއްޖެ ގައުމީ ބަސް</p></body>)",
     R"(HTML 0,0 400x58
  BODY 0,0 400x58
    P 0,0 80x58
      line 11,0 69x29 "ދިވެހިރާއްޖެ"
      line 9,29 71x29 "ގައުމީ ބަސް"
)"},
    // spans, a fixed column, shared borders, middle alignment
    {"table_collapse",
     R"(<body style='margin:0'><table border=1 style='border-collapse:collapse' width=300><tr><td colspan=2>a</td><td rowspan=2>b</td></tr><tr><td>c</td><td width=100>d</td></tr></table></body>)",
     R"(HTML 0,0 400x51
  BODY 0,0 400x51
    TABLE 0,0 300x51
      TBODY 0,0 300x51
        TR 0,0 300x26
          TD 0,0 198x26
            line 2,2 9x22 "a"
          TD 198,0 102x51
            line 199,15 10x22 "b"
        TR 0,26 300x25
          TD 0,26 95x25
            line 2,27 8x22 "c"
          TD 95,26 103x25
            line 96,27 10x22 "d"
)"},
    // percent table width, pt cell width, spacing, row height
    {"table_separate",
     R"(<body style='margin:0'><table cellspacing=4 cellpadding=2 style='width:50%'><tr style='height:40px'><td style='width:30pt'>x</td><td>longer cell text</td></tr></table></body>)",
     R"(HTML 0,0 400x48
  BODY 0,0 400x48
    TABLE 0,0 200x48
      TBODY 0,4 200x40
        TR 0,4 200x40
          TD 4,4 44x40
            line 6,13 10x22 "x"
          TD 52,4 144x40
            line 54,13 113x22 "longer cell text"
)"},
    // border-spacing with two values: across, then between the rows
    {"table_spacing_two_values",
     R"(<body style='margin:0'><table cellpadding=0 style='border-spacing:4px 10px'><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table></body>)",
     R"(HTML 0,0 400x74
  BODY 0,0 400x74
    TABLE 0,0 31x74
      TBODY 0,10 31x54
        TR 0,10 31x22
          TD 4,10 9x22
            line 4,10 9x22 "a"
          TD 17,10 10x22
            line 17,10 10x22 "b"
        TR 0,42 31x22
          TD 4,42 9x22
            line 4,42 8x22 "c"
          TD 17,42 10x22
            line 17,42 10x22 "d"
)"},
    // column widths from COL elements; the caption above the grid
    {"table_cols_caption",
     R"(<body style='margin:0'><table cellspacing=0 cellpadding=0><caption>Title</caption><colgroup><col width=50><col width=150></colgroup><tr><td>a</td><td>b</td></tr></table></body>)",
     R"(HTML 0,0 400x44
  BODY 0,0 400x44
    TABLE 0,0 200x44
      CAPTION 0,0 200x22
        line 83,0 34x22 "Title"
      TBODY 0,22 200x22
        TR 0,22 200x22
          TD 0,22 50x22
            line 0,22 9x22 "a"
          TD 50,22 150x22
            line 50,22 10x22 "b"
)"},
    // a right-to-left table sits at the right and puts its first column there
    {"table_rtl",
     R"(<body dir=rtl style='margin:0'><table cellspacing=0 cellpadding=0 width=300><tr><td width=100>one</td><td colspan=2>two</td></tr><tr><td>a</td><td width=50>b</td><td>c</td></tr></table></body>)",
     R"(HTML 0,0 400x44
  BODY 0,0 400x44
    TABLE 100,0 300x44
      TBODY 100,0 300x44
        TR 100,0 300x22
          TD 300,0 100x22
            line 372,0 28x22 "one"
          TD 100,0 200x22
            line 271,0 29x22 "two"
        TR 100,22 300x22
          TD 300,22 100x22
            line 391,22 9x22 "a"
          TD 250,22 50x22
            line 290,22 10x22 "b"
          TD 100,22 150x22
            line 242,22 8x22 "c"
)"},
    // an inside marker is text of the item; a top-aligned picture hangs from the line's top
    {"inside_marker_top_picture",
     R"(<body style='margin:0'><ul style='list-style-position:inside;margin:0;padding:0'><li>first</li></ul><p style='margin:0'>x<img width=20 height=50 style='vertical-align:top'>y</p></body>)",
     R"(HTML 0,0 400x72
  BODY 0,0 400x72
    UL 0,0 400x22
      LI 0,0 400x22
        line 0,0 41x22 "• first"
    P 0,22 400x50
      line 0,22 39x50 "x[obj]y"
      IMG 9,22 20x50
)"},
    // blocks shown as table cells share a made-up table and align their
    // content in their height
    {"lone_cell_alignment",
     R"(<body style='margin:0'><div style='display:table-cell;vertical-align:middle;height:100px;width:200px;border:1px solid'>middle</div><div style='display:table-cell;vertical-align:bottom;height:60px'>bottom</div></body>)",
     R"(HTML 0,0 400x102
  BODY 0,0 400x102
    anon 0,0 257x102
      anon 0,0 257x102
        anon 0,0 257x102
          DIV 0,0 202x102
            line 1,40 53x22 "middle"
          DIV 202,0 55x102
            line 202,80 55x22 "bottom"
)"},
    // lines flow beside floats; clear moves below them
    {"float_clear",
     R"(<body style='margin:0'><div style='float:left;width:50px;height:50px'></div><div style='float:right;width:30px;height:80px'></div><p style='margin:0'>text beside the floats</p><p style='clear:left;margin:0'>below left</p><p style='clear:both;margin:0'>below both</p></body>)",
     R"(HTML 0,0 400x102
  BODY 0,0 400x102
    DIV 0,0 50x50 float
    DIV 370,0 30x80 float
    P 0,0 400x22
      line 50,0 156x22 "text beside the floats"
    P 0,50 400x22
      line 0,50 75x22 "below left"
    P 0,80 400x22
      line 0,80 85x22 "below both"
)"},
    // absolute boxes use the padding box of the relative parent
    {"abs_in_relative",
     R"(<body style='margin:0'><div style='height:20px'></div><div id=r style='position:relative;left:10px;top:5px;width:200px;height:100px'><div style='position:absolute;left:20px;top:30px;width:50px'>abs</div><div style='position:absolute;right:0;bottom:0;width:10px;height:10px'></div></div></body>)",
     R"(HTML 0,0 400x120
  BODY 0,0 400x120
    DIV 0,0 400x20
    DIV 10,25 200x100
      DIV 30,55 50x22 abs
        line 30,55 26x22 "abs"
      DIV 200,115 10x10 abs
)"},
    // a -1 layer fills its positioned parent
    {"z_layer",
     R"(<body style='margin:0'><div style='position:relative;width:200px;height:60px'><span style='position:absolute;z-index:-1;width:100%;height:100%;top:0;left:0'></span>text</div></body>)",
     R"(HTML 0,0 400x60
  BODY 0,0 400x60
    DIV 0,0 200x60
      line 0,0 29x22 "text"
      SPAN 0,0 200x60 abs z=-1
)"},
    // ::before content from an attribute, with its margin
    {"before_marker",
     R"(<style>.m:before{content:attr(bval);margin-right:12pt}</style><body style='margin:0'><p class=m bval='1.' style='margin:0'>first</p><p class=m bval='2.' style='margin:0'>second</p></body>)",
     R"(HTML 0,0 400x44
  BODY 0,0 400x44
    P 0,0 400x22
      line 0,0 60x22 "1.first"
    P 0,22 400x22
      line 0,22 82x22 "2.second"
)"},
    // 1cm is 37.8px, 72pt and 1in are 96px, em and percent
    {"units",
     R"(<body style='margin:0'><div style='width:1cm;height:10mm'></div><div style='width:72pt;height:1in;font-size:10px;margin-left:2em'></div><div style='width:25%;height:5px'></div></body>)",
     R"(HTML 0,0 400x139
  BODY 0,0 400x139
    DIV 0,0 38x38
    DIV 20,38 96x96
    DIV 0,134 100x5
)"},
    // adjacent and nested margins collapse
    {"margins",
     R"(<body style='margin:0'><div style='margin-bottom:20px;height:10px'></div><div style='margin-top:30px'><p style='margin:10px 0'>inner</p></div></body>)",
     R"(HTML 0,0 400x72
  BODY 0,0 400x62
    DIV 0,0 400x10
    DIV 0,40 400x22
      P 0,40 400x22
        line 0,40 42x22 "inner"
)"},
    // a picture on the baseline makes its line taller; BR breaks
    {"inline_image",
     R"(<body style='margin:0'><p style='margin:0'>a<img width=40 height=30>b<br>next</p></body>)",
     R"(HTML 0,0 400x57
  BODY 0,0 400x57
    P 0,0 400x57
      line 0,0 59x35 "a[obj]b[br]"
      line 0,35 34x22 "next"
      IMG 9,0 40x30
)"},
    // list items indent; a nested list follows the text of its item
    {"list_items",
     R"(<body style='margin:0'><ul style='margin:0'><li>one</li><li>two<ol><li>inner</li></ol></li></ul></body>)",
     R"(HTML 0,0 400x66
  BODY 0,0 400x66
    UL 0,0 400x66
      LI 40,0 360x22
        line 40,0 28x22 "one"
      LI 40,22 360x44
        anon 40,22 360x22
          line 40,22 29x22 "two"
        OL 40,44 360x22
          LI 80,44 320x22
            line 80,44 42x22 "inner"
)"},
    // content overflows a clipping box without growing it
    {"overflow_hidden",
     R"(<body style='margin:0'><div style='overflow:hidden;height:30px;width:100px'><p style='margin:0'>one two three four five six seven</p></div></body>)",
     R"(HTML 0,0 400x30
  BODY 0,0 400x30
    DIV 0,0 100x30
      P 0,0 100x88
        line 0,0 61x22 "one two"
        line 0,22 77x22 "three four"
        line 0,44 54x22 "five six"
        line 0,66 44x22 "seven"
)"},
    // a turned box keeps its given size; its lines run top to bottom at its right
    {"tb_rl",
     R"(<body style='margin:0'><div style='writing-mode:tb-rl;height:120px;width:40px'>turned text</div></body>)",
     R"(HTML 0,0 400x120
  BODY 0,0 400x120
    DIV 0,0 40x120
      line 18,0 22x85 "turned text"
)"},
};

class LayoutBoxTree : public ::testing::TestWithParam<DumpCase>
{
};

} // namespace

TEST_P(LayoutBoxTree, MatchesPicture)
{
    const DumpCase &c = GetParam();
    LaidOut l(QString::fromUtf8(c.html));
    EXPECT_EQ(l.dump().toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutBoxTree, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DumpCase> &info) { return std::string(info.param.name); });

TEST(LayoutBoxTree, SerialAndParallelLayoutAgree)
{
    // enough plain paragraphs for the lines to be broken on several threads
    QString html = QStringLiteral("<body><div>");
    for (int i = 0; i < 150; ++i)
        html += QStringLiteral("<p style='font-size:%1pt'>Paragraph %2 ދިވެހި ބަސް mixed with English words "
                               "that wrap over more than one line at this width%3</p>")
                    .arg(10 + i % 7)
                    .arg(i)
                    // inline blocks are laid out by the thread that breaks their paragraph
                    .arg(i % 5 ? QString() : QStringLiteral(" <span style='display:inline-block;width:20px;height:9px'>"
                                                            "<b>in</b></span> end"));
    html += QStringLiteral("</div></body>");
    LaidOut parallel(html, 300, 200);
    const QString a = parallel.dump();
    // a second pass on the same threads, at another width
    parallel.view->setViewportSize(QSizeF(240, 200));
    const QString a2 = parallel.dump();
    layout::BlockFormattingContext::setParallel(false);
    LaidOut serial(html, 300, 200);
    const QString b = serial.dump();
    serial.view->setViewportSize(QSizeF(240, 200));
    const QString b2 = serial.dump();
    layout::BlockFormattingContext::setParallel(true);
    EXPECT_EQ(a.toStdString(), b.toStdString());
    EXPECT_EQ(a2.toStdString(), b2.toStdString());
    EXPECT_NE(a2.toStdString(), a.toStdString());
}

// Every item of a pass is taken once, over many passes; a pass asked for
// inside a pass, or from another thread meanwhile, runs on its caller.
TEST(LayoutBoxTree, ParagraphWorkersTakeEveryItemOnce)
{
    auto &workers = layout::ParagraphWorkers::shared();
    constexpr int kItems = 500;
    for (int pass = 0; pass < 200; ++pass) {
        std::vector<std::atomic<int>> taken(kItems);
        std::atomic<int> next{0}, nested{0};
        const std::function<void()> work = [&] {
            for (int i = next.fetch_add(1); i < kItems; i = next.fetch_add(1)) {
                taken[size_t(i)].fetch_add(1);
                if (i % 100 == 0) {
                    std::atomic<int> inner{0};
                    workers.run(3, [&] { inner.fetch_add(1); });
                    nested.fetch_add(inner.load() == 1 ? 1 : 1000);
                }
            }
        };
        if (pass % 50 == 0) {
            // another thread asks while this one runs a pass
            std::atomic<bool> started{false};
            std::thread other([&] {
                while (!started.load())
                    std::this_thread::yield();
                std::atomic<int> count{0};
                workers.run(2, [&] { count.fetch_add(1); });
                EXPECT_GE(count.load(), 1);
            });
            const std::function<void()> first = [&] {
                started.store(true);
                work();
            };
            workers.run(3, first);
            other.join();
        } else {
            workers.run(pass % 4, work);
        }
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(taken[size_t(i)].load(), 1) << "item " << i << " of pass " << pass;
        ASSERT_EQ(nested.load(), kItems / 100);
    }
}

// A text node's run: what white space leaves of its text, and the node
// offset each paragraph position (and the run's end) maps back to, when
// characters are dropped first, after some, or not at all.
TEST(LayoutBoxTree, TextRunsMapBackToTheirNodes)
{
    struct Case
    {
        const char *whiteSpace;
        const char16_t *data;
        const char16_t *text;
        const char *offsets;
    };
    const Case cases[] = {
        {"normal", u"a  b", u"a b", "0 1 3 4"},
        {"normal", u"  ab", u"ab", "2 3 4"},          // dropped before anything is written
        {"normal", u"ab c", u"ab c", "0 1 2 3 4"},    // nothing dropped
        {"normal", u"a  b ", u"a b", "0 1 3 4"},      // the trailing space goes with its offset
        {"normal", u"ab  cd\tef", u"ab cd ef", "0 1 2 4 5 6 7 8 9"}, // words after a drop keep their offsets
        {"normal", u"\x01" u"ab \x01", u"\x01" u"ab \x01", "0 1 2 3 4 5"}, // controls are neither words nor spaces
        {"nowrap", u"a  b", u"a\u00a0b", "0 1 3 4"},
        {"pre-line", u"ab\r\ncd", u"ab\u2028cd", "0 1 3 4 5 6"},
        {"pre", u"a \r\n b", u"a\u00a0\u2028\u00a0b", "0 1 3 4 5 6"},
    };
    for (const Case &c : cases) {
        const QString data = QString::fromUtf16(c.data);
        SCOPED_TRACE(std::string(c.whiteSpace) + " \"" + data.toStdString() + "\"");
        LaidOut l(QStringLiteral("<body><p id=p style='white-space:%1'></p></body>").arg(QLatin1String(c.whiteSpace)));
        l.byId("p")->appendChild(l.doc->createTextNode(data));
        Node *text = l.byId("p")->firstChild();
        const QList<layout::InlineContent *> paragraphs = l.view->layout().paragraphsOf(text);
        ASSERT_EQ(paragraphs.size(), 1);
        const layout::InlineContent &ic = *paragraphs.front();
        EXPECT_EQ(ic.text, QString::fromUtf16(c.text));
        ASSERT_EQ(ic.items.size(), 1u);
        const layout::InlineItem &item = ic.items.front();
        QStringList offsets;
        for (int i = 0; i <= item.length; ++i)
            offsets << QString::number(item.domOffsetAt(item.start + i));
        EXPECT_EQ(offsets.join(u' ').toStdString(), c.offsets);
    }
}

namespace {

// A document laid out with its like elements styled as one (the boxes then
// take one resolved style per class) or each on its own.
struct Styled
{
    std::unique_ptr<Document> doc;
    std::unique_ptr<RenderedDocument> view;
    Styled(const QString &html, bool sharing)
        : doc(Document::fromHtml(html))
    {
        doc->styleResolver().setSharingStyles(sharing);
        view = std::make_unique<RenderedDocument>(doc.get(), QSizeF(400, 300));
    }
};

} // namespace

// Like elements share a resolved box style and the knowledge that they lack
// a pseudo-element; the boxes must come out as when each element is
// resolved on its own: under parents that centre blocks or not, in tables,
// inline, with generated text read from attributes, after such an
// attribute changed on one of them only.
TEST(LayoutBoxTree, LikeElementsBuildAsElementsStyledAlone)
{
    const QString html = QStringLiteral(
        "<style>p.n:before {content: attr(data-n) '. '} b.m:after {content: '*'} li {color: green}"
        " td {padding: 1px}</style><body>"
        "<p class=n data-n=1>one <b>bold</b> <b class=m>marked</b></p><p class=n data-n=1>two <b>bold</b></p>"
        "<center><p>centred <i>block</i></p><table><tr><td>a</td><td>b <b>c</b></td></tr></table></center>"
        "<div align=center><p>by attribute <i>too</i></p></div><div style='text-align:center'><p>text only</p></div>"
        "<p>plain <i>block</i></p><table><tr><td>a</td><td>b <b>c</b></td></tr><tr><td colspan=2>d</td></tr></table>"
        "<ol><li>first</li><li>second <b class=m>x</b></li></ol><p><span style='display:inline-block'>ib</span></p>"
        "</body>");
    Styled shared(html, true), alone(html, false);
    const auto ps = shared.doc->getElementsByTagName(QStringLiteral("p"));
    ASSERT_GE(ps.size(), 2);
    // the fixture has like elements to share
    EXPECT_NE(ps[0]->styleClass(), 0u);
    EXPECT_EQ(ps[0]->styleClass(), ps[1]->styleClass());
    EXPECT_EQ(alone.doc->getElementsByTagName(QStringLiteral("p"))[0]->styleClass(), 0u);
    EXPECT_EQ(layout::dumpLayout(shared.view->layout()).toStdString(),
              layout::dumpLayout(alone.view->layout()).toStdString());
    expectSameBoxes(shared.view->layout().viewportBox(), alone.view->layout().viewportBox(), QStringLiteral("top"));

    // an attribute only generated text reads changes on the second: it
    // keeps its style class, a fresh build gives it its own text
    ps[1]->setAttribute(QStringLiteral("data-n"), QStringLiteral("2"));
    alone.doc->getElementsByTagName(QStringLiteral("p"))[1]->setAttribute(QStringLiteral("data-n"), QStringLiteral("2"));
    EXPECT_EQ(ps[0]->styleClass(), ps[1]->styleClass());
    RenderedDocument again(shared.doc.get(), QSizeF(400, 300)), alsoAlone(alone.doc.get(), QSizeF(400, 300));
    const QString dump = layout::dumpLayout(again.layout());
    EXPECT_TRUE(dump.contains(QStringLiteral("\"2. two bold\""))) << dump.toStdString();
    EXPECT_EQ(dump.toStdString(), layout::dumpLayout(alsoAlone.layout()).toStdString());
    expectSameBoxes(again.layout().viewportBox(), alsoAlone.layout().viewportBox(), QStringLiteral("again"));
}

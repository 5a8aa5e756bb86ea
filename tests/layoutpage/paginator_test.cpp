#include "layoutpage/Paginator.h"

#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <random>

using namespace mirevo;

namespace {

struct Expected {
    int top, gap, used;
};

struct PaginateCase {
    const char *name;
    std::vector<LineSpan> lines;
    std::vector<Expected> pages;
    int margin;
};

// Lines of 20 px from `top` on, n of them.
std::vector<LineSpan> run(int top, int n)
{
    std::vector<LineSpan> out;
    for (int i = 0; i < n; ++i)
        out.push_back({top + 20 * i, top + 20 * (i + 1)});
    return out;
}

std::vector<LineSpan> join(std::initializer_list<std::vector<LineSpan>> parts)
{
    std::vector<LineSpan> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Body margin 10, lines of 20 px, a page of content 100 px high.
const std::vector<PaginateCase> &cases()
{
    static const std::vector<PaginateCase> c = {
        {"no line gives one empty page", {}, {{0, 0, 0}}, 100},
        {"one line", run(10, 1), {{0, 0, 0}}, 70},
        {"two lines filling the page exactly", {{0, 50}, {50, 100}}, {{0, 0, 0}}, 0},
        {"twelve lines over three pages", run(10, 12), {{0, 10, 90}, {90, 0, 100}, {190, 0, 0}}, 40},
        {"spacing at a break stays on the closed page",
         {{10, 30}, {40, 60}, {70, 90}, {100, 120}},
         {{0, 10, 90}, {90, 0, 0}},
         70},
        {"a line taller than a page below other lines",
         {{10, 30}, {30, 50}, {50, 170}, {170, 190}},
         {{0, 50, 50}, {50, -20, 120}, {170, 0, 0}},
         80},
        {"a line taller than a page alone", {{10, 250}}, {{0, 0, 0}}, 0},
        {"a line taller than a page, then lines", {{10, 250}, {250, 270}}, {{0, -150, 250}, {250, 0, 0}}, 80},
        // a table: the left cell's lines beside one 38-px line of the right
        // cell; the line that closes the page is cut once
        {"a line beside a longer one",
         join({run(10, 4), {{60, 98}}, run(90, 2)}),
         {{0, 2, 98}, {98, 0, 0}},
         68},
        {"the same lines unsorted",
         {{110, 130}, {60, 98}, {30, 50}, {90, 110}, {10, 30}, {70, 90}, {50, 70}},
         {{0, 2, 98}, {98, 0, 0}},
         68},
        // a picture 240 px high beside a column of text: the text goes on
        // a page further down each time, none of it is lost
        {"lines beside a line taller than a page",
         join({{{10, 250}}, run(10, 12), {{250, 270}}}),
         {{0, 0, 100}, {100, 0, 100}, {200, 0, 0}},
         30},
        // past the text beside it a tall line is clipped as when alone
        {"a tall line longer than the lines beside it",
         join({{{10, 300}}, run(10, 6), {{300, 320}}}),
         {{0, 0, 100}, {100, -100, 200}, {300, 0, 0}},
         80},
    };
    return c;
}

} // namespace

TEST(PaginatorTable, PagesFromLineBoxes)
{
    for (const PaginateCase &c : cases()) {
        SCOPED_TRACE(c.name);
        const Pagination p = Paginator::Paginate(c.lines, 100);
        ASSERT_EQ(size_t(p.pages.size()), c.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i) {
            SCOPED_TRACE(i);
            const LayoutPage &e = p.pages.at(qsizetype(i));
            EXPECT_EQ(e.PageIndex, i);
            EXPECT_EQ(e.PageTop, c.pages[i].top);
            EXPECT_EQ(e.BottomGap, c.pages[i].gap);
            EXPECT_EQ(e.UsedHeight, c.pages[i].used);
            // page entries carry nothing of the template
            EXPECT_EQ(e.PageHeightPx, 0);
            EXPECT_EQ(e.Scale, 0.0);
        }
        EXPECT_EQ(p.bodyMarginBottom, c.margin);
    }
}

// Seeded random layouts: single columns, two columns side by side, tall
// pictures, gaps. Every line no taller than a page shows whole across the
// windows of the pages it meets, and it meets at most two.
TEST(PaginatorTable, RandomLayoutsLoseNoLineAndCutEachAtMostOnce)
{
    const int h = 100;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::vector<LineSpan> lines;
        int y = pick(0, 15);
        const int blocks = pick(1, 30);
        for (int b = 0; b < blocks; ++b) {
            const int kind = pick(0, 9);
            if (kind < 6) { // a paragraph
                for (int i = pick(1, 8); i > 0; --i) {
                    const int lh = pick(12, 40);
                    lines.push_back({y, y + lh});
                    y += lh;
                }
            } else if (kind < 9) { // two cells side by side
                int a = y, z = y;
                for (int i = pick(1, 8); i > 0; --i) {
                    const int lh = pick(12, 60);
                    lines.push_back({a, a + lh});
                    a += lh;
                }
                for (int i = pick(1, 8); i > 0; --i) {
                    const int lh = pick(12, 60);
                    lines.push_back({z, z + lh});
                    z += lh;
                }
                y = std::max(a, z);
            } else { // a picture taller than a page, alone or beside text
                const int lh = pick(h + 1, 3 * h);
                lines.push_back({y, y + lh});
                int z = y;
                if (pick(0, 1))
                    for (int i = pick(1, 12); i > 0; --i) {
                        const int th = pick(12, 40);
                        lines.push_back({z, z + th});
                        z += th;
                    }
                y = std::max(y + lh, z);
            }
            y += pick(0, 25);
        }
        std::shuffle(lines.begin(), lines.end(), rng);

        const Pagination p = Paginator::Paginate(lines, h);
        ASSERT_FALSE(p.pages.isEmpty());
        EXPECT_EQ(p.pages.first().PageTop, 0);
        for (qsizetype i = 0; i + 1 < p.pages.size(); ++i) {
            const LayoutPage &a = p.pages.at(i), &b = p.pages.at(i + 1);
            ASSERT_LT(a.PageTop, b.PageTop);
            EXPECT_EQ(a.UsedHeight, b.PageTop - a.PageTop);
            EXPECT_EQ(a.BottomGap, h - a.UsedHeight);
        }
        // What each page shows of the document.
        auto window = [&](qsizetype i) {
            const LayoutPage &pg = p.pages.at(i);
            const bool last = i + 1 == p.pages.size();
            return LineSpan{pg.PageTop, pg.PageTop + (last ? h : std::min(h, pg.UsedHeight))};
        };
        for (const LineSpan &l : lines) {
            if (l.bottom - l.top > h)
                continue;
            int shown = 0, met = 0;
            for (qsizetype i = 0; i < p.pages.size(); ++i) {
                const LineSpan w = window(i);
                const int from = std::max(w.top, l.top), to = std::min(w.bottom, l.bottom);
                if (to > from) {
                    shown += to - from;
                    ++met;
                }
            }
            EXPECT_EQ(shown, l.bottom - l.top) << "line " << l.top << "-" << l.bottom;
            EXPECT_LE(met, 2) << "line " << l.top << "-" << l.bottom;
        }
        EXPECT_GE(p.bodyMarginBottom, 0);
    }
}

TEST(PaginatorTable, PageOfOffset)
{
    QList<LayoutPage> pages = Paginator::Paginate(run(10, 12), 100).pages; // tops 0, 90, 190
    const struct {
        int y, page;
    } rows[] = {{-5, 1}, {0, 1}, {89, 1}, {90, 2}, {189, 2}, {190, 3}, {100000, 3}};
    for (const auto &r : rows)
        EXPECT_EQ(PageOfOffset(pages, r.y), r.page) << r.y;
    pages.resize(1);
    EXPECT_EQ(PageOfOffset(pages, 5000), 1);
    EXPECT_EQ(PageOfOffset({}, 5000), 1);
}

TEST(PaginatorTable, PageHeightBelowOneStillEndsWithEveryLinePlaced)
{
    const Pagination p = Paginator::Paginate(run(10, 5), 0);
    EXPECT_EQ(p.pages.size(), 5);
    EXPECT_EQ(p.pages.last().PageTop, 90);
}

// The engine's line boxes of a real document: 20-px lines in a body with a
// margin of 10, beside a two-cell table.
TEST(PaginatorOnEngine, LineBoxesOfALaidOutDocument)
{
    auto doc = engine::Document::fromHtml(QStringLiteral(
        "<style>body, td { font: 16px/20px DejaVu Sans }</style><body style='margin:10px'>"
        "<p style='margin:0'>one<br>two<br>three<br>four</p>"
        "<table cellspacing=0 cellpadding=0 style='border-collapse:collapse'><tr>"
        "<td style='padding:0'>a<br>b</td><td style='padding:0'>c<br>d<br>e</td></tr></table>"
        "<p style='margin:0'>tail</p></body>"));
    engine::RenderedDocument r(doc.get(), QSizeF(400, 100));
    const QList<QRectF> rects = r.getContentClientRects(doc->body());
    ASSERT_EQ(rects.size(), 10);
    const std::vector<LineSpan> spans = Paginator::SpansOf(rects);
    EXPECT_EQ(spans.front(), (LineSpan{10, 30}));
    const Pagination p = Paginator::Paginate(spans, 100);
    // four lines, then the cells from 90: c, d close the page at 110
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(p.pages.at(1).PageTop, 90);
    EXPECT_EQ(p.bodyMarginBottom, 100 - (170 - 90));
}

TEST(PaginatorOnEngine, SpansTakeWholePixelsOutwards)
{
    const auto s = Paginator::SpansOf(
        {QRectF(0, 10.4, 5, 20.2), QRectF(0, 30.6, 5, 1e12), QRectF(0, 40.001, 5, 19.998), QRectF(0, 912.333, 5, 17)});
    EXPECT_EQ(s.at(0), (LineSpan{10, 31}));
    EXPECT_EQ(s.at(1).top, 30);
    EXPECT_EQ(s.at(1).bottom, 2147483647);
    EXPECT_EQ(s.at(2), (LineSpan{40, 60})); // noise stays inside
    // a page cut under this line starts below its last partial pixel row
    EXPECT_EQ(s.at(3), (LineSpan{912, 930}));
}

namespace {

// Line rectangles of the body in document coordinates.
QList<QRectF> bodyLines(engine::RenderedDocument &r, engine::Element *body)
{
    QList<QRectF> rects = r.getContentClientRects(body);
    for (QRectF &rect : rects)
        rect.translate(r.scrollPosition());
    return rects;
}

QString pagesText(const Pagination &p)
{
    QString s = QStringLiteral("margin %1:").arg(p.bodyMarginBottom);
    for (const LayoutPage &page : p.pages)
        s += QStringLiteral(" %1/%2/%3").arg(page.PageTop).arg(page.UsedHeight).arg(page.BottomGap);
    return s;
}

} // namespace

// The body's lines are kept between passes per paragraph: after any run of
// edits, each answer (and the pages cut from it) is the one a layout made
// from scratch gives. Headings asked for in between (as the contents do)
// and the body margin the pages set are part of each round.
TEST(PaginatorOnEngine, EditsGiveThePagesOfAFreshLayout)
{
    QString html = QStringLiteral("<style>body { font: 14px DejaVu Sans; margin: 8px } p { margin: 0 0 6px }</style><body>");
    for (int i = 0; i < 40; ++i) {
        if (i % 12 == 5)
            html += QStringLiteral("<h1 id=h%1>Heading %1</h1>").arg(i);
        if (i % 15 == 7)
            html += QStringLiteral("<table border=1><tr><td>cell %1</td><td>two<br>lines</td></tr></table>").arg(i);
        html += QStringLiteral("<p dir=%1>").arg(i % 3 ? QStringLiteral("ltr") : QStringLiteral("rtl"));
        for (int w = 0; w < 10 + i % 17; ++w)
            html += w % 4 ? QStringLiteral("word ") : QStringLiteral("<b>\u0780\u07A6\u0781\u07A8</b> ");
        html += QStringLiteral("</p>");
    }
    const int pageHeight = 200;
    for (quint32 seed = 1; seed <= 3; ++seed) {
        QRandomGenerator rng(seed);
        engine::HtmlView view;
        view.resize(360, 260);
        view.setHtml(html);
        view.setEditable(true);
        engine::RenderedDocument *r = view.rendered();
        for (int step = 0; step < 60; ++step) {
            const int what = int(rng.bounded(10));
            switch (what) {
            case 0:
            case 1:
            case 2: {
                const QString typed = QStringLiteral("ab \u0786\u07A6 ");
                const QChar c = typed.at(int(rng.bounded(int(typed.size()))));
                QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? c.toUpper().unicode() : 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(&view, &press);
                break;
            }
            case 3:
                QTest::keyClick(&view, Qt::Key_Return);
                break;
            case 4:
                // at a paragraph's start Backspace joins it to the one before
                QTest::keyClick(&view, Qt::Key_Home);
                QTest::keyClick(&view, Qt::Key_Backspace);
                break;
            case 5:
                // a page's worth of lines
                for (int i = 0; i < 12; ++i)
                    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
                QTest::keyClick(&view, Qt::Key_Delete);
                break;
            case 6:
                QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
                break;
            default:
                for (int i = int(rng.bounded(15)); i >= 0; --i)
                    QTest::keyClick(&view, rng.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
                break;
            }
            engine::Element *body = view.document()->body();
            ASSERT_TRUE(body);
            const QList<QRectF> kept = bodyLines(*r, body);
            const Pagination pages = Paginator::Paginate(Paginator::SpansOf(kept), pageHeight);
            for (engine::Element *h : view.document()->getElementsByTagName(QStringLiteral("h1")))
                (void)r->getContentClientRects(h);
            engine::RenderedDocument fresh(view.document(), r->layout().viewportSize());
            const QList<QRectF> expected = bodyLines(fresh, body);
            ASSERT_EQ(kept.size(), expected.size()) << "seed " << seed << " step " << step;
            for (qsizetype i = 0; i < kept.size(); ++i) {
                const QRectF &a = kept.at(i), &b = expected.at(i);
                ASSERT_TRUE(a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height())
                    << "seed " << seed << " step " << step << " line " << i;
            }
            EXPECT_EQ(pagesText(pages), pagesText(Paginator::Paginate(Paginator::SpansOf(expected), pageHeight)));
            // The pages' body margin, as the Layout page sets it.
            body->style()->setProperty(u"margin-bottom", QString::number(pages.bodyMarginBottom) + QStringLiteral("px"));
        }
    }
}

/*
 * Builds pseudo-random HTML documents from a seeded generator and checks that layout, painting and
 * geometry queries cope with all of them. RandomDocument draws every choice from one std::mt19937,
 * so a seed fully fixes the document, and block and inlines call each other with depth caps so
 * every document is finite. For each seed the test lays the document out, checks that every
 * rectangle is finite and that the whole-content query equals the full range query, paints, and
 * hit-tests a grid of points. It then changes the document and compares the incrementally updated
 * layout's dump with a fresh layout of the same document, and runs the tree self-check.
 */
#include "LayoutTestSupport.h"

#include "engine/dom/Text.h"
#include "engine/paint/DocumentPainter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <random>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// Random documents mixing everything the layout knows: nested blocks and
// inlines, tables with spans, floats, positioned and turned boxes, lists,
// pictures, both directions, odd and broken style values.
class RandomDocument
{
public:
    // The seed is the only input: the same seed replays the same picks and so the same document,
    // which is why SCOPED_TRACE(seed) is enough to reproduce a failure.
    explicit RandomDocument(unsigned seed)
        : m_rng(seed)
    {
    }

    // The style sheet gives class m a generated before-content taken from its bval attribute, and
    // class q a progid alpha filter, so paragraphs and divs that get those classes reach generated
    // content and filters. Between 3 and 8 top-level blocks follow, since pick(6) yields 0 to 5.
    QString make()
    {
        QString out = QStringLiteral("<html><head><style>.m:before{content:attr(bval);margin-right:5pt}"
                                     ".q{filter:progid:DXImageTransform.Microsoft.Alpha(style=1,opacity=80)}</style></head><body>");
        const int n = 3 + pick(6);
        for (int i = 0; i < n; ++i)
            out += block(0);
        return out + QStringLiteral("</body></html>");
    }

private:
    // Returns 0 to n-1 as the generator's output modulo n; n must be above zero, as zero would
    // divide by zero.
    int pick(int n) { return int(m_rng() % unsigned(n)); }

    // Joins zero to two declarations from the list below, each followed by a semicolon; the list
    // mixes ordinary values with invalid or extreme ones such as top:abc, width:1e9px and
    // line-height:99999999999, so parsing and layout meet them too.
    QString style()
    {
        static const char *const parts[] = {
            "float:left;width:40px", "float:right", "clear:both", "position:relative;left:3px;top:-2px",
            "position:absolute;left:10px;top:5px", "position:absolute;right:0;bottom:0;width:50%",
            "z-index:-1", "z-index:3", "overflow:hidden;height:20px", "width:120px", "width:150%",
            "height:10px", "margin:-5px 2px", "margin:12pt auto", "padding:4px", "border:3px double red",
            "border-left:2px dotted blue", "text-align:justify", "text-align:center", "text-indent:-20px",
            "line-height:2", "line-height:0", "letter-spacing:3px", "word-spacing:-4px", "font-size:0",
            "font-size:30pt", "direction:rtl", "writing-mode:tb-rl;width:30px", "writing-mode:bt-rl",
            "vertical-align:super", "vertical-align:sub", "display:none", "display:inline-block",
            "display:table-cell;vertical-align:middle;height:40px", "white-space:pre", "white-space:nowrap",
            "background:#eee url(none.png) repeat-x", "visibility:hidden", "min-height:30px", "max-width:10px",
            "width:auto;height:auto", "margin-left:-500px", "top:abc", "width:1e9px", "line-height:99999999999"};
        QString s;
        const int n = pick(3);
        for (int i = 0; i < n; ++i)
            s += QLatin1String(parts[pick(int(std::size(parts)))]) + u';';
        return s;
    }

    QString text()
    {
        // Besides plain words the list holds two UTF-8 words, runs of spaces, an entity,
        // punctuation and a newline, reaching whitespace handling, direction and line breaking; up
        // to seven words are joined, each followed by a space.
        static const char *const words[] = {"word", "longerword", "a", "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8",
                                            "\xde\x84\xde\xa6\xde\x90\xde\xb0", "12", "  ", "&nbsp;", ",", "x\ny"};
        QString s;
        const int n = pick(8);
        for (int i = 0; i < n; ++i)
            s += QString::fromUtf8(words[pick(int(std::size(words)))]) + u' ';
        return s;
    }

    // Starts with a run of text and appends up to three inline pieces. depth bounds the recursion:
    // a styled span nests further inlines only while depth is below 4, and a font element wraps a
    // whole block only while depth is below 3; past those caps plain text takes their place.
    QString inlines(int depth)
    {
        QString s = text();
        const int n = pick(4);
        for (int i = 0; i < n; ++i) {
            switch (pick(7)) {
            case 0: s += QStringLiteral("<b>") + text() + QStringLiteral("</b>"); break;
            case 1: s += QStringLiteral("<span style='%1'>%2</span>").arg(style(), depth < 4 ? inlines(depth + 1) : text()); break;
            case 2: s += QStringLiteral("<br>"); break;
            case 3: s += QStringLiteral("<img src='missing.png' width=%1 style='%2'>").arg(pick(60)).arg(style()); break;
            case 4: s += QStringLiteral("<sub>") + text() + QStringLiteral("</sub>"); break;
            case 5: s += depth < 3 ? QStringLiteral("<font size=5>") + block(depth + 1) + QStringLiteral("</font>") : text(); break;
            default: s += text(); break;
            }
        }
        return s;
    }

    // Returns plain text once depth passes 4, which together with the caps in inlines ends every
    // recursion. Of the eight picks, 0 and 1 make a paragraph, 2 a table, 3 a list and 4 to 7 a
    // div, so divs come up half the time.
    QString block(int depth)
    {
        if (depth > 4)
            return text();
        switch (pick(8)) {
        case 0:
        case 1:
            // The bval attribute becomes the paragraph's before-content, for example bval='7.'
            // when pick(9) returns 7.
            return QStringLiteral("<p class=m bval='%1.' style='%2'>%3</p>").arg(pick(9)).arg(style(), inlines(depth));
        case 2: {
            // border-collapse is added half the time; cells below get colspan 1 to 3 and rowspan 0
            // to 2, so zero row spans come up as well.
            QString t = QStringLiteral("<table border=%1 cellpadding=%2 style='%3%4'>")
                            .arg(pick(3))
                            .arg(pick(4))
                            .arg(pick(2) ? QStringLiteral("border-collapse:collapse;") : QString(), style());
            const int rows = 1 + pick(3);
            for (int r = 0; r < rows; ++r) {
                t += QStringLiteral("<tr>");
                // A row may hold no cells at all, since pick(4) can return 0.
                const int cells = pick(4);
                for (int c = 0; c < cells; ++c)
                    t += QStringLiteral("<td colspan=%1 rowspan=%2 width=%3 style='%4'>%5</td>")
                             .arg(1 + pick(3))
                             .arg(pick(3))
                             .arg(pick(2) ? QStringLiteral("30%") : QString::number(pick(200)))
                             .arg(style(), pick(3) ? inlines(depth) : block(depth + 1));
                t += QStringLiteral("</tr>");
            }
            return t + QStringLiteral("</table>");
        }
        case 3: {
            QString l = pick(2) ? QStringLiteral("<ol start=3>") : QStringLiteral("<ul dir=rtl>");
            const int n = pick(4);
            for (int i = 0; i < n; ++i)
                l += QStringLiteral("<li style='%1'>%2</li>").arg(style(), pick(2) ? inlines(depth) : block(depth + 1));
            return l + QStringLiteral("</ul>");
        }
        default: {
            // One div in five gets class q and with it the filter from the style sheet.
            QString d = QStringLiteral("<div class=%1 style='%2'>").arg(pick(5) ? QString() : QStringLiteral("q"), style());
            const int n = pick(4);
            for (int i = 0; i < n; ++i)
                d += pick(2) ? block(depth + 1) : inlines(depth);
            return d + QStringLiteral("</div>");
        }
        }
    }

    // Shared by every pick; the order of calls fixes the document, so changing any generator
    // method changes the document each seed produces.
    std::mt19937 m_rng;
};

// MIREVO_LAYOUT_SEEDS=first-last widens the run while hunting a fault.
std::pair<unsigned, unsigned> seedRange()
{
    // Parses first-last, for example MIREVO_LAYOUT_SEEDS=200-400 runs seeds 200 through 400; an
    // unset variable, a single number, a non-number or a first above last all fall back to the
    // default.
    const QString range = qEnvironmentVariable("MIREVO_LAYOUT_SEEDS");
    const QStringList ends = range.split(u'-');
    bool ok1 = false, ok2 = false;
    if (ends.size() == 2) {
        const unsigned first = ends.at(0).toUInt(&ok1), last = ends.at(1).toUInt(&ok2);
        if (ok1 && ok2 && first <= last)
            return {first, last};
    }
    // Seeds 1 to 150 inclusive by default.
    return {1, 150};
}

// Rejects NaN or infinite positions and sizes, which the extreme style values above make worth
// checking.
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

TEST(LayoutRandom, AnyDocumentLaysOutPaintsAndAnswers)
{
    // One image is reused for every seed; its pixels are never checked, only that painting runs
    // through.
    QImage img(200, 150, QImage::Format_ARGB32_Premultiplied);
    const auto [firstSeed, lastSeed] = seedRange();
    for (unsigned seed = firstSeed; seed <= lastSeed; ++seed) {
        SCOPED_TRACE(seed);
        RandomDocument gen(seed);
        // A 300 by 200 viewport, the same area the hit-test grid below walks.
        LaidOut l(gen.make(), 300, 200);
        Element *body = l.doc->body();
        ASSERT_TRUE(body);
        const int height = l.view->scrollHeight(body);
        EXPECT_GE(height, 0);
        for (const QRectF &r : l.view->getContentClientRects(body))
            ASSERT_TRUE(finite(r));
        for (Element *e : l.doc->all()) {
            ASSERT_TRUE(finite(l.view->getBoundingClientRect(e)));
            // The whole-content shortcut answers as the range of the content.
            ASSERT_EQ(l.view->getContentClientRects(e), l.view->getClientRects(e, 0, e, e->childNodeCount()))
                << e->tagName().toStdString();
            (void)l.view->offsetTop(e);
            (void)l.view->offsetParent(e);
        }
        {
            // Painted twice, the visible area and then body alone at 0.3 scale, so both the page
            // path and the single-element path run on every document.
            QPainter p(&img);
            DocumentPainter(l.view->layout()).paint(&p, QRectF(0, 0, 200, 150));
            p.scale(0.3, 0.3);
            DocumentPainter(l.view->layout()).paintElement(&p, body);
        }
        // Points 37 apart down and 41 across cover the 300 by 200 viewport with hit tests.
        for (int y = 0; y < 200; y += 37)
            for (int x = 0; x < 300; x += 41)
                (void)l.view->elementFromPoint(QPointF(x, y));
        // change the document and ask again: the incremental path
        const ElementList all = l.doc->all();
        if (all.size() > 3) {
            // The seed picks an element from index 3 on; with 10 elements and seed 5 that is index
            // 3 + 5 % 7 = 8.
            Element *victim = all.at(3 + int(seed % unsigned(all.size() - 3)));
            victim->setAttribute(QStringLiteral("style"), QStringLiteral("width:50px;float:right"));
            // When the first child is text its data changes too, so a text change joins the style
            // change.
            if (Node *t = victim->firstChild(); t && t->isText())
                t->asText()->setData(QStringLiteral("changed text"));
            (void)l.view->getContentClientRects(body);
            // Removes the element in the middle of the list taken before the changes.
            all.at(all.size() / 2)->removeNode(true);
            // a layout made from scratch on the same document agrees
            RenderedDocument fresh(l.doc.get(), QSizeF(300, 200));
            const std::string a = l.dump().toStdString(), b = layout::dumpLayout(fresh.layout()).toStdString();
            EXPECT_EQ(a, b);
            // checkTree lists the problems it finds; joined they must form the empty string.
            EXPECT_EQ(l.view->layout().checkTree().join(u'\n').toStdString(), "");
        }
    }
}

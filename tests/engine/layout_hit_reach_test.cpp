// Hit tests pass over the boxes whose reach is away from the point: over a
// grid of points they find what visiting every box finds, in documents
// where content lies outside its parent's box, and after edits that move
// boxes without laying out their parents' neighbours again.
#include "LayoutTestSupport.h"

#include "engine/dom/Element.h"
#include "engine/layout/DocumentLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mirevo::engine;
using mirevo::engine::test::LaidOut;

namespace {

// Every point of a grid over the viewport (and a margin around it), at the
// layout's scroll position: both searches agree.
void expectSameHits(LaidOut &l, const char *name, qreal step = 6)
{
    // elementAt takes viewport points and hitText takes document points; the grid is in viewport
    // coordinates.
    layout::DocumentLayout &layout = l.view->layout();
    const QSizeF vp = layout.viewportSize();
    // Both loops stop after five differences, so one broken layout does not flood the log.
    int differences = 0;
    // The grid runs 10px beyond each edge, so boxes that stick out of the viewport are covered
    // too; points are 6px apart by default.
    for (qreal y = -10; y < vp.height() + 10 && differences < 5; y += step) {
        for (qreal x = -10; x < vp.width() + 10 && differences < 5; x += step) {
            const QPointF p(x, y);
            const layout::NodeRef fast = layout.elementAt(p);
            // elementAtVisitingAll checks every box and serves as the reference for the search
            // that skips boxes.
            const layout::NodeRef all = layout.elementAtVisitingAll(p);
            if (fast != all) {
                ++differences;
                ADD_FAILURE() << name << ": element at " << x << "," << y;
            }
            // The scroll offset is added because hitText works in document coordinates.
            const QPointF doc = p + layout.scrollPosition();
            layout::NodeRef fastNode = nullptr, allNode = nullptr;
            int fastOffset = -1, allOffset = -1;
            const bool fastFound = layout.hitText(doc, fastNode, fastOffset);
            const bool allFound = layout.hitTextVisitingAll(doc, allNode, allOffset);
            // The found flag, the node and the offset must all agree.
            if (fastFound != allFound || fastNode != allNode || fastOffset != allOffset) {
                ++differences;
                ADD_FAILURE() << name << ": caret place at " << x << "," << y << " offsets " << fastOffset << " and "
                              << allOffset;
            }
        }
    }
}

// Builds n numbered paragraphs with the given inline style, each long enough to wrap in the narrow
// views.
QString paragraphs(int n, const char *style = "")
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<p style=\"%1\">Paragraph %2 with a few words to break into lines here</p>")
                   .arg(QLatin1String(style))
                   .arg(i);
    return out;
}

} // namespace

TEST(LayoutHitReach, FindsWhatVisitingEveryBoxFinds)
{
    struct Case
    {
        const char *name;
        QString html;
    };
    const QString many = paragraphs(12);
    // Each case places content outside its parent's box in a different way: negative indent or
    // margins, relative offsets, absolute and fixed boxes, floats, overflowing cells, clipping,
    // inline blocks, right-to-left text and vertical writing.
    const Case cases[] = {
        {"plain paragraphs", QStringLiteral("<body><div>%1</div></body>").arg(many)},
        {"negative indent and margins",
         QStringLiteral("<body style='margin:30px'><div><p style='text-indent:-25px'>Hanging first line of words "
                        "that wrap</p><p style='margin-left:-20px;margin-top:-15px'>Pulled up and left</p>%1</div>"
                        "</body>")
             .arg(paragraphs(3))},
        {"relative blocks and spans",
         QStringLiteral("<body><div><p style='position:relative;top:-30px;left:40px'>Moved up over the one before"
                        "</p><p>Some <span style='position:relative;top:25px;left:-30px'>moved words</span> in a "
                        "line</p>%1</div></body>")
             .arg(paragraphs(3))},
        {"absolute and fixed boxes",
         QStringLiteral("<body><div><p>Before</p><div style='position:absolute;left:200px;top:150px;width:80px'>"
                        "Absolute words</div><p>Between<span style='position:fixed;left:5px;top:250px'>fixed</span>"
                        "</p>%1</div></body>")
             .arg(paragraphs(3))},
        {"floats", QStringLiteral("<body><div><p><img style='float:right;width:60px;height:90px'>Text beside a "
                                  "float that hangs below its paragraph</p>%1</div></body>")
                       .arg(paragraphs(3))},
        {"tables with spans, alignment and overflowing cells",
         QStringLiteral("<body><div><table border=1 style='width:200px'><tr><td rowspan=2 style='vertical-align:"
                        "bottom'>Spanning<br>two rows</td><td style='height:60px;vertical-align:middle'>Middle</td>"
                        "</tr><tr><td style='width:30px'>Averyveryverylongunbreakablewordthatoverflows</td></tr>"
                        "</table>%1</div></body>")
             .arg(paragraphs(3))},
        {"a scrolled box that clips",
         QStringLiteral("<body><div id=s style='overflow:hidden;height:60px'>%1</div>%2</body>")
             .arg(paragraphs(4), paragraphs(2))},
        {"inline blocks and right to left",
         QStringLiteral("<body dir=rtl><div><p>Words <span style='display:inline-block;width:70px;height:40px;"
                        "margin-top:-20px'>inline block</span> after it</p>%1</div></body>")
             .arg(paragraphs(3))},
        {"a turned box", QStringLiteral("<body><div style='writing-mode:tb-rl;width:120px;height:100px'>Turned "
                                        "text in a box</div>%1</body>")
                             .arg(paragraphs(3))},
        // a long run of blocks, some drawn above the ones before them: a
        // search passing over the far ones finds the same nearest line
        {"many blocks, later ones pulled above earlier ones",
         QStringLiteral("<body><div><div>%1<p style='margin-top:-90px;margin-left:150px'>Pulled up over the ones "
                        "before</p>%2<div style='position:relative;top:-70px;left:60px'><p>Moved up in a block</p>"
                        "</div>%3<p style='float:left;width:90px'>Floating words</p>%4<p dir=rtl>Right to left "
                        "words after them</p>%5</div></div></body>")
             .arg(paragraphs(10), paragraphs(8), paragraphs(8), paragraphs(6), paragraphs(10))},
    };
    for (const Case &c : cases) {
        // Every case is laid out in a 400×300 viewport.
        LaidOut l(c.html, 400, 300);
        expectSameHits(l, c.name);
        // Only the clipping case has an element with id s, so only there is its inner scroll
        // checked as well.
        if (Element *s = l.byId("s")) {
            l.view->layout().setScrollTop(s, 40);
            expectSameHits(l, c.name);
        }
        // scrolled down the document, and further
        l.view->layout().scrollTo(QPointF(0, 120));
        expectSameHits(l, c.name);
        // 900 scrolls further down, and both searches must still agree wherever the scroll ends.
        l.view->layout().scrollTo(QPointF(0, 900));
        expectSameHits(l, c.name);
    }
}

TEST(LayoutHitReach, StaysRightAfterEditsThatMoveBoxes)
{
    struct Edit
    {
        const char *name;
        std::function<void(LaidOut &)> apply;
    };
    // The rowspan cell is centred vertically, so when its neighbour grows the cell's text moves
    // inside it.
    const QString html = QStringLiteral(
        "<body><div id=d><p id=a>First paragraph with words</p><table border=1 id=t><tr><td rowspan=2 id=c "
        "style='vertical-align:middle'>cell</td><td>one</td></tr><tr><td id=c2>two</td></tr></table>"
        "<p id=b>Second paragraph with some more words</p>%1</div></body>")
                             .arg(paragraphs(6));
    // Each edit moves boxes: relative offsets in both directions, a growing cell, a paragraph
    // inserted before a or removed, and a negative indent.
    const Edit edits[] = {
        {"a paragraph made relative and moved up",
         [](LaidOut &l) { l.byId("b")->setAttribute(QStringLiteral("style"), QStringLiteral("position:relative;top:-40px")); }},
        {"a paragraph made relative and moved down",
         [](LaidOut &l) { l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("position:relative;top:50px;left:30px")); }},
        {"a cell grows",
         [](LaidOut &l) {
             l.byId("c2")->setInnerHTML(QStringLiteral("two<br>lines<br>and<br>more<br>lines"));
         }},
        {"a paragraph inserted at the start",
         [](LaidOut &l) {
             Element *p = l.doc->createElement(QStringLiteral("p"));
             p->setInnerHTML(QStringLiteral("A new paragraph long enough to take two lines of the narrow view"));
             l.byId("d")->insertBefore(p, l.byId("a"));
         }},
        {"a negative indent set", [](LaidOut &l) {
             l.byId("a")->setAttribute(QStringLiteral("style"), QStringLiteral("text-indent:-30px"));
         }},
        {"a paragraph removed", [](LaidOut &l) { l.byId("d")->removeChild(l.byId("a")); }},
    };
    for (const Edit &e : edits) {
        // Every edit gets its own 300×400 layout, checked once before the edit so the hit areas
        // exist before the change.
        LaidOut l(html, 300, 400);
        expectSameHits(l, e.name);
        e.apply(l);
        // After the edit, boxes that moved must be found where they now are, not where the first
        // layout put them.
        expectSameHits(l, e.name);
    }
}

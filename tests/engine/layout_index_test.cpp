#include "LayoutTestSupport.h"

#include "engine/dom/Text.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace mirevo::engine;
using namespace mirevo::engine::layout;
using namespace mirevo::engine::test;

namespace {

// Every paragraph the box tree holds right now.
QSet<const InlineContent *> liveParagraphs(DocumentLayout &layout)
{
    QSet<const InlineContent *> live;
    std::function<void(const LayoutBox *)> walk = [&](const LayoutBox *b) {
        if (b->inlines)
            live.insert(b->inlines.get());
        b->forEachChild([&](const LayoutBox *c) { walk(c); });
    };
    walk(layout.viewportBox());
    return live;
}

// The paragraphs listed for a node and its descendants must all be in the
// tree; one that is not points at freed memory.
void expectIndexLive(DocumentLayout &layout, Node *top)
{
    const auto live = liveParagraphs(layout);
    std::function<void(Node *)> check = [&](Node *n) {
        for (const InlineContent *ic : layout.paragraphsOf(n))
            EXPECT_TRUE(live.contains(ic)) << "stale paragraph for " << n->nodeName().toStdString();
        for (Node *c = n->firstChild(); c; c = c->nextSibling())
            check(c);
    };
    check(top);
}

} // namespace

// Empty inline elements open a paragraph that is then thrown away; the
// index must forget it, before and after the subtree is rebuilt.
TEST(LayoutIndex, EmptyInlineLeavesNoStaleParagraph)
{
    const char *const cases[] = {
        // a block holding only the empty inline keeps no paragraph
        "<body style='margin:0'><p id=p style='margin:0;width:200px'><span id=s></span></p></body>",
        // the same inside a table cell, nested
        "<body style='margin:0'><table><tr><td id=p style='width:200px'><span id=s><b></b></span></td></tr></table></body>",
        // an empty run before a block child
        "<body style='margin:0'><div id=p style='width:200px'><span id=s><i></i></span><div>x</div></div></body>",
    };
    for (const char *html : cases) {
        SCOPED_TRACE(html);
        LaidOut l(QString::fromLatin1(html));
        Element *s = l.byId("s");
        ASSERT_TRUE(s);
        DocumentLayout &layout = l.view->layout();
        expectIndexLive(layout, l.doc->body());
        for (const QRectF &r : l.view->getClientRects(s))
            EXPECT_TRUE(r.isNull()); // an empty place, no fragment
        EXPECT_TRUE(l.view->getBoundingClientRect(s).isNull());

        // text into the span: rebuilt incrementally, one fragment where the text is
        Node *text = s->appendChild(l.doc->createTextNode(QStringLiteral("word")));
        const auto rects = l.view->getClientRects(s);
        ASSERT_EQ(rects.size(), 1);
        EXPECT_GT(rects[0].width(), 0);
        EXPECT_GT(rects[0].height(), 0);
        EXPECT_TRUE(l.box("p").contains(rects[0].center()));
        const auto range = l.view->getClientRects(text, 0, text, 4);
        ASSERT_EQ(range.size(), 1);
        EXPECT_DOUBLE_EQ(range[0].left(), rects[0].left());
        EXPECT_DOUBLE_EQ(range[0].right(), rects[0].right());
        expectIndexLive(layout, l.doc->body());

        // emptied again, then restyled: back to no fragments
        auto noFragment = [&] {
            for (const QRectF &r : l.view->getClientRects(s))
                EXPECT_TRUE(r.isNull());
        };
        s->removeChild(text);
        noFragment();
        expectIndexLive(layout, l.doc->body());
        s->setAttribute(QStringLiteral("style"), QStringLiteral("color:red"));
        noFragment();
        EXPECT_EQ(l.view->offsetWidth(s), 0);
        expectIndexLive(layout, l.doc->body());
    }
}

// The index of nodes to paragraphs answers as a multi-hash does (every
// entry, newest first, duplicates kept, all of a pair taken out at once)
// through a long run of entries and removals over a few nodes.
TEST(LayoutIndex, ParagraphIndexAnswersAsAMultiHash)
{
    int nodes[5];
    InlineContent paragraphs[4];
    ParagraphIndex index;
    QMultiHash<NodeRef, InlineContent *> model;
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        NodeRef node = &nodes[next(5)];
        InlineContent *ic = &paragraphs[next(4)];
        if (next(5) < 3) {
            index.insert(node, ic);
            model.insert(node, ic);
        } else {
            index.remove(node, ic);
            model.remove(node, ic);
        }
        for (const int &n : nodes) {
            ASSERT_EQ(index.contains(&n), model.contains(&n)) << "step " << step;
            ASSERT_EQ(index.values(&n), model.values(&n)) << "step " << step;
        }
        qsizetype entries = 0;
        index.forEach([&](NodeRef n, InlineContent *p) {
            ++entries;
            EXPECT_TRUE(model.contains(n, p));
        });
        ASSERT_EQ(entries, model.size()) << "step " << step;
    }
}

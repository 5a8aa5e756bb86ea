// The compose view lays out again only what a list edit touches; after any
// run of edits its layout must equal a fresh layout of the same document.
#include "ListTestFrame.h"

#include "engine/dom/Element.h"
#include "engine/layout/LayoutDump.h"
#include "engine/layout/RenderedDocument.h"

#include <gtest/gtest.h>

#include <random>

using namespace mirevo;

namespace {

#define C(x) "<div id=listcover dir=ltr olist=1 lvl=1 lstart=1 ltype=1 lseperator=\".\">" x "</div>"
#define N(x) "<div id=listcover dir=ltr olist=1 lvl=2 lstart=1 ltype=2 lseperator=\".\">" x "</div>"
#define I(m, x) "<p listitem=1 bval=\"" m "\">" x "</p>"

// Items at two levels, one long enough to wrap, one empty, numbers whose
// markers change width when they move (9. to 10.).
const char *const kList =
    "<p dir=ltr name=parablock>before</p>" C(
        I("1.", "one") I("2.", "two words") I("3.", "three") N(I("a.", "nested a") I("b.", "nested b") I("c.", ""))
            I("4.", "a long item whose text goes on and on so that it needs more than one line in the view, "
                    "and on a little more to be sure of it")
                I("5.", "five") I("6.", "six") I("7.", "seven") I("8.", "eight") I("9.", "nine") I("10.", "ten"))
        "<p dir=ltr name=parablock>after|</p>";

// Walks the subtree in document order and collects every P, nested items included. Passing root to
// nextInPreOrder keeps the walk inside it.
QList<engine::Element *> paragraphs(engine::Element *root)
{
    QList<engine::Element *> out;
    for (engine::Node *n = root->firstChild(); n; n = n->nextInPreOrder(root))
        if (n->isElement() && n->asElement()->tagName() == u"P")
            out << n->asElement();
    return out;
}

// Caret at the start, the end or the middle of a paragraph's text.
void placeCaret(test::ListFrame &f, engine::Element *p, int where)
{
    // Records the first and last text nodes, since an item's text may be split over several nodes.
    engine::Node *first = nullptr, *last = nullptr;
    for (engine::Node *n = p->firstChild(); n; n = n->nextInPreOrder(p))
        if (n->isText()) {
            if (!first)
                first = n;
            last = n;
        }
    // An empty paragraph, such as the "c." item, has no text, so the caret falls back to offset 0
    // in the element. Where 2 puts it at half the first text, for example offset 2 in "five".
    engine::DomPosition pos{p, 0};
    if (first && where == 0)
        pos = {first, 0};
    else if (last && where == 1)
        pos = {last, int(last->asText()->length())};
    else if (first)
        pos = {first, int(first->asText()->length()) / 2};
    f.frame.com_le->selection()->setCaret(pos);
}

// Lays out the same document at the same viewport size in a new RenderedDocument. This gives a
// from-scratch reference to compare against the incrementally updated view.
std::string freshDump(test::ListFrame &f)
{
    engine::RenderedDocument *shown = f.frame.com_le->rendered();
    engine::RenderedDocument fresh(shown->document(), shown->viewportSize());
    return engine::layout::dumpLayout(fresh.layout()).toStdString();
}

} // namespace

// Six seeds each run 40 random edits. After every edit, the live layout must dump identically to a
// fresh one.
TEST(ListRelayout, RandomListEditsLayOutAsAFreshLayoutDoes)
{
    const char *const names[] = {"Enter", "Tab", "Shift+Tab", "Delete", "Backspace", "type", "undo", "redo"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        test::ListFrame f(QString::fromUtf8(kList));
        // Wide enough for most items on one line, narrow enough to wrap the long one.
        f.frame.com_le->rendered()->setViewportSize(QSizeF(300, 400));
        engine::layout::DocumentLayout &shown = f.frame.com_le->rendered()->layout();
        const std::string first = engine::layout::dumpLayout(shown).toStdString();
        // The root box must start at 0,0 and be 300 wide, which confirms the viewport size took
        // effect before comparing.
        ASSERT_TRUE(first.starts_with("HTML 0,0 300x")) << first;
        // The two layouts must already agree before any edit, so later mismatches come from the
        // edits.
        ASSERT_EQ(first, freshDump(f));
        // A fixed seed makes each run repeatable, so a failing sequence can be replayed from the
        // seed and the logged steps.
        std::mt19937 rng(seed);
        QStringList done;
        for (int step = 0; step < 40; ++step) {
            // Paragraphs are collected again each step because Enter, Delete and Backspace add or
            // remove them.
            const QList<engine::Element *> ps = paragraphs(f.frame.ComposeRoot());
            ASSERT_FALSE(ps.isEmpty());
            const int op = int(rng() % std::size(names));
            engine::Element *p = ps.at(int(rng() % unsigned(ps.size())));
            const int where = int(rng() % 3);
            // Logs each step as name, paragraph index and caret place, and the failure message
            // prints the whole sequence.
            done << QStringLiteral("%1 at %2/%3").arg(QLatin1String(names[op])).arg(ps.indexOf(p)).arg(where);
            // Only the six editing operations move the caret. Undo and redo act where the document
            // leaves it.
            if (op < 6)
                placeCaret(f, p, where);
            switch (op) {
            case 0: f.key(Qt::Key_Return); break;
            case 1: f.key(Qt::Key_Tab); break;
            case 2: f.key(Qt::Key_Tab, Qt::ShiftModifier); break;
            case 3: f.key(Qt::Key_Delete); break;
            case 4: f.key(Qt::Key_Backspace); break;
            case 5: f.type(QStringLiteral("x")); break;
            case 6: f.ed->UndoCompose(); break;
            case 7: f.ed->RedoCompose(); break;
            }
            f.ed->CloseUndoStep();
            // shown refers to the live layout, which the edits updated in place; its dump must
            // match a full layout of the same document.
            const std::string incremental = engine::layout::dumpLayout(shown).toStdString();
            ASSERT_EQ(incremental, freshDump(f)) << done.join(u", ").toStdString();
        }
    }
}

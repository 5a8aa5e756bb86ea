/*
 * Maps tree places (a container node with an offset) to integer markup positions and back, and
 * orders two places in document order. sizeOf counts a subtree's positions, and startOf sums the
 * sizes of earlier siblings on each ancestor level. of and resolve are inverse walks over those
 * same counts, so a change to the counting has to be made in sizeOf and resolve together. compare
 * never sums sizes: it compares paths of child indices instead.
 */
#include "engine/editing/MarkupPosition.h"

#include "engine/dom/Document.h"

#include <QVarLengthArray>

namespace mirevo::engine::MarkupPosition {

bool holdsNoPlace(const Node *n)
{
    return n->isComment() || (n->isElement() && static_cast<const Element *>(n)->isVoidElement());
}

int sizeOf(const Node *node)
{
    if (node->isText())
        return static_cast<const Text *>(node)->length();
    if (holdsNoPlace(node))
        return 2;
    int size = 2;
    // The pre-order walk visits every descendant once, so an element adds only its own two tags
    // here. Example: <p>ab<br></p> is 2 + 2 + 2 = 6.
    for (const Node *n = node->firstChild(); n; n = n->nextInPreOrder(node)) {
        if (n->isText())
            size += static_cast<const Text *>(n)->length();
        else if (n->isComment())
            size += 2;
        else
            size += 2; // the element's own tags; its content follows in the walk
    }
    return size;
}

// Position just before the node's start tag (or its first character).
static int startOf(const Node *node)
{
    // Each ancestor level adds one for that parent's start tag plus the full sizes of the earlier
    // siblings. The climb stops at the root element, which therefore starts at 0.
    int pos = 0;
    for (const Node *n = node; n->parentElement(); n = n->parentElement()) {
        pos += 1; // the parent's start tag
        for (const Node *s = n->previousSibling(); s; s = s->previousSibling())
            pos += sizeOf(s);
    }
    return pos;
}

int of(const Node *container, int offset)
{
    if (!container || !container->isConnected())
        return -1;
    if (container->isText())
        return startOf(container) + qBound(0, offset, static_cast<const Text *>(container)->length());
    // The +1 steps past the container's own start tag. An offset past the last child stops at the
    // end of the content.
    int pos = startOf(container) + 1;
    int i = 0;
    for (const Node *c = container->firstChild(); c && i < offset; c = c->nextSibling(), ++i)
        pos += sizeOf(c);
    return pos;
}

bool resolve(const Document *document, int position, Node *&container, int &offset)
{
    Element *root = document->documentElement();
    if (!root)
        return false;
    const int total = sizeOf(root);
    // Clamped to 1..total-1, which lies inside the root's start and end tags: with a root of size
    // 6, position 9 becomes 5.
    int p = qBound(1, position, qMax(1, total - 1));
    Node *el = root;
    int base = 1;
    for (;;) {
        int i = 0;
        Node *c = el->firstChild();
        bool descended = false;
        for (; c; c = c->nextSibling(), ++i) {
            // At base a text does not stop the walk here: the next test puts that position into
            // the text at offset 0. A position at a text's end likewise stays in that text.
            if (p == base && !c->isText()) {
                container = el;
                offset = i;
                return true;
            }
            const int s = sizeOf(c);
            if (c->isText() && p <= base + s) {
                container = c;
                offset = p - base;
                return true;
            }
            if (p < base + s) {
                // A position strictly inside a comment or void element, such as base + 1, resolves
                // to the place after it.
                if (holdsNoPlace(c)) {
                    // Nothing stands inside: the place after it.
                    container = el;
                    offset = i + 1;
                    return true;
                }
                el = c;
                // base now includes the child's start tag, so it marks the first position of the
                // child's content.
                base += 1;
                descended = true;
                break;
            }
            base += s;
        }
        // Having passed every child, p lies at the end of el's content, and the offset is the
        // child count.
        if (!descended) {
            container = el;
            offset = i;
            return true;
        }
    }
}

namespace {
enum Kind : quint8 { Descend, Boundary, TextOffset };
struct Step {
    Kind kind;
    int value;
};
using Steps = QVarLengthArray<Step, 32>;

// The path from the top of c's tree down to the place; returns that top.
const Node *steps(const Node *c, int o, Steps &out)
{
    if (c->isText()) {
        const int len = static_cast<const Text *>(c)->length();
        // A text edge is recast as the boundary before or after the text in its parent, so that
        // (text "ab", 2) and (parent, index + 1) get the same path.
        if ((o <= 0 || o >= len) && c->parentElement()) {
            const int index = c->indexInParent();
            return steps(c->parentElement(), o <= 0 ? index : index + 1, out);
        }
    }
    QVarLengthArray<int, 32> up;
    const Node *n = c;
    for (; n->parentElement(); n = n->parentElement())
        up.append(n->indexInParent());
    // The indices were gathered bottom-up; reversed, they give the Descend steps from the top.
    for (qsizetype i = up.size() - 1; i >= 0; --i)
        out.append({Descend, up[i]});
    out.append({c->isText() ? TextOffset : Boundary, o});
    return n;
}
} // namespace

int compare(const Node *c1, int o1, const Node *c2, int o2)
{
    // Offsets are compared directly only when the shared container is an element, or when both
    // offsets lie strictly inside the text. Edge offsets take the path route so that they match
    // the parent's boundaries.
    if (c1 == c2 && !(c1->isText() && (o1 <= 0 || o2 <= 0 || o1 >= static_cast<const Text *>(c1)->length()
                                       || o2 >= static_cast<const Text *>(c1)->length())))
        return o1 < o2 ? -1 : (o1 > o2 ? 1 : 0);
    Steps a, b;
    // Different tops mean different trees, and such places compare equal.
    if (steps(c1, o1, a) != steps(c2, o2, b))
        return 0;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype j = 0; j < n; ++j) {
        const Step x = a[j], y = b[j];
        if (x.kind == Descend && y.kind == Descend) {
            if (x.value != y.value)
                return x.value < y.value ? -1 : 1;
            continue;
        }
        // A boundary at offset o lies before child y when o <= y: boundary 2 comes before child 2
        // and after child 1.
        if (x.kind != Descend && y.kind == Descend)
            return x.value <= y.value ? -1 : 1;
        if (x.kind == Descend && y.kind != Descend)
            return y.value <= x.value ? 1 : -1;
        return x.value < y.value ? -1 : (x.value > y.value ? 1 : 0);
    }
    return 0;
}

} // namespace mirevo::engine::MarkupPosition

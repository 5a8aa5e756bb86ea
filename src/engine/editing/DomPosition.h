#pragma once
#include <QtGlobal>

namespace mirevo::engine {

class Element;
class Node;
class Text;

// A boundary point of the tree: a character offset in a text node, or a
// child index in an element (offset n = before child n).
struct DomPosition
{
    Node *node = nullptr;
    int offset = 0;

    bool isNull() const { return node == nullptr; }
    bool isInText() const;
    Text *text() const;
    Element *container() const;  // the element holding the position
    bool operator==(const DomPosition &o) const { return node == o.node && offset == o.offset; }
    bool operator!=(const DomPosition &o) const { return !(*this == o); }

    static DomPosition before(Node *n);
    static DomPosition after(Node *n);
    // The position clamped into the tree: a detached node or an offset
    // past the end is brought back to the nearest valid place under root.
    DomPosition clamped(Element *root) const;
};

// -1, 0 or 1 as a lies before, at or after b in document order
// (MarkupPosition::compare: a text's edge and the place beside the text are
// the same place).
int comparePositions(const DomPosition &a, const DomPosition &b);

namespace edit {

// Block-level box (P, DIV, LI, TD, H1...), from the computed display.
bool isBlock(const Node *node);
// Shown at all (not in HEAD, SCRIPT, STYLE or display: none).
bool isRendered(const Node *node);
// Replaced or atomic inline content a caret steps over as one unit.
bool isAtomic(const Node *node);
// The nearest block at or above n, staying inside root.
Element *blockOf(const Node *n, const Element *root);
// Whether content at n may be changed: contenteditable="false" closes a
// region, contenteditable="true" opens one, designMode covers everything.
bool isEditable(const Node *n, bool designMode);
// Element under which editing stays: the nearest contenteditable host,
// or the body.
Element *editingHost(const Node *n, bool designMode);
// A BR with nothing shown after it in its block: it makes no line of its
// own (it holds an empty paragraph open, or ends the last line).
bool isTrailingBreak(const Node *br);
// unselectable="on" on n or an ancestor.
bool isUnselectable(const Node *n);
// Where a caret goes at the start (or end) of the content of a node:
// inside its first (last) shown text when there is one.
DomPosition firstPositionIn(Node *n);
DomPosition lastPositionIn(Node *n);

} // namespace edit

} // namespace mirevo::engine

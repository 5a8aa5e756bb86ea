#pragma once

// A reference to a node that can't dangle.
//
// Code that keeps a node across events (a selected picture, the caret's
// element, a document's root element ...) keeps a NodeHandle, never a raw
// pointer: removed nodes are freed by the editing services once control
// is back in the event loop (MarkupServices::setReleaseRemovedNodes), and
// a whole document goes when its view loads another.
//
//   ElementHandle picture = img;          // from a raw pointer
//   ...
//   if (Element *e = picture.get())       // null once img left the tree
//       e->setAttribute(u"width", u"20");
//
// get() gives the node only while it is in its document's tree: a node
// taken out (and not yet put back), freed, or of a document that is gone
// reads as null. A node that undo puts back reads again. Handles are
// cheap to copy; comparing two compares the nodes they were made from.

#include "engine/dom/Element.h"
#include "engine/dom/Node.h"
#include "engine/dom/Text.h"

#include <memory>

namespace mirevo::engine {

// Shared by every handle of one node; the document clears `node` when it
// frees the node (or dies).
struct NodeAnchor {
    Node *node = nullptr;
};

// The anchor of `node` (made on first use); nullptr for nullptr.
std::shared_ptr<NodeAnchor> AnchorOf(const Node *node);
// True when `node` is in its document's tree.
bool NodeIsInTree(const Node *node);

template <class T> class NodeHandle {
public:
    NodeHandle() = default;
    NodeHandle(T *node) : m_anchor(AnchorOf(node)) {} // NOLINT: made from a pointer on purpose
    NodeHandle &operator=(T *node)
    {
        m_anchor = AnchorOf(node);
        return *this;
    }

    // The node while it is in its document's tree, else nullptr.
    T *get() const
    {
        Node *n = m_anchor ? m_anchor->node : nullptr;
        return n && NodeIsInTree(n) ? static_cast<T *>(n) : nullptr;
    }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Forgets the node.
    void reset() { m_anchor.reset(); }
    // Made from a node (which may have gone since).
    bool isSet() const { return m_anchor != nullptr; }

    bool operator==(const NodeHandle &other) const { return m_anchor == other.m_anchor; }
    friend bool operator==(const NodeHandle &h, const T *node) { return h.get() == node; }

private:
    std::shared_ptr<NodeAnchor> m_anchor;
};

using ElementHandle = NodeHandle<Element>;

} // namespace mirevo::engine

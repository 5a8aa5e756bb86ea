/*
 * Holds the node tree as intrusive links: each node has its parent, first and last child, previous
 * and next sibling, and a child count. linkBefore and unlink change only these links. The public
 * mutators wrap them with adoption between documents, Document::childListChanged and a
 * MutationRecord passed to Document::notify. Steps that do several changes run inside a
 * Document::CompoundChange. Each parent also caches the last computed child index (m_indexHint),
 * and every link change either keeps that cache correct or clears it.
 */
#include "engine/dom/Node.h"

#include "engine/dom/Document.h"

#include <optional>

namespace mirevo::engine {

Node::Node(Document *document, NodeType type) : m_document(document), m_type(type) {}

// Only nodes for which AnchorOf was ever called report their destruction to the document.
Node::~Node()
{
    if (m_anchored)
        m_document->nodeFreed(this);
}

// One anchor per node is kept in the document's map and created on first request, so later calls
// share the same anchor. A null node gives a null anchor.
std::shared_ptr<NodeAnchor> AnchorOf(const Node *node)
{
    if (!node)
        return nullptr;
    std::shared_ptr<NodeAnchor> &anchor = node->m_document->m_anchors[node];
    if (!anchor)
        anchor = std::make_shared<NodeAnchor>(NodeAnchor{const_cast<Node *>(node)});
    const_cast<Node *>(node)->m_anchored = true;
    return anchor;
}

bool NodeIsInTree(const Node *node) { return node && node->isConnected(); }

Element *Node::asElement() { return isElement() ? static_cast<Element *>(this) : nullptr; }
const Element *Node::asElement() const { return isElement() ? static_cast<const Element *>(this) : nullptr; }
Text *Node::asText() { return isText() ? static_cast<Text *>(this) : nullptr; }
const Text *Node::asText() const { return isText() ? static_cast<const Text *>(this) : nullptr; }

QList<Node *> Node::childNodes() const
{
    QList<Node *> out;
    for (Node *c = m_firstChild; c; c = c->m_next)
        out.append(c);
    return out;
}

int Node::childNodeCount() const { return m_childCount; }

// Example: the hint is a child H at index 10 and the node asked about is two after H. The backward
// walk meets H after one step (before = 1), so the index is 10 + 1 + 1 = 12. The answer becomes
// the new hint.
int Node::indexInParent() const
{
    if (!m_parent)
        return -1;
    // Back to the first child, and both ways to the parent's last answer,
    // whichever is met first: a child of a long list next to the last one
    // asked about costs a few steps.
    const Node *hint = m_parent->m_indexHint;
    int index = 0;
    if (hint == this) {
        index = m_parent->m_indexHintValue;
    } else {
        int before = 0, after = 0;
        // With no hint, only the backward walk runs, and it counts back to the first child.
        const Node *back = m_prev, *ahead = hint ? m_next : nullptr;
        for (;;) {
            if (!back) {
                index = before;
                break;
            }
            if (back == hint) {
                index = m_parent->m_indexHintValue + before + 1;
                break;
            }
            ++before;
            back = back->m_prev;
            if (ahead) {
                if (ahead == hint) {
                    index = m_parent->m_indexHintValue - after - 1;
                    break;
                }
                ++after;
                ahead = ahead->m_next;
            }
        }
    }
    m_parent->m_indexHint = this;
    m_parent->m_indexHintValue = index;
    return index;
}

bool Node::contains(const Node *other) const
{
    for (const Node *n = other; n; n = n->m_parent)
        if (n == this)
            return true;
    return false;
}

bool Node::isConnected() const
{
    const Node *n = this;
    while (n->m_parent)
        n = n->m_parent;
    // True only when the topmost ancestor is the document's root element; a detached subtree is
    // never connected, however deep it is.
    return n == m_document->documentElement();
}

Node *Node::nextInPreOrder(const Node *within) const
{
    if (m_firstChild)
        return m_firstChild;
    return nextSkippingChildren(within);
}

// The climb stops at within, so a pre-order walk bounded by within never returns within's own next
// sibling.
Node *Node::nextSkippingChildren(const Node *within) const
{
    for (const Node *n = this; n && n != within; n = n->m_parent) {
        if (n->m_next)
            return n->m_next;
    }
    return nullptr;
}

// Gives the deepest last descendant of the previous sibling, or the parent when there is no
// previous sibling.
Node *Node::previousInPreOrder() const
{
    if (!m_prev)
        return m_parent;
    Node *n = m_prev;
    while (n->m_lastChild)
        n = n->m_lastChild;
    return n;
}

// Refuses a child that is another document's root element, a void or non-element parent, an insert
// that would make a cycle, and a reference that is not one of this node's children or is the child
// itself.
bool Node::canInsert(const Node *child, const Node *reference) const
{
    if (!child || !isElement())
        return false;
    if (child->m_document != m_document && child == child->m_document->documentElement())
        return false;
    if (static_cast<const Element *>(this)->isVoidElement())
        return false;
    if (child->contains(this))
        return false; // into itself or its own descendant
    if (reference && (reference->m_parent != this || reference == child))
        return false;
    return true;
}

// Links without notifying anyone. A null reference appends the child. The index hint keeps its
// value when the child goes right after it or at the end, goes up by one when the child goes right
// before it, and is cleared in any other case.
void Node::linkBefore(Node *child, Node *reference)
{
    ++m_childCount;
    // the hint keeps its place when the child goes right after it or last
    if (m_indexHint) {
        if (reference == m_indexHint)
            ++m_indexHintValue;
        else if (reference && reference != m_indexHint->m_next)
            m_indexHint = nullptr;
    }
    child->m_parent = static_cast<Element *>(this);
    if (reference) {
        child->m_next = reference;
        child->m_prev = reference->m_prev;
        if (reference->m_prev)
            reference->m_prev->m_next = child;
        else
            m_firstChild = child;
        reference->m_prev = child;
    } else {
        child->m_prev = m_lastChild;
        child->m_next = nullptr;
        if (m_lastChild)
            m_lastChild->m_next = child;
        else
            m_firstChild = child;
        m_lastChild = child;
    }
}

void Node::unlink()
{
    Node *parent = m_parent;
    if (!parent)
        return;
    --parent->m_childCount;
    if (const Node *hint = parent->m_indexHint) {
        if (hint == this) {
            // The removed hint moves to the previous sibling, one index lower, or else to the next
            // sibling, which takes over the same index.
            parent->m_indexHint = m_prev ? m_prev : m_next;
            if (m_prev)
                --parent->m_indexHintValue;
        } else if (hint->m_prev == this) {
            --parent->m_indexHintValue;
        } else if (hint->m_next != this && m_next) {
            // With no next sibling the removed node was last, after the hint, so the hint's index
            // is still correct.
            parent->m_indexHint = nullptr;  // before or after it: not known
        }
    }
    if (m_prev)
        m_prev->m_next = m_next;
    else
        parent->m_firstChild = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    else
        parent->m_lastChild = m_prev;
    m_prev = m_next = nullptr;
    m_parent = nullptr;
}

Node *Node::appendChild(Node *child) { return insertBefore(child, nullptr); }

Node *Node::insertBefore(Node *child, Node *reference)
{
    if (!canInsert(child, reference))
        return nullptr;
    if (reference == child)
        return child;
    if (child->m_document != m_document)
        m_document->adoptNode(child);
    // The compound bracket is opened only for a move, so that the removal and the insertion reach
    // observers as one change.
    std::optional<Document::CompoundChange> move;
    if (child->m_parent) {
        move.emplace(m_document);
        child->m_parent->removeChild(child);
    }
    linkBefore(child, reference);
    m_document->childListChanged(static_cast<Element *>(this), child);
    MutationRecord r{MutationRecord::ChildInserted};
    r.parent = static_cast<Element *>(this);
    r.node = child;
    // The sibling fields are read after linking, so they describe the node's new place.
    r.previousSibling = child->m_prev;
    r.nextSibling = child->m_next;
    m_document->notify(r);
    return child;
}

Node *Node::removeChild(Node *child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    // The record is filled before unlink, because unlink clears the sibling pointers.
    MutationRecord r{MutationRecord::ChildRemoved};
    r.parent = static_cast<Element *>(this);
    r.node = child;
    r.previousSibling = child->m_prev;
    r.nextSibling = child->m_next;
    child->unlink();
    m_document->childListChanged(static_cast<Element *>(this), child, r.previousSibling, r.nextSibling);
    m_document->notify(r);
    return child;
}

// Moves the siblings first through last, in order, to the end of this node. Nothing changes if
// they are not one run of one parent's children or if any of them contains this node. Within one
// document they are appended one at a time in a single compound change. Across documents, one
// ChildRemoved and one ChildInserted record carry the whole run.
bool Node::appendRun(Node *first, Node *last)
{
    Element *from = first ? first->m_parent : nullptr;
    if (!from || !last || last->m_parent != from)
        return false;
    if (!canInsert(first, nullptr))
        return false;
    // The others differ from the first only in where they stand.
    QList<Node *> run;
    for (Node *n = first;; n = n->m_next) {
        if (!n || n->contains(this))
            return false;
        run.append(n);
        if (n == last)
            break;
    }
    Document *source = first->m_document;
    if (source == m_document) {
        Document::CompoundChange compound(m_document);
        for (Node *n : run)
            appendChild(n);
        return true;
    }
    {
        // Out of the old parent as removeChild takes them, one after another.
        Document::CompoundChange compound(source);
        MutationRecord r{MutationRecord::ChildRemoved};
        r.parent = from;
        r.node = first;
        r.previousSibling = first->m_prev;
        // The removed run's next sibling is the node after last, not after first.
        r.nextSibling = last->m_next;
        r.run = run;
        for (Node *n : run) {
            Node *previous = n->m_prev, *next = n->m_next;
            n->unlink();
            source->childListChanged(from, n, previous, next);
        }
        source->notify(r);
    }
    for (Node *n : run)
        m_document->takeSubtree(n);
    Document::CompoundChange compound(m_document);
    // taking them cleared their styles
    for (Node *n : run) {
        linkBefore(n, nullptr);
        m_document->childListChanged(static_cast<Element *>(this), n, nullptr, nullptr, true);
    }
    MutationRecord r{MutationRecord::ChildInserted};
    r.parent = static_cast<Element *>(this);
    r.node = first;
    r.previousSibling = first->m_prev;
    r.nextSibling = nullptr;
    r.run = std::move(run);
    m_document->notify(r);
    return true;
}

Node *Node::replaceChild(Node *newChild, Node *oldChild)
{
    if (!oldChild || oldChild->m_parent != this || !canInsert(newChild, nullptr))
        return nullptr;
    if (newChild == oldChild)
        return oldChild;
    if (newChild->m_document != m_document)
        m_document->adoptNode(newChild);
    Document::CompoundChange compound(m_document);
    if (newChild->m_parent)
        newChild->m_parent->removeChild(newChild);
    // Read after newChild leaves its old place, since newChild may have been oldChild's next
    // sibling.
    Node *next = oldChild->m_next;
    removeChild(oldChild);
    insertBefore(newChild, next);
    return oldChild;
}

// With deep false, the children are moved into the parent in order, in front of this node, before
// it is removed. The node is returned even when it had no parent.
Node *Node::removeNode(bool deep)
{
    Element *parent = m_parent;
    if (!parent)
        return this;
    Document::CompoundChange compound(m_document);
    if (!deep) {
        // The children take the node's place, in order.
        while (Node *c = m_firstChild) {
            removeChild(c);
            parent->insertBefore(c, this);
        }
    }
    parent->removeChild(this);
    return this;
}

Node *Node::replaceNode(Node *replacement)
{
    if (!m_parent || !replacement || replacement == this)
        return this;
    // Returns null only when the parent refuses the replacement; the no-op cases above return
    // this.
    if (!m_parent->canInsert(replacement, nullptr))
        return nullptr;
    m_parent->replaceChild(replacement, this);
    return this;
}

// Copies are made in this node's own document and are linked with linkBefore, so no notifications
// are sent and the clone is detached. Attributes are copied as a list.
Node *Node::cloneNode(bool deep) const
{
    Document *doc = m_document;
    auto cloneOne = [doc](const Node *n) -> Node * {
        switch (n->m_type) {
        case NodeType::Text:
            return doc->createTextNode(static_cast<const Text *>(n)->data());
        case NodeType::Comment:
            return doc->createComment(static_cast<const Comment *>(n)->data());
        case NodeType::Element: {
            const Element *e = static_cast<const Element *>(n);
            Element *c = doc->createElement(e->localName());
            c->m_attributes = e->m_attributes;
            return c;
        }
        }
        return nullptr;
    };
    Node *root = cloneOne(this);
    if (!deep)
        return root;
    // Iterative copy: the source walk and the copy walk move together.
    const Node *src = m_firstChild;
    Node *dstParent = root;
    while (src) {
        Node *copy = cloneOne(src);
        dstParent->linkBefore(copy, nullptr);
        if (src->m_firstChild) {
            src = src->m_firstChild;
            dstParent = copy;
            continue;
        }
        // The copy's parent climbs along with the source; once the source reaches this node again,
        // the copy is finished.
        while (src && !src->m_next) {
            src = src->m_parent;
            if (src == this) {
                src = nullptr;
                break;
            }
            dstParent = dstParent->m_parent;
        }
        if (src)
            src = src->m_next;
    }
    return root;
}

QString Node::nodeName() const
{
    switch (m_type) {
    case NodeType::Element:
        return static_cast<const Element *>(this)->tagName();
    case NodeType::Text:
        return QStringLiteral("#text");
    case NodeType::Comment:
        return QStringLiteral("#comment");
    }
    return {};
}

// Joins the data of descendant text nodes in tree order and skips comments: for
// <p>a<!--x--><b>c</b></p> the result is "ac".
QString Node::textContent() const
{
    if (isText())
        return static_cast<const Text *>(this)->data();
    if (isComment())
        return static_cast<const Comment *>(this)->data();
    QString out;
    for (const Node *n = m_firstChild; n; n = n->nextInPreOrder(this))
        if (n->isText())
            out += static_cast<const Text *>(n)->data();
    return out;
}

} // namespace mirevo::engine

#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace mirevo::engine {

class Document;
class Element;
class Text;
class Comment;
struct NodeAnchor;

enum class NodeType { Element = 1, Text = 3, Comment = 8 };

// Base of every tree node. Nodes are created and owned by their Document.
// A removed node lives on (it can be put back) until the document frees
// the nodes outside its tree (Document::releaseDetachedNodes) or dies:
// code that keeps a node across events keeps a NodeHandle (NodeHandle.h).
class Node {
public:
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    NodeType nodeType() const { return m_type; }
    bool isElement() const { return m_type == NodeType::Element; }
    bool isText() const { return m_type == NodeType::Text; }
    bool isComment() const { return m_type == NodeType::Comment; }
    Element *asElement();
    const Element *asElement() const;
    Text *asText();
    const Text *asText() const;

    Document *ownerDocument() const { return m_document; }

    // Tree links. The root element (HTML) has no parent.
    Element *parentElement() const { return m_parent; }
    Element *parentNode() const { return m_parent; }
    Node *firstChild() const { return m_firstChild; }
    Node *lastChild() const { return m_lastChild; }
    Node *nextSibling() const { return m_next; }
    Node *previousSibling() const { return m_prev; }
    bool hasChildNodes() const { return m_firstChild != nullptr; }
    QList<Node *> childNodes() const;
    int childNodeCount() const;
    // Position among the parent's child nodes; -1 without a parent.
    int indexInParent() const;
    // True when this node is `other` or one of its ancestors.
    bool contains(const Node *other) const;
    // Attached to the document's tree (reachable from the root element).
    bool isConnected() const;

    // Pre-order walk: the next node after this one, optionally staying
    // inside `within` (which is not left).
    Node *nextInPreOrder(const Node *within = nullptr) const;
    // Next node in pre-order that is not inside this node.
    Node *nextSkippingChildren(const Node *within = nullptr) const;
    Node *previousInPreOrder() const;

    // Child list changes. Each returns the node that was inserted/removed,
    // or nullptr when the operation is not allowed (a node into itself or
    // its own descendant, a child of a text node, another document's root
    // element, a reference node that is not a child). A node of another
    // document moves into this one first (Document::adoptNode).
    Node *appendChild(Node *child);
    Node *insertBefore(Node *child, Node *reference);
    Node *removeChild(Node *child);
    // Moves the siblings first..last (in order) to the end of this element,
    // from this document or another, as appendChild would one by one. From
    // another document the observers of each hear the whole run leave and
    // come in one record (MutationRecord::run), in one compound change of
    // each. False, and nothing moved, when first..last is no run of one
    // parent or one of them may not go here.
    bool appendRun(Node *first, Node *last);
    Node *replaceChild(Node *newChild, Node *oldChild);
    // Takes this node out of its parent. deep = false keeps the node's
    // children where the node was; deep = true removes the whole subtree.
    Node *removeNode(bool deep = true);
    // Puts `replacement` where this node is; returns this node.
    Node *replaceNode(Node *replacement);
    // Copy of this node (with its subtree when deep), not attached.
    Node *cloneNode(bool deep) const;

    // Node name as the DOM gives it: tag name in capitals, "#text", "#comment".
    QString nodeName() const;
    // Text of this node and of all text nodes below it.
    QString textContent() const;

protected:
    Node(Document *document, NodeType type);

private:
    friend class Document;
    friend class Element;
    friend class HtmlParser;
    friend class StyleSheet;
    friend class NodeCodec;
    bool canInsert(const Node *child, const Node *reference) const;
    void linkBefore(Node *child, Node *reference); // no notification
    void unlink();                                 // no notification

    Document *m_document;
    Element *m_parent = nullptr;
    Node *m_firstChild = nullptr;
    Node *m_lastChild = nullptr;
    Node *m_prev = nullptr;
    Node *m_next = nullptr;
    int m_childCount = 0;
    // One child and its index, kept right through the changes next to it: a
    // near start for counting another child's index.
    mutable const Node *m_indexHint = nullptr;
    mutable int m_indexHintValue = 0;
    NodeType m_type;
    // Where the owner document keeps this node (Document::m_nodes).
    int m_slot = -1;
    // Handles were made for it: the document clears their anchor when it
    // frees the node.
    bool m_anchored = false;
    friend std::shared_ptr<NodeAnchor> AnchorOf(const Node *node);
};

using NodeList = QList<Node *>;
using ElementList = QList<Element *>;

} // namespace mirevo::engine

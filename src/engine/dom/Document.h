#pragma once

// The document model of Mirevo's HTML engine.
//
// A Document owns a tree of Element, Text and Comment nodes built from HTML
// (parsed with gumbo under HTML5 rules, so tables get their TBODY and
// fragments are parsed in their context). Every node is owned by its
// document and stays valid, attached or detached, until the document is
// destroyed, so callers may keep plain pointers. All calls are synchronous
// and belong to one thread (the GUI thread in practice).
//
//   auto doc = Document::fromHtml(html, QUrl("http://mirevo.invalid/docstreams/1"));
//   Element *p = doc->getElementById(u"intro");
//   p->setInnerHTML("<b>Hello</b>");
//   QString out = doc->toHtml();          // parse -> serialise -> parse is stable
//
// Lookup: getElementById, getElementsByTagName (document order),
// getElementsByName (matches name or id), Element::children/all.
// Changes: Node::appendChild/insertBefore/removeNode/replaceNode,
// Element::setAttribute, set{Inner,Outer}HTML, setInnerText, the table
// model (insertRow, insertCell, ...). Each change is reported to every
// MutationObserver (addObserver) right after it happened.
//
// Styles: styleSheets() lists the sheets of the STYLE elements in document
// order (see css/StyleSheet.h for rules and declarations). Per element:
//   element->style()            the inline style object (as written)
//   element->currentStyle()     cascaded values as written ("12pt", "auto")
//   element->computedStyle()    used values for layout (px, QColor, QFont)
// Styles are cached and recomputed after any change that can affect them;
// styleGeneration() grows whenever a sheet changes.
//
// Nothing in a document is ever executed: scripts and event attributes are
// kept as text only.

#include "engine/dom/Comment.h"
#include "engine/dom/Element.h"
#include "engine/dom/MutationObserver.h"
#include "engine/dom/NodeHandle.h"
#include "engine/dom/Node.h"
#include "engine/dom/Text.h"

#include <QHash>
#include <QUrl>
#include <memory>
#include <unordered_map>
#include <vector>

namespace mirevo::engine {

class StyleSheet;
class StyleResolver;
class MarkupServices;

class Document {
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    static std::unique_ptr<Document> fromHtml(const QString &html, const QUrl &url = {});

    // Replaces the whole content with the parsed `html`. Earlier nodes stay
    // allocated (detached) until the document dies.
    void load(const QString &html);
    // The whole document as HTML (doctype, HTML element and all).
    QString toHtml() const;

    // Address the document was loaded from; relative URLs resolve against it.
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    QString resolveUrl(const QString &relative) const;

    // Document type as written ("<!DOCTYPE html>"), empty when none.
    QString doctype() const { return m_doctype; }
    bool isQuirksMode() const { return m_quirks; }

    Element *documentElement() const { return m_root; }
    Element *head() const;
    Element *body() const;

    // New, detached nodes of this document.
    Element *createElement(const QString &tagName);
    Text *createTextNode(const QString &data);
    Comment *createComment(const QString &data);
    // Nodes parsed from `html` in the context of an element with the given
    // tag name (e.g. "div", "tbody"); detached, in order.
    NodeList parseFragment(const QString &html, const QString &contextTag = QStringLiteral("div"));

    // Moves `node` with its subtree out of its tree and its document into
    // this one, detached (the DOM's adoptNode). The old document reports
    // the removal; the nodes get this document's styles and new unique
    // numbers, and handles follow them. Nothing of the subtree is copied.
    // nullptr for another document's root element.
    Node *adoptNode(Node *node);

    Element *getElementById(QStringView id) const;
    ElementList getElementsByTagName(QStringView tag) const; // "*" for all
    ElementList getElementsByName(QStringView name) const;   // name or id
    ElementList all() const;
    Element *elementByUniqueNumber(int number) const;

    // Sheets of the STYLE elements in document order.
    QList<StyleSheet *> styleSheets() const;
    // The elements of this document, in the tree or not, whose upper-case
    // tag name (Element::tagName) is STYLE or LINK, in no order: where the
    // style sheets of a subtree are looked for without walking it.
    const std::vector<Element *> &styleAndLinkElements() const { return m_styleAndLink; }

    void addObserver(MutationObserver *observer);
    void removeObserver(MutationObserver *observer);

    quint64 styleGeneration() const { return m_styleGeneration; }
    StyleResolver &styleResolver();

    // Counts every change of the tree's structure (insertions, removals).
    quint64 treeVersion() const { return m_treeVersion; }

    // The elements of the tree holding a class (lower case), in document
    // order. Made on first use and made again after the tree changed; a
    // class attribute changed moves its element alone.
    const std::vector<Element *> &elementsWithClass(const QString &lowerClass);

    // Nodes allocated by this document, in the tree or not.
    qsizetype allocatedNodeCount() const { return qsizetype(m_nodes.size()); }
    // Frees every node that is not in the tree (removed or never inserted);
    // observers hear nodesReleased() first. Pointers to those nodes dangle
    // afterwards: only a caller that knows nobody holds one may call it.
    // Refused (0) inside a compound change; returns the number freed.
    qsizetype releaseDetachedNodes();
    // Nodes that handles were made for (NodeHandle.h).
    qsizetype anchoredNodeCount() const { return qsizetype(m_anchors.size()); }

    // Editing services of this document (markup pointers, undo units, change
    // logs, highlight segments); made on first use.
    MarkupServices &markupServices();

    // Makes the changes done while it lives one compound change for the
    // observers (one undo batch when nothing else groups them).
    class CompoundChange {
    public:
        explicit CompoundChange(Document *document);
        ~CompoundChange();
        CompoundChange(const CompoundChange &) = delete;
        CompoundChange &operator=(const CompoundChange &) = delete;

    private:
        Document *m_document;
    };

private:
    friend class Node;
    friend class Element;
    friend class Text;
    friend class Comment;
    friend class HtmlParser;
    friend class StyleSheet;
    friend class CssStyleDeclaration;
    friend class StyleResolver;
    friend class NodeCodec;
    friend std::shared_ptr<NodeAnchor> AnchorOf(const Node *node);

    void nodeFreed(const Node *node);
    // Moves `node`, detached, with its subtree from its document into this
    // one; the observers there hear nodesLeaving first.
    void takeSubtree(Node *node);
    // The observers as they are now: one that comes or goes while they are
    // told is not told this time (a const copy shares the list; looping over
    // a non-const one would copy it).
    const QList<MutationObserver *> observersNow() const { return m_observers; }
    template <typename T> T *adopt(T *node);
    void notify(const MutationRecord &record);
    // Restyles what the change reaches and tells the observers; a change of
    // one class rule's declarations, or a class rule appended, restyles only
    // the elements of that class.
    void styleSheetChanged(MutationRecord &record, bool selectorChanged);
    bool restyleClassRule(MutationRecord &record);
    // child was inserted into parent, or taken out of it from between
    // previous and next.
    // unstyled: every element of child's subtree has had its style stamp
    // cleared already (a subtree just taken from another document).
    void childListChanged(Element *parent, Node *child, Node *previous = nullptr, Node *next = nullptr,
                          bool unstyled = false);
    // Whether a subtree of this document holds a STYLE element.
    bool holdsStyleElement(const Node *subtree) const;
    void restyleAroundChild(Element *parent, Node *child, Node *previous, Node *next);
    // The class attribute of `element` changed; `oldClasses` as they were
    // (lower case), null when not known.
    void classAttributeChanged(Element *element, const QStringList *oldClasses);

    QUrl m_url;
    QString m_doctype;
    bool m_quirks = true;
    Element *m_root = nullptr;
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::unordered_map<const Node *, std::shared_ptr<NodeAnchor>> m_anchors;
    std::vector<Element *> m_byUniqueNumber;
    std::vector<Element *> m_styleAndLink;
    QList<MutationObserver *> m_observers;
    quint64 m_styleGeneration = 1;
    quint64 m_treeVersion = 0;
    mutable quint64 m_sheetsVersion = ~0ull;
    mutable QList<StyleSheet *> m_sheets;
    QHash<QString, std::vector<Element *>> m_classIndex;
    quint64 m_classIndexVersion = 0;
    bool m_classIndexValid = false;
    std::unique_ptr<StyleResolver> m_resolver;
    std::unique_ptr<MarkupServices> m_editing;
    int m_compoundDepth = 0;
};

} // namespace mirevo::engine

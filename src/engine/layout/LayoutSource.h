#pragma once
#include "engine/css/SiblingReach.h"
#include "engine/layout/BoxStyle.h"

#include <QString>

#include <optional>

namespace mirevo::engine::layout {

// Opaque identity of a document node as the layout sees it.
using NodeRef = const void *;
using SiblingReach = engine::SiblingReach;

enum class PseudoElement { None, Before, After };

// What the layout reads from a document: the node tree, attributes and the
// used style of each element. Keeps the box tree independent of
// how the document model stores things.
class LayoutSource
{
public:
    virtual ~LayoutSource() = default;

    virtual NodeRef rootElement() const = 0;
    virtual NodeRef parentNode(NodeRef node) const = 0;
    virtual NodeRef firstChild(NodeRef node) const = 0;
    virtual NodeRef nextSibling(NodeRef node) const = 0;
    virtual NodeRef previousSibling(NodeRef node) const = 0;

    virtual bool isElement(NodeRef node) const = 0;
    virtual bool isText(NodeRef node) const = 0;
    // Text node data.
    virtual QString text(NodeRef node) const = 0;
    // Upper-case tag name of an element.
    virtual QString tagName(NodeRef node) const = 0;
    // tagName(node) == upper, for sources that can tell without making the name.
    virtual bool hasTagName(NodeRef node, QLatin1StringView upper) const { return tagName(node) == upper; }
    virtual bool hasAttribute(NodeRef node, const QString &name) const = 0;
    virtual QString attribute(NodeRef node, const QString &name) const = 0;

    // An address as written in the document made absolute.
    virtual QString resolveUrl(const QString &url) const { return url; }

    // Used style of an element or of one of its pseudo-elements (inherited
    // values, tag defaults and presentational attributes applied). None
    // when the pseudo-element does not exist.
    virtual std::optional<BoxStyle> style(NodeRef element, PseudoElement pseudo) const = 0;
    // Elements of one nonzero class have the same style(element, None), and
    // a pseudo-element that one of them lacks the others lack too (its text,
    // read from attributes, may differ). 0: no such class known. Holds until
    // the document changes.
    virtual quint64 styleClass(NodeRef) const { return 0; }
    // Which styles around a child list change the style rules can change.
    virtual SiblingReach siblingReach() const { return {}; }
    // Whether a node or anything under it is a STYLE or LINK element, for
    // sources that can tell without walking the subtree; nothing otherwise.
    virtual std::optional<bool> holdsStyleOrLink(NodeRef) const { return std::nullopt; }
};

} // namespace mirevo::engine::layout

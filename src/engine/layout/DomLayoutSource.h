/*
 * Declares the Document-backed LayoutSource, whose overrides are all defined in
 * DomLayoutSource.cpp; the Document is held as a raw pointer and is never deleted here.
 */
#pragma once
#include "engine/layout/LayoutSource.h"

namespace mirevo::engine {
class Document;
}

namespace mirevo::engine::layout {

// The layout's view of a Document: nodes are engine::Node pointers and
// styles come from the document's computed styles.
class DomLayoutSource : public LayoutSource
{
public:
    explicit DomLayoutSource(Document *document);

    // Returns the pointer given to the constructor.
    Document *document() const { return m_document; }

    NodeRef rootElement() const override;
    NodeRef parentNode(NodeRef node) const override;
    NodeRef firstChild(NodeRef node) const override;
    NodeRef nextSibling(NodeRef node) const override;
    NodeRef previousSibling(NodeRef node) const override;
    bool isElement(NodeRef node) const override;
    bool isText(NodeRef node) const override;
    QString text(NodeRef node) const override;
    QString tagName(NodeRef node) const override;
    bool hasTagName(NodeRef node, QLatin1StringView upper) const override;
    bool hasAttribute(NodeRef node, const QString &name) const override;
    QString attribute(NodeRef node, const QString &name) const override;
    QString resolveUrl(const QString &url) const override;
    std::optional<BoxStyle> style(NodeRef element, PseudoElement pseudo) const override;
    quint64 styleClass(NodeRef element) const override;
    SiblingReach siblingReach() const override;
    std::optional<bool> holdsStyleOrLink(NodeRef node) const override;

private:
    // Dereferenced without a check by rootElement, resolveUrl, siblingReach, holdsStyleOrLink and
    // style, so it must point to a live Document whenever those run.
    Document *m_document;
};

} // namespace mirevo::engine::layout

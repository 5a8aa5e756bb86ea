/*
 * Keeps a DocumentLayout in step with a Document. It observes the document from construction to
 * destruction, turns each mutation record into the matching invalidation, and forwards geometry
 * queries, turning the layout's node references back into DOM nodes. m_source is declared before
 * m_layout, so it is built first and can be handed to it.
 */
#include "engine/layout/RenderedDocument.h"

#include "engine/dom/Document.h"

namespace mirevo::engine {

RenderedDocument::RenderedDocument(Document *document, QSizeF viewport)
    : m_document(document), m_source(document), m_layout(m_source)
{
    m_layout.setViewportSize(viewport);
    m_document->addObserver(this);
}

// The document must still exist here; after this call it no longer calls this object.
RenderedDocument::~RenderedDocument()
{
    m_document->removeObserver(this);
}

Element *RenderedDocument::offsetParent(const Element *e)
{
    auto n = static_cast<const Node *>(m_layout.offsetParent(e));
    return n ? const_cast<Node *>(n)->asElement() : nullptr;
}

QList<QRectF> RenderedDocument::getContentClientRects(const Element *e)
{
    return m_layout.contentClientRects(e);
}

Element *RenderedDocument::elementFromPoint(QPointF viewportPoint)
{
    auto n = static_cast<const Node *>(m_layout.elementAt(viewportPoint));
    return n ? const_cast<Node *>(n)->asElement() : nullptr;
}

// hitText works in document coordinates, so the scroll position is added to the viewport point.
bool RenderedDocument::textPositionFromPoint(QPointF viewportPoint, Node *&node, int &offset)
{
    layout::NodeRef n = nullptr;
    if (!m_layout.hitText(viewportPoint + m_layout.scrollPosition(), n, offset))
        return false;
    node = const_cast<Node *>(static_cast<const Node *>(n));
    return node != nullptr;
}

void RenderedDocument::scrollIntoView(const Element *e, bool alignToTop)
{
    const QRectF r = m_layout.borderBox(e);
    if (r.isNull())
        return;
    // With alignToTop false, a bottom of 1500 and a viewport height of 600 scroll to 900; x stays
    // where it is.
    const qreal y = alignToTop ? r.top() : r.bottom() - m_layout.viewportSize().height();
    m_layout.scrollTo(QPointF(m_layout.scrollPosition().x(), y));
}

void RenderedDocument::documentMutated(const MutationRecord &r)
{
    switch (r.type) {
    case MutationRecord::ChildInserted:
        // A non-empty run reports several children at once, passed by its first and last node.
        if (r.run.isEmpty())
            m_layout.childInserted(r.parent, r.node);
        else
            m_layout.childrenInserted(r.parent, r.run.first(), r.run.last());
        break;
    case MutationRecord::ChildRemoved:
        if (r.run.isEmpty())
            m_layout.childRemoved(r.parent, r.node, r.previousSibling, r.nextSibling);
        else
            m_layout.childrenRemoved(r.parent, std::vector<layout::NodeRef>(r.run.begin(), r.run.end()));
        break;
    case MutationRecord::AttributeChanged:
        // When only generated content changed, nothing else is marked, though onChange still runs.
        if (r.generatedContentOnly) {
            m_layout.generatedContentChanged(r.element);
            break;
        }
        m_layout.nodeChanged(r.element);
        if (r.name.compare(u"style", Qt::CaseInsensitive) != 0)
            m_layout.siblingAttributesChanged(r.element);
        break;
    case MutationRecord::TextChanged:
        m_layout.nodeChanged(r.node);
        break;
    case MutationRecord::StyleSheetChanged:
        // A narrow restyle marks just the listed elements; otherwise all layout is dropped.
        if (r.narrowRestyle) {
            for (Element *e : r.restyled)
                m_layout.nodeChanged(e);
        } else {
            m_layout.invalidateAll();
        }
        break;
    }
    if (onChange)
        onChange(&r);
}

void RenderedDocument::nodesReleased()
{
    // the boxes may still name removed nodes
    m_layout.invalidateAll();
}

void RenderedDocument::documentReloaded()
{
    m_layout.invalidateAll();
    // Null tells listeners that the whole content was replaced.
    if (onChange)
        onChange(nullptr);
}

} // namespace mirevo::engine

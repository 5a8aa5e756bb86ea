#pragma once
#include "engine/dom/MutationObserver.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/DomLayoutSource.h"

#include <QList>
#include <QRectF>

namespace mirevo::engine {

class Document;
class Element;
class Node;

// The layout of a Document kept in step with it: every change the document
// reports marks what it touches, and the next geometry call lays out again.
// Geometry follows the engine the callers were written for: CSS pixels,
// client rectangles relative to the viewport, offsets to the offsetParent.
class RenderedDocument : public MutationObserver
{
public:
    explicit RenderedDocument(Document *document, QSizeF viewport = QSizeF(800, 600));
    ~RenderedDocument() override;

    Document *document() const { return m_document; }
    layout::DocumentLayout &layout() { return m_layout; }

    void setViewportSize(QSizeF size) { m_layout.setViewportSize(size); }
    QSizeF viewportSize() const { return m_layout.viewportSize(); }
    void setImageLoader(layout::DocumentLayout::ImageLoader loader) { m_layout.setImageLoader(std::move(loader)); }

    int offsetLeft(const Element *e) { return m_layout.offsetLeft(e); }
    int offsetTop(const Element *e) { return m_layout.offsetTop(e); }
    int offsetWidth(const Element *e) { return m_layout.offsetWidth(e); }
    int offsetHeight(const Element *e) { return m_layout.offsetHeight(e); }
    Element *offsetParent(const Element *e);
    int clientWidth(const Element *e) { return m_layout.clientWidth(e); }
    int clientHeight(const Element *e) { return m_layout.clientHeight(e); }
    QRectF getBoundingClientRect(const Element *e) { return m_layout.boundingClientRect(e); }
    QList<QRectF> getClientRects(const Element *e) { return m_layout.clientRects(e); }
    // Text range between two positions (a text node and a character offset,
    // or an element and a child index): one rectangle per line box.
    QList<QRectF> getClientRects(const Node *startNode, int startOffset, const Node *endNode, int endOffset)
    {
        return m_layout.rangeClientRects(startNode, startOffset, endNode, endOffset);
    }
    // The whole content of an element as one range (the body for pagination).
    QList<QRectF> getContentClientRects(const Element *e);

    int scrollHeight(const Element *e) { return m_layout.scrollHeight(e); }
    int scrollWidth(const Element *e) { return m_layout.scrollWidth(e); }
    int scrollTop(const Element *e) { return m_layout.scrollTop(e); }
    int scrollLeft(const Element *e) { return m_layout.scrollLeft(e); }
    void setScrollTop(const Element *e, int v) { m_layout.setScrollTop(e, v); }
    void setScrollLeft(const Element *e, int v) { m_layout.setScrollLeft(e, v); }
    // Scrolls the document (the window's scrollTo).
    void scrollTo(int x, int y) { m_layout.scrollTo(QPointF(x, y)); }
    QPoint scrollPosition() const { return m_layout.scrollPosition().toPoint(); }

    Element *elementFromPoint(QPointF viewportPoint);
    // The text position nearest to a viewport point (for placing a caret).
    bool textPositionFromPoint(QPointF viewportPoint, Node *&node, int &offset);
    // Scrolls the document so that the element shows, its top at the top
    // of the viewport (or its bottom at the bottom when alignToTop is false).
    void scrollIntoView(const Element *e, bool alignToTop = true);
    // Caret rectangle at a text position, viewport coordinates.
    QRectF caretRect(const Node *textNode, int offset)
    {
        return m_layout.caretRect(textNode, offset).translated(-m_layout.scrollPosition());
    }

    // Called after every change of the document (the layout is then stale).
    // After every change: the change, or null when the whole content was replaced.
    std::function<void(const MutationRecord *)> onChange;

    // MutationObserver
    void documentMutated(const MutationRecord &record) override;
    void documentReloaded() override;
    void nodesReleased() override;

private:
    Document *m_document;
    layout::DomLayoutSource m_source;
    layout::DocumentLayout m_layout;
};

} // namespace mirevo::engine

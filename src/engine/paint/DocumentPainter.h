#pragma once
#include "engine/editing/RenderStyle.h"
#include "engine/layout/DocumentLayout.h"

#include <QPainter>

#include <functional>

namespace mirevo::engine {

struct PaintOptions
{
    // The print aspect: no caret, selection or highlights.
    bool printAspect = false;
    // Colour under the document when neither HTML nor BODY has a background.
    QColor canvas = Qt::white;
    bool paintCanvas = true;
    // Drawn over the content on screen (selection, caret, highlights), in
    // document coordinates; skipped with the print aspect.
    std::function<void(QPainter *)> overlay;
    // Highlight segments (MarkupServices::highlights()), drawn over the
    // text before the overlay; skipped with the print aspect.
    QList<TextHighlight> highlights;
    // An editor's view: table cells without borders get a dotted grey
    // outline, so that the writer sees the grid; skipped with the print
    // aspect.
    bool cellGuides = false;
};

// Paints a laid-out document, or one element of it, into any QPainter:
// widget, QImage, QPrinter, QPdfWriter. Coordinates are CSS pixels; scale
// the painter for other resolutions.
class DocumentPainter
{
public:
    explicit DocumentPainter(layout::DocumentLayout &layout);

    // Paints the part of the document seen through the viewport (document
    // rectangle docRect) with docRect's top-left at the painter's origin.
    void paint(QPainter *painter, const QRectF &docRect, const PaintOptions &options = {});
    // Paints the viewport at the document's scroll position.
    void paintViewport(QPainter *painter, const PaintOptions &options = {});
    // Paints one element and everything inside it with its border box's
    // top-left at the painter's origin.
    void paintElement(QPainter *painter, layout::NodeRef element, const PaintOptions &options = {});

private:
    struct Context;
    void paintStackingContext(QPainter *p, const layout::LayoutBox *root, Context &ctx);
    void paintBoxDecorations(QPainter *p, const layout::LayoutBox *b, Context &ctx);
    void paintBackground(QPainter *p, const layout::BoxStyle &s, const QRectF &rect, Context &ctx);
    void paintBorders(QPainter *p, const layout::LayoutBox *b, const QRectF &rect);
    void paintCellGuide(QPainter *p, const layout::LayoutBox *b, const QRectF &rect);
    void paintInlineContent(QPainter *p, const layout::LayoutBox *b, Context &ctx);
    void paintImage(QPainter *p, const layout::LayoutBox *b);
    void paintMarker(QPainter *p, const layout::LayoutBox *b);
    void paintLayerWithFilter(QPainter *p, const layout::LayoutBox *b, Context &ctx);
    void paintLayer(QPainter *p, const layout::LayoutBox *b, Context &ctx);

    const layout::LayoutState &state() const { return m_layout.state(); }
    const layout::UsedValues &used(const layout::LayoutBox *b) const { return state().used(b); }

    layout::DocumentLayout &m_layout;
};

} // namespace mirevo::engine

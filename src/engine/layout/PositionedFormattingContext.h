#pragma once
#include "engine/layout/FormattingContext.h"

namespace mirevo::engine::layout {

// Boxes taken out of the flow: floats placed in the float context they
// sit in, absolute and fixed boxes placed against their containing block
// (layout() places one), relative offsets. The content of such a box is
// laid out by the context of its kind.
class PositionedFormattingContext : public FormattingContext
{
public:
    using FormattingContext::FormattingContext;

    // An out-of-flow box measures as its content does.
    qreal intrinsicWidth(LayoutBox *box, bool max) override;
    // Sizes, lays out and places an absolute or fixed box against
    // in.containingBlock (the viewport box for fixed ones and those
    // without a positioned ancestor).
    void layout(LayoutBox *box, const LayoutInput &in) override;

    // Lays out (when needed) and places a float of parent's content at or
    // below y in its float context.
    void placeFloat(LayoutBox *parent, LayoutBox *f, qreal cbWidth, qreal y, FloatContext *fc, QPointF origin);
    // Lays out and places the positioned boxes whose containing block cb is.
    void layoutPositioned(LayoutBox *cb);
    // How far position: relative moves a box of the style, or an inline box
    // with the inline boxes around it, in a containing block of that size.
    static QPointF relativeOffset(const BoxStyle &style, qreal cbWidth, qreal cbHeight);
    static QPointF relativeOffset(const InlineBoxInfo *box, qreal cbWidth, qreal cbHeight);
    void applyRelative(LayoutBox *box, qreal cbWidth, qreal cbHeight);
};

} // namespace mirevo::engine::layout

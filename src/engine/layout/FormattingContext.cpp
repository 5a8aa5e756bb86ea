/*
 * Defines the width rule shared by the formatting contexts and the height side of block
 * containers. borderBoxWidth chooses between a turned box, a given width, shrink-to-fit and
 * filling the containing block. BlockContainerContext::layout picks the float context and calls
 * the subclass's layoutContent. It then derives the used height from the content, the style,
 * min-height and max-height, swaps sizes for a turned box, and records the collapse-through and
 * contains-floats flags. Used values all live in the engine and are reached through used.
 */
#include "engine/layout/FormattingContext.h"

#include "engine/layout/LayoutEngine.h"

namespace mirevo::engine::layout {

UsedValues &FormattingContext::used(const LayoutBox *box)
{
    return m_engine.used(box);
}

qreal FormattingContext::borderBoxWidth(LayoutBox *b, const WidthInput &in)
{
    const BoxStyle &s = b->style;
    // A turned box runs along its given px height; otherwise it runs along the space left by
    // margins and extras, never below 0.
    if (b->rotated()) {
        // laid out horizontally along the box's height, then turned
        const qreal along = !s.height.isAuto() && s.height.type == CssLength::Px
            ? s.height.value
            : qMax<qreal>(in.cbWidth - in.marginLeft - in.marginRight - in.extras, 0);
        return along + in.extras;
    }
    // A percentage width against an unknown containing-block width counts as auto and falls
    // through.
    if (!s.width.isAuto() && !(s.width.type == CssLength::Percent && in.cbWidth < 0))
        return s.width.resolve(in.cbWidth) + in.extras;
    if (in.shrinkToFit) {
        const qreal avail = qMax<qreal>(0, in.cbWidth - in.marginLeft - in.marginRight);
        // Shrink-to-fit clamps the available space between min-content and max-content: with cb
        // 500, margins 0, min 80 and max 300, min(max(80, 500), 300) gives 300.
        return qMin(qMax(m_engine.minContentWidth(b), avail), m_engine.maxContentWidth(b));
    }
    return in.cbWidth - in.marginLeft - in.marginRight;
}

qreal BlockContainerContext::intrinsicWidth(LayoutBox *b, bool max)
{
    const qreal bp = m_engine.horizontalExtras(b);
    // A px width settles the intrinsic width without measuring the content: 100px plus 10 of
    // borders and paddings gives 110.
    if (b->style.width.type == CssLength::Px)
        return b->style.width.value + bp;
    return contentIntrinsicWidth(b, max) + bp;
}

void BlockContainerContext::layout(LayoutBox *b, const LayoutInput &in)
{
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    const qreal bpV = u.border[SideTop] + u.border[SideBottom] + u.padding[SideTop] + u.padding[SideBottom];
    FloatContext local;
    FloatContext *ctx = in.floats;
    QPointF org = in.origin;
    // A box that starts a block formatting context, or one given no context, keeps its floats in a
    // local context whose origin is its own border box.
    if (b->createsBfc() || !ctx) {
        ctx = &local;
        org = QPointF();
    }
    qreal childHeightBase = -1;
    // -1 means there is no definite content height. A caller's given height wins over the style's,
    // and a percentage against an unknown containing-block height is ignored.
    if (in.givenHeight >= 0)
        childHeightBase = in.givenHeight;
    else if (!s.height.isAuto() && !(s.height.type == CssLength::Percent && in.cbHeight < 0))
        childHeightBase = s.height.resolve(in.cbHeight);
    qreal contentH = layoutContent(b, ctx, org, childHeightBase);
    if (ctx == &local && !local.isEmpty())
        contentH = qMax(contentH, local.clearance(ClearSide::Both) - u.contentTop());
    qreal h = contentH;
    // A definite height replaces the content height, except in a turned box, whose height then
    // comes from its content.
    if (childHeightBase >= 0 && !b->rotated())
        h = childHeightBase;
    if (!s.minHeight.isAuto())
        h = qMax<qreal>(h, s.minHeight.resolve(in.cbHeight < 0 ? 0 : in.cbHeight));
    if ((s.maxHeight.isFixed() || s.maxHeight.isPercent()) && in.cbHeight >= 0)
        h = qMin<qreal>(h, s.maxHeight.resolve(in.cbHeight, LayoutEngine::kHuge));
    u.height = qMax<qreal>(0, h) + bpV;
    // flowHeight keeps what the content itself took, before the definite, min and max heights
    // changed it.
    u.flowHeight = contentH;
    if (b->rotated()) {
        // the horizontal layout turns a quarter: its width becomes the height
        const qreal innerW = u.width, innerH = u.height;
        // The laid-out height becomes the outer width unless a px width is given, and the laid-out
        // width becomes the height.
        qreal outerW = innerH;
        if (!s.width.isAuto() && s.width.type == CssLength::Px)
            outerW = s.width.value + u.border[SideLeft] + u.border[SideRight] + u.padding[SideLeft]
                + u.padding[SideRight];
        u.unturnedSize = QSizeF(innerW, innerH);  // the unturned size, for painting
        u.width = outerW;
        u.height = innerW;
    }
    // A plain in-flow block with no height, no content and no lines is one that margins collapse
    // through.
    u.collapsedThrough = b->type == LayoutBox::Type::Block && !b->createsBfc() && u.height == 0
        && contentH == 0 && (!b->inlines || u.lines.empty());
    u.lastAvailableWidth = u.width;
    u.containsFloats = false;
    // Floats inside children that start their own block formatting context stay there; other
    // children pass theirs up.
    b->forEachChild([this, &u](LayoutBox *c) {
        if (c->isFloat() || (!c->createsBfc() && used(c).containsFloats))
            u.containsFloats = true;
    });
}

} // namespace mirevo::engine::layout

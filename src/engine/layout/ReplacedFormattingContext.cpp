/*
 * Sizes pictures from their style and intrinsicSize. borderBoxWidth chooses the width, and layout
 * derives the height from the used width, keeping the natural proportions when only one side is
 * given.
 */
#include "engine/layout/ReplacedFormattingContext.h"

#include "engine/layout/LayoutEngine.h"

namespace mirevo::engine::layout {

// A percent width with a negative containing width falls through to the other cases; a natural
// size of 200 by 100 with a height of 50px gives a width of 100.
qreal ReplacedFormattingContext::borderBoxWidth(LayoutBox *b, const WidthInput &in)
{
    const BoxStyle &s = b->style;
    const QSizeF natural = b->intrinsicSize;
    qreal w;
    if (!s.width.isAuto() && !(s.width.type == CssLength::Percent && in.cbWidth < 0))
        w = s.width.resolve(in.cbWidth);
    else if (!s.height.isAuto() && s.height.type == CssLength::Px && natural.height() > 0)
        w = s.height.value * natural.width() / natural.height();
    else
        w = natural.width();
    return w + in.extras;
}

// Percentage widths count as 0, and max is ignored.
qreal ReplacedFormattingContext::intrinsicWidth(LayoutBox *b, bool)
{
    const BoxStyle &s = b->style;
    return (s.width.type == CssLength::Px ? s.width.value : (s.width.isAuto() ? b->intrinsicSize.width() : 0))
        + m_engine.horizontalExtras(b);
}

void ReplacedFormattingContext::layout(LayoutBox *b, const LayoutInput &in)
{
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    const QSizeF natural = b->intrinsicSize;
    const qreal bpV = u.border[SideTop] + u.border[SideBottom] + u.padding[SideTop] + u.padding[SideBottom];
    qreal h;
    // A natural size of 200 by 100 at a content width of 300 gives a height of 150.
    if (!s.height.isAuto() && !(s.height.type == CssLength::Percent && in.cbHeight < 0))
        h = s.height.resolve(in.cbHeight);
    else if (!s.width.isAuto() && natural.width() > 0)
        h = u.contentBoxWidth() * natural.height() / natural.width();
    else
        h = natural.height();
    u.height = h + bpV;
    u.lastAvailableWidth = u.width;
}

} // namespace mirevo::engine::layout

/*
 * Records the floats of one formatting context and answers where content may go beside them.
 * available narrows a horizontal range by the floats that cross a band, and clearance and
 * nextBottom report float bottoms. place walks down one float bottom at a time until a band fits,
 * then stores the float so that every later query and placement sees it.
 */
#include "engine/layout/FloatContext.h"

#include <cmath>
#include <limits>

namespace mirevo::engine::layout {

std::pair<qreal, qreal> FloatContext::available(qreal y, qreal h, qreal left, qreal right) const
{
    qreal l = left, r = right;
    // A band of zero height still counts as 0.01 tall: at y=10 with h=0, a float from 0 to 20
    // narrows it. Floats that only touch the band's edge are skipped.
    const qreal bottom = y + qMax<qreal>(h, 0.01);
    for (const auto &f : m_floats) {
        if (f.rect.bottom() <= y || f.rect.top() >= bottom)
            continue;
        // A left float pushes l to its right edge and a right float pulls r to its left edge, so r
        // may end up below l.
        if (f.side == FloatSide::Left)
            l = qMax(l, f.rect.right());
        else
            r = qMin(r, f.rect.left());
    }
    return {l, r};
}

qreal FloatContext::clearance(ClearSide side) const
{
    // Gives -inf when nothing matches, so a caller's qMax with its own y leaves that y unchanged.
    qreal y = -std::numeric_limits<qreal>::infinity();
    for (const auto &f : m_floats) {
        if (side == ClearSide::Both || (side == ClearSide::Left && f.side == FloatSide::Left)
            || (side == ClearSide::Right && f.side == FloatSide::Right))
            y = qMax(y, f.rect.bottom());
    }
    return y;
}

qreal FloatContext::nextBottom(qreal y) const
{
    qreal best = std::numeric_limits<qreal>::infinity();
    for (const auto &f : m_floats)
        if (f.rect.bottom() > y)
            best = qMin(best, f.rect.bottom());
    // Returning y itself when no float ends below it lets place and the line layout see that
    // moving down gains nothing.
    return std::isinf(best) ? y : best;
}

QRectF FloatContext::place(FloatSide side, qreal w, qreal h, qreal y, qreal left, qreal right)
{
    // a float is never above an earlier float
    for (const auto &f : m_floats)
        y = qMax(y, f.rect.top());
    for (int guard = 0; guard < 1000; ++guard) {
        const auto [l, r] = available(y, h, left, right);
        // A float fits when the free range is wide enough, or when no float narrows the range at
        // all. So one wider than the range is still placed: w=300 in [0, 200) sits at x=0 on the
        // left or at x=-100 on the right.
        if (r - l >= w || (l == left && r == right)) {
            const qreal x = side == FloatSide::Left ? l : r - w;
            QRectF rect(x, y, w, h);
            m_floats.push_back({rect, side});
            return rect;
        }
        const qreal next = nextBottom(y);
        if (next <= y)
            break;
        y = next;
    }
    // After no progress, or after 1000 steps, the float goes at the range's edge at the last y
    // tried.
    QRectF rect(side == FloatSide::Left ? left : right - w, y, w, h);
    m_floats.push_back({rect, side});
    return rect;
}

} // namespace mirevo::engine::layout

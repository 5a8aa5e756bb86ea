#pragma once
#include "engine/layout/BoxStyle.h"

#include <QRectF>

#include <utility>
#include <vector>

namespace mirevo::engine::layout {

// Floats of one block formatting context, in the coordinates of the box
// that establishes it.
class FloatContext
{
public:
    struct Float
    {
        QRectF rect;  // margin box
        FloatSide side;
    };

    bool isEmpty() const { return m_floats.empty(); }
    // Free horizontal range [left, right) for a band from y to y + h.
    std::pair<qreal, qreal> available(qreal y, qreal h, qreal left, qreal right) const;
    // Lowest bottom edge of the floats on the given side(s); -inf when none.
    qreal clearance(ClearSide side) const;
    // Next float bottom edge below y, or y when there is none.
    qreal nextBottom(qreal y) const;
    // Places a float of the given margin-box size at or below y within
    // [left, right); returns the margin box.
    QRectF place(FloatSide side, qreal w, qreal h, qreal y, qreal left, qreal right);
    const std::vector<Float> &floats() const { return m_floats; }

private:
    std::vector<Float> m_floats;
};

} // namespace mirevo::engine::layout

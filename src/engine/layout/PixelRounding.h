#pragma once
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirevo::engine::layout {

// Geometry as ints (offset, client and scroll values, scroll bars): lengths
// past the int range (a style of 1e10px) stop at its ends instead of
// wrapping round, which is undefined and gave negative sizes.
inline qreal clampedToIntRange(qreal v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp<qreal>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

inline int roundedPixels(qreal v) { return qRound(clampedToIntRange(v)); }
inline int ceiledPixels(qreal v) { return int(std::ceil(clampedToIntRange(v))); }
inline int truncatedPixels(qreal v) { return int(clampedToIntRange(v)); }

} // namespace mirevo::engine::layout

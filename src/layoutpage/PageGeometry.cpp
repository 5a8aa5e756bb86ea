/*
 * Turns a page template's pixel sizes into rectangles for the page's pieces at a zoom factor.
 * BuildPageGeometry scales each size with RoundHalfEven and lays out the left margin, header,
 * content area, right margin and footer inside the page panel. It sizes the panel to enclose them
 * and hands it to PlacePageOnDesk. PlacePageOnDesk centres the panel on the desk and derives the
 * outline and the desk size; a desk resize calls it alone.
 */
#include "layoutpage/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirevo {

int RoundHalfEven(double x)
{
    // NaN and infinities give 0; other values are clamped to int's range before and after
    // rounding, so the final cast cannot overflow.
    if (!std::isfinite(x))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    x = std::clamp(x, lo, hi);
    const double f = std::floor(x);
    const double d = x - f;
    double r = f;
    // 2.5 has floor 2, which is even, so it stays 2; 3.5 has floor 3, which is odd, so it becomes
    // 4; 2.6 becomes 3.
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1;
    return int(std::clamp(r, lo, hi));
}

PageGeometry BuildPageGeometry(const LayoutPage &t, double z, int deskWidth)
{
    auto R = [z](qint64 px) { return RoundHalfEven(double(px) * z); };
    // Summed in 64 bits so that large template values cannot overflow int before scaling.
    const qint64 contentHeight = qint64(t.PageHeightPx) - (qint64(t.TopPx) + t.BottomPx);
    const qint64 contentWidth = qint64(t.PageWidthPx) - (qint64(t.LeftPx) + t.RightPx);

    PageGeometry g;
    g.lay_le = QRect(0, 0, R(contentWidth), R(contentHeight));
    // Each size is rounded on its own, so header, content and footer heights may differ by a pixel
    // from pageH.
    const int headH = R(t.TopPx), footH = R(t.BottomPx), leftW = R(t.LeftPx), rightW = R(t.RightPx);
    const int pageH = R(t.PageHeightPx);
    const int bandW = R(qint64(t.PageWidthPx) - t.LeftPx - t.RightPx);

    g.leftp = QRect(0, 0, leftW, pageH);
    g.headp = QRect(g.leftp.x() + leftW, 0, bandW, headH);
    g.renderview = QRect(g.leftp.x() + leftW, headH, g.lay_le.width(), R(contentHeight));
    g.rightp = QRect(g.renderview.x() + g.renderview.width(), 0, rightW, pageH);
    g.footp = QRect(g.headp.x(), g.renderview.y() + g.renderview.height(), bandW, footH);

    // The page panel sizes itself to its children.
    int w = 0, h = 0;
    for (const QRect &r : {g.leftp, g.headp, g.renderview, g.rightp, g.footp}) {
        w = std::max(w, r.x() + r.width());
        h = std::max(h, r.y() + r.height());
    }
    // The panel sits at a fixed 50 px from the desk's top; PlacePageOnDesk sets x.
    g.layoutp = QRect(0, 50, w, h);
    PlacePageOnDesk(g, deskWidth, false);
    return g;
}

void PlacePageOnDesk(PageGeometry &g, int deskWidth, bool keepDeskHeight)
{
    const int w = g.layoutp.width();
    // A page 600 wide on a desk 1000 wide gets left 500 - 300 = 200; a page at least as wide as
    // the desk sits at x 50.
    const int left = w >= deskWidth ? 50 : deskWidth / 2 - w / 2;
    g.layoutp.moveTo(left, 50);
    // One pixel larger on every side, so the outline frames the panel.
    g.poutl = QRect(g.layoutp.x() - 1, g.layoutp.y() - 1, g.layoutp.width() + 2, g.layoutp.height() + 2);
    if (!keepDeskHeight)
        g.layoutref.setHeight(g.poutl.y() + g.poutl.height() + 70);
    // The desk's width is the panel plus its left offset on both sides, less 17; without
    // keepDeskHeight its height is the outline's bottom plus 70.
    g.layoutref.setWidth(w + 2 * g.layoutp.x() - 17);
}

} // namespace mirevo

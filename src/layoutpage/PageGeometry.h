#pragma once
// Where the pieces of one page sit on the layout desk, from the page
// template: the content area with the layout editor, the four margin
// panels, the page panel, its outline and the desk that holds it.
#include "docframe/docdb/PageTemplateCodec.h"

#include <QRect>
#include <QSize>

namespace mirevo {

// x rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double x);

struct PageGeometry {
    // In the page panel (layoutp).
    QRect renderview, headp, footp, leftp, rightp;
    // In renderview: the layout editor (at pointdot, 0, 0).
    QRect lay_le;
    // On the desk (layoutref).
    QRect layoutp, poutl;
    QSize layoutref;
};

// The full build (content, page setup, style page). zoom is the page's
// scale as a factor (1 for 100 %); deskWidth is the width of the desk's
// scroll area (pageview).
PageGeometry BuildPageGeometry(const LayoutPage &pageTemplate, double zoom, int deskWidth);

// A resize of the desk: only the page panel's place, its outline and the
// desk's width change; the desk keeps its height.
void PlacePageOnDesk(PageGeometry &g, int deskWidth, bool keepDeskHeight);

} // namespace mirevo

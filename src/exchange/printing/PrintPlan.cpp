/*
 * Turns a page set-up into the numbers printing needs: the template's five division boxes, lengths
 * as CSS text, the paper in CSS pixels and as a printer page layout, the pixel-to-device scale,
 * and the order in which pages are painted for copies. Each function reads only its arguments.
 */
#include "exchange/printing/PrintPlan.h"

#include <algorithm>

namespace mirevo {

std::array<PrintDivision, 5> PrintDivisions(const LayoutPage &t)
{
    // Worked example, A4 portrait 21 x 29.7 with 2 cm margins: pagecontent is 25.7 high and 17
    // wide at top 2, left 2; bottommarg starts at 27.7; rightmarg stands at 19 and leftmarg at 0,
    // both the full 29.7 high.
    const double H = t.HeightCm, W = t.WidthCm, L = t.LeftCm, R = t.RightCm, T = t.TopCm, B = t.BottomCm;
    return {{
        {QStringLiteral("topmarg"), T, W - (L + R), 0, L},
        {QStringLiteral("bottommarg"), B, W - (L + R), H - B, L},
        {QStringLiteral("rightmarg"), H, R, 0, W - R},
        {QStringLiteral("leftmarg"), H, L, 0, 0},
        {QStringLiteral("pagecontent"), H - (T + B), W - (L + R), T, L},
    }};
}

QString CmText(double cm)
{
    // QString::number always writes the C locale; six decimals drop the
    // binary noise of sums like 29.7 - 4.
    QString s = QString::number(cm, 'f', 6);
    // The point test keeps integers whole: "18.000000" loses its zeros and then its point, giving
    // "18", while "2.500000" stops at "2.5".
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative such as -0.0000001 prints as "-0.000000" and trims to "-0", so it is written
    // as plain zero.
    if (s == u"-0")
        s = QStringLiteral("0");
    return s + QStringLiteral("cm");
}

QSizeF PaperPixels(const LayoutPage &t)
{
    const double perCm = 96.0 / 2.54;
    return QSizeF(t.WidthCm * perCm, t.HeightCm * perCm);
}

QPageLayout PaperLayout(const LayoutPage &t)
{
    const bool landscape = t.Landscape != 0;
    QSizeF mm(t.WidthCm * 10.0, t.HeightCm * 10.0);
    // A landscape set-up already holds the turned paper (W > H): the
    // printer gets the upright size and the orientation.
    if (landscape)
        mm.transpose();
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QTransform PageTransform(const QPointF &origin, double dpiX, double dpiY)
{
    QTransform m;
    m.translate(origin.x(), origin.y());
    m.scale(dpiX / 96.0, dpiY / 96.0);
    return m;
}

CopyPlan PlanCopies(const QList<int> &range, int copies, bool collate, bool printerMakesCopies)
{
    CopyPlan plan;
    // Zero or negative copies count as one. For pages 0,1 and two copies, collated paints 0,1,0,1
    // and uncollated paints 0,0,1,1.
    copies = std::max(1, copies);
    if (printerMakesCopies) {
        plan.printerCopies = copies;
        plan.printerCollate = collate;
        plan.painted = range;
        return plan;
    }
    if (collate) {
        for (int c = 0; c < copies; ++c)
            plan.painted += range;
    } else {
        for (int page : range)
            for (int c = 0; c < copies; ++c)
                plan.painted.append(page);
    }
    return plan;
}

} // namespace mirevo

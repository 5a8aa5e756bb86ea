/*
 * Turns a page setup into a page template. It checks the setup first, then copies the paper size,
 * margins, name and orientation, and derives every pixel size from the centimetre values. On
 * refusal the given template comes back as it stands.
 */
#include "layoutpage/PageSetup.h"

#include "layoutpage/PageGeometry.h"

#include <QCoreApplication>

#include <cmath>

namespace mirevo {

LayoutPage PageTemplateFor(const LayoutPage &from, const tqwpaperdimension &d, QString *refusal)
{
    const QString problem = PageSetupProblem(d);
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = QCoreApplication::translate("PageSetup", "The page was not set up: %1").arg(problem);
        return from;
    }
    LayoutPage t = from;
    t.HeightCm = d.PaperHeight;
    t.WidthCm = d.PaperWidth;
    t.LeftCm = d.MarginLeft;
    t.RightCm = d.MarginRight;
    t.TopCm = d.MarginTop;
    t.BottomCm = d.MarginBottom;
    // The template stores the name in at most 255 single-byte characters.
    t.PaperName = d.PaperName.left(255);
    t.Landscape = d.Landscape ? 1 : 0;
    // This is 96 pixels per inch over 2.54 cm, so a 2.54 cm margin gives exactly 96 pixels.
    const double perCm = 96.0 / 2.54;
    t.TopPx = RoundHalfEven(perCm * t.TopCm);
    t.BottomPx = RoundHalfEven(perCm * t.BottomCm);
    t.PageHeightPx = RoundHalfEven(perCm * t.HeightCm);
    t.LeftPx = RoundHalfEven(perCm * t.LeftCm);
    t.RightPx = RoundHalfEven(perCm * t.RightCm);
    t.PageWidthPx = RoundHalfEven(perCm * t.WidthCm);
    // Taken from the rounded sizes, so the content plus both margins adds up to the page size
    // exactly.
    t.ContentHeightPx = t.PageHeightPx - (t.TopPx + t.BottomPx);
    t.ContentWidthPx = t.PageWidthPx - (t.LeftPx + t.RightPx);
    // Cleared on success, so a message left from an earlier refusal does not stay.
    if (refusal)
        refusal->clear();
    return t;
}

} // namespace mirevo

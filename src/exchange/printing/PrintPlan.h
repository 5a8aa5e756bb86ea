#pragma once
// The arithmetic of printing, apart from any printer: where the template's
// five divisions stand on the paper, how CSS pixels map onto device pixels,
// and which pages are painted for a number of copies.
#include "docframe/docdb/PageTemplateCodec.h"

#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>

namespace mirevo {

// One division of the page template, in centimetres.
struct PrintDivision {
    QString id;
    double heightCm = 0, widthCm = 0, topCm = 0, leftCm = 0;
};

// "topmarg", "bottommarg", "rightmarg", "leftmarg" and "pagecontent" for the
// page set-up's paper and margins.
std::array<PrintDivision, 5> PrintDivisions(const LayoutPage &pageSetup);

// A length as the template's styles take it: a decimal number with a point
// whatever the user's locale, followed by "cm" ("2.5cm", "18cm").
QString CmText(double cm);

// The paper in CSS pixels (96 per inch).
QSizeF PaperPixels(const LayoutPage &pageSetup);

// The whole paper of the page set-up, without printer margins: W x H cm as
// the page is laid out, in landscape orientation when the set-up says so.
QPageLayout PaperLayout(const LayoutPage &pageSetup);

// CSS pixels of the page onto a device of the given resolution, the page's
// top-left at origin (device pixels): a scale of dpi / 96 each way.
QTransform PageTransform(const QPointF &origin, double dpiX, double dpiY);

// What is asked of the printer and what is painted for `copies` copies of
// the pages `range` (0-based, in order). A printer that makes copies
// itself gets the count and the collation and each page is painted once;
// otherwise the printer makes one copy and the pages are painted as many
// times: the whole range again and again when collated, else each page
// that many times in a row.
struct CopyPlan {
    int printerCopies = 1;
    bool printerCollate = false;
    QList<int> painted;
};
CopyPlan PlanCopies(const QList<int> &range, int copies, bool collate, bool printerMakesCopies);

} // namespace mirevo

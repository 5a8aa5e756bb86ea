/*
 * Holds the fixed paper sizes and the list of names offered for them, with "Custom" last. It also
 * checks a page set-up before it becomes a template and converts a layout page into a set-up.
 * PaperSize reads only the fixed table, so the "Custom" name never changes the sizes the caller
 * passes in.
 */
#include "docframe/page/PaperDimension.h"

#include <QCoreApplication>

#include <cmath>

namespace mirevo {

namespace {

struct Paper {
    const char *name;
    double height, width;
};

// Letter is 27.97 cm high here, as the program has always written it.
constexpr Paper kPapers[] = {
    {"A4", 29.7, 21.0}, {"Letter", 27.97, 21.59}, {"Legal", 35.56, 21.59}, {"A5", 21.0, 14.8}, {"A3", 42.0, 29.7},
};

// Messages are translated in the "PageSetup" context.
QString tr(const char *text) { return QCoreApplication::translate("PageSetup", text); }

} // namespace

QStringList PaperNames()
{
    QStringList names;
    for (const Paper &p : kPapers)
        names << QString::fromLatin1(p.name);
    names << QStringLiteral("Custom");
    return names;
}

void PaperSize(const QString &name, double &height, double &width)
{
    for (const Paper &p : kPapers)
        if (name == QLatin1String(p.name)) {
            height = p.height;
            width = p.width;
            return;
        }
}

QString PageSetupProblem(const tqwpaperdimension &d)
{
    const double values[] = {d.PaperHeight, d.PaperWidth, d.MarginLeft, d.MarginRight, d.MarginTop, d.MarginBottom};
    // The finite check comes first because a NaN fails every comparison below and would otherwise
    // pass them all.
    for (double v : values)
        if (!std::isfinite(v))
            return tr("The page size and margins must be numbers.");
    if (d.PaperHeight <= 0 || d.PaperWidth <= 0)
        return tr("The page height and width must be greater than 0 cm.");
    if (d.MarginLeft < 0 || d.MarginRight < 0 || d.MarginTop < 0 || d.MarginBottom < 0)
        return tr("The margins can't be less than 0 cm.");
    // For example, A4 at 29.7 cm high with a 15 cm top margin and a 14 cm bottom margin leaves 0.7
    // cm, which is rejected.
    if (d.PaperHeight - d.MarginTop - d.MarginBottom < 1.0 || d.PaperWidth - d.MarginLeft - d.MarginRight < 1.0)
        return tr("The margins must leave at least 1 cm of the page for the text, across and down.");
    return {};
}

tqwpaperdimension PaperDimensionOf(const LayoutPage &page)
{
    tqwpaperdimension d;
    d.PaperName = page.PaperName;
    d.PaperHeight = page.HeightCm;
    d.PaperWidth = page.WidthCm;
    d.MarginLeft = page.LeftCm;
    d.MarginRight = page.RightCm;
    d.MarginTop = page.TopCm;
    d.MarginBottom = page.BottomCm;
    // Any nonzero value counts as landscape.
    d.Landscape = page.Landscape != 0;
    return d;
}

} // namespace mirevo

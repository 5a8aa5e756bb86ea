#pragma once
// The page set-up the Page palette hands to the layout view, and the paper
// sizes both sides know. Heights and widths are the page as it lies: in
// landscape the height is the shorter side.
#include "docframe/docdb/PageTemplateCodec.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace mirevo {

struct tqwpaperdimension {
    QString PaperName; // "A4", "Letter", "Legal", "A5", "A3" or "Custom"
    double PaperHeight = 0; // cm
    double PaperWidth = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    bool Landscape = false;

    bool operator==(const tqwpaperdimension &) const = default;
};

// The names of the size list, "Custom" last.
QStringList PaperNames();

// Portrait height and width (cm) of the named paper; names are exact and
// case-sensitive, and any other name ("Custom") leaves both unchanged.
void PaperSize(const QString &name, double &height, double &width);

// Why the set-up can't become the page template, or empty when it can: a
// value that is no finite number, a height or width of 0 or less, a
// negative margin, or less than 1 cm left for the text either way.
QString PageSetupProblem(const tqwpaperdimension &d);

// The set-up a page template holds.
tqwpaperdimension PaperDimensionOf(const LayoutPage &page);

} // namespace mirevo

Q_DECLARE_METATYPE(mirevo::tqwpaperdimension)

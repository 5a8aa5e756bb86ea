#pragma once

#include "engine/css/CssLength.h"

#include <QColor>
#include <QString>

namespace mirevo::engine::CssValues {

// Pixels per unit: 96 px = 1 in = 2.54 cm = 72 pt.
constexpr double PxPerIn = 96.0;
constexpr double PxPerCm = 96.0 / 2.54;
constexpr double PxPerMm = 96.0 / 25.4;
constexpr double PxPerPt = 96.0 / 72.0;
constexpr double PxPerPc = 16.0;

// Reads a length ("12pt", "1.5cm", "2em", "50%", "12" = 12px). `emPx` is
// the font size that em and ex refer to. Keywords "auto", "none" and
// "normal" give those types. False for anything else.
bool parseLength(QStringView text, float emPx, CssLength &out);
// A number with an optional unit ("12.5pt" -> 12.5, "pt"). False when the
// text does not start with a number.
bool parseNumber(QStringView text, double &number, QString *unit = nullptr);
// Pixels of a length in an absolute unit or em; false for percent/keywords.
bool toPx(QStringView text, float emPx, float &px);
// A colour: #rgb, #rrggbb, rgb(), names, "transparent", and six hex digits
// without a number sign as old documents write them.
bool parseColor(QStringView text, QColor &out);
// Legacy colour of HTML attributes (FONT color, bgcolor).
QColor parseLegacyColor(QStringView text);
// A number written for CSS: "." as decimal separator whatever the locale,
// no exponent, no trailing zeros ("12", "0.75", "1.5").
QString formatNumber(double value, int maxDecimals = 4);

// Text of a CSS url(): url('a b.png') -> a b.png; empty when not a url().
QString urlOf(QStringView text);

} // namespace mirevo::engine::CssValues

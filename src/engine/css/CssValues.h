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

// The one reader of CSS url() notations (cascade, painting, the view's
// cursor, saving): the address inside the first url() of a value, quoted
// or not, blanks around it dropped, escapes resolved: url('it\'s a.png')
// -> it's a.png. Empty when the value holds none ("none").
QString urlOf(QStringView text);
// value with its first url() replaced by urlNotation(address), the rest
// kept; unchanged when it holds none.
QString replaceUrl(const QString &value, const QString &address);
// url('address') with quotes, backslashes and line breaks escaped, so that
// urlOf gives the address back.
QString urlNotation(const QString &address);

} // namespace mirevo::engine::CssValues

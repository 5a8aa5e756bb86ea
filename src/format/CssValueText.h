#pragma once
// Values from the format record turned into CSS text. A value that would
// not read back as the one value it stands for (a colour that is no colour,
// a font name holding a quote or a semicolon) is refused or quoted, so no
// value can add declarations or rules of its own.

#include <QString>

#include <optional>

namespace mirevo {

// A number in its shortest decimal form with "." whatever the locale
// (1, 0.75, -2.5); at most six decimals, never an exponent.
QString CssNumber(double value);
// The same with one decimal always ("0.0" form): 29.7, 0.0.
QString CssNumberOneDecimal(double value);

// "#RRGGBB" for six hexadecimal digits, "transparent" for "transparent"
// (any case); nothing for any other text.
std::optional<QString> CssColor(const QString &value);

// A font-family value: the name as written when it already is a valid list
// of families (identifiers or quoted strings, separated by commas), else
// the whole name as one escaped string.
QString CssFontFamily(const QString &name);

// A CSS string in double quotes; quotes, backslashes, line breaks and
// angle brackets (which would end a STYLE element) escaped.
QString CssQuotedString(const QString &text);

// Centimetres for a length in CSS pixels (96 per inch).
double PixelsToCm(double px);

} // namespace mirevo

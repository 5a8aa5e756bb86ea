#pragma once
// Text helpers of the selection reading: filter parameters, colours and
// the conversions of computed values into the current-format record.
#include <QColor>
#include <QString>

#include <optional>

namespace mirevo {

// The value of parameter `name` in a filter text such as
// "alpha(style=1, opacity=50)": the text between the first "(" and the
// first ")" split at commas; the last part whose key (before "=", blanks
// trimmed) equals `name` exactly gives its value; empty when none does.
QString FilterParamValue(const QString &text, const QString &name);

// Six hexadecimal digits RRGGBB as a colour; invalid for any other text.
QColor HexToColor(const QString &text);

// Any CSS colour the engine reports ("black", "#rgb", "#rrggbb", "rgb()",
// "rgba()") as RRGGBB in upper case; "transparent" (and a fully
// transparent rgba) as "transparent"; nothing when it can't be read.
std::optional<QString> ColorToHex(const QString &cssColor);

// A length as a number after "pt" and "px" (any case) are removed; other
// units are not converted here. Nothing when the rest is no number.
std::optional<double> StripUnitsNumber(const QString &value);

// The url() address of a background-image value as the Background palette
// shows it: the address inside url(), a file: address as its local path;
// "none" and empty give empty.
QString BackgroundPictureName(const QString &value);

} // namespace mirevo

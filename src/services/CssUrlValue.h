#pragma once
#include <QString>

namespace mirevo {

// The address inside the first CSS url() notation of s: quoted or not,
// blanks around it dropped, CSS escapes resolved. Empty when s holds no
// url() notation (for example "none").
QString CssUrlValue(const QString &s);

// value with its first url() notation replaced by CssUrlNotation(address);
// the rest of the value is kept. Unchanged when it holds no url().
QString ReplaceCssUrl(const QString &value, const QString &address);

// The notation url('address') with quotes and backslashes escaped, so
// that CssUrlValue gives the address back.
QString CssUrlNotation(const QString &address);

} // namespace mirevo

#pragma once
#include <QString>

namespace mirevo {

// Windows language identifier for "system default": the answer when a
// dictionary's language is unknown.
inline constexpr quint16 LcidSystemDefault = 0x0800;

// Language identifier for a locale text as dictionary packages write it
// ("en-US", "en_GB", "dv-MV", "dv", or several separated by blanks, of
// which the first counts). An exact key wins; then the language part alone;
// failing both, 0x0409.
quint16 LocaleToLcid(const QString &locale);

// The display name of a language identifier, as "English (United States)";
// 0x0800 names the system's language. At most 79 characters.
QString LcidLanguageName(quint16 lcid);

} // namespace mirevo

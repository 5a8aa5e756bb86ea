#pragma once
#include <QString>

namespace mirevo {

inline constexpr const char *ScriptStoreFileName = "sendb.tmd";
inline constexpr const char *ScriptStorePassword = "pwoqbxaruem";

// The script of that name from the enciphered script store in the shared
// data folder, or "0" when the store or the script is missing or the store
// can't be read.
QString GetScriptCode(const QString &name);

} // namespace mirevo

#pragma once
#include <QString>

namespace mirevo {

// The shared data folder (read-only): MIREVO_SHARE_DIR when set, else
// <exe>/../share/mirevo/ (installed and build-tree layout alike).
// The result ends in '/'.
QString sharedDataFolder();

// Registers the "Mirevo Thaana" faces found in <shared>/fonts/ with Qt.
// Returns the number of faces registered; safe to call more than once.
int registerThaanaFonts();

inline constexpr const char *ThaanaFontFamily = "Mirevo Thaana";

} // namespace mirevo

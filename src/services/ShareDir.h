#pragma once
#include <QFont>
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

// A font of the program's own controls: `family` (or the family drawing
// it where it is missing), then the Thaana family, so that Thaana text in
// them goes to the Thaana family at once rather than through a search of
// every font on the machine. registerThaanaFonts() does the same to the
// application's font.
QFont ControlFont(const QString &family);

} // namespace mirevo

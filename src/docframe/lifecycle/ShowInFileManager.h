#pragma once
#include <QString>

namespace mirevo {

// Shows the file selected in the desktop's file manager (the freedesktop
// FileManager1 D-Bus call); when no file manager answers, opens its folder.
// False when neither worked.
bool ShowInFileManager(const QString &path);

} // namespace mirevo

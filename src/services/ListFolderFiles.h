#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// Appends to list the plain names (no folder) of the files in folder that
// match mask ("*.qwss"; compared without regard to case), sorted by name.
// Folders and special files are never listed; a missing folder adds nothing.
void ListFolderFiles(const QString &folder, const QString &mask, QStringList &list);

} // namespace mirevo

/*
 * Appends the name-sorted plain names of the files in one folder that match a mask.
 */
#include "services/ListFolderFiles.h"

#include <QDir>

namespace mirevo {

void ListFolderFiles(const QString &folder, const QString &mask, QStringList &list)
{
    const QDir dir(folder);
    // An empty name is refused first, because QDir would otherwise read the current folder.
    if (folder.isEmpty() || !dir.exists())
        return;
    list.append(dir.entryList(QStringList{mask}, QDir::Files, QDir::Name));
}

} // namespace mirevo

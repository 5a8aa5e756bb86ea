#pragma once
#include <QString>

namespace mirevo {

// The user's trash folder as the desktop keeps it (freedesktop.org trash):
// "Trash" in XDG_DATA_HOME, read at each call.
QString UserTrashFolder();

// Moves the file into the user's trash, with the record of where it came
// from that lets the desktop put it back. Only that trash: a file that
// can't go there is left where it is, and false returned with the reason
// in *error.
bool MoveToUserTrash(const QString &path, QString *error = nullptr);

} // namespace mirevo

#pragma once
#include <QString>

namespace mirevo {

// Flushes a file, or with folder true the entries of a folder, to the disk.
// False when that failed; errno tells why.
bool SyncToDisk(const QString &path, bool folder = false);

} // namespace mirevo

#pragma once
#include <QString>

namespace mirevo {

// The process's private temporary folder: TempFolder once start-up has
// set it, else a folder of mode 0700 made on first use and removed when the
// process ends normally. Ends in '/'.
QString PrivateTempFolder();

// Creates a new, empty file "~<unique hex><ext>" in the private temporary
// folder, exclusively (an existing name is never reused or truncated), and
// returns its path. ext keeps its leading point (".jpg"); characters that
// would leave the folder are dropped from it. Empty on failure.
QString TempFileWithExt(const QString &ext);

} // namespace mirevo

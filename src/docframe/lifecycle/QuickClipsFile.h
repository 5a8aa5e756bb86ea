#pragma once
#include "services/SqliteDb.h"

#include <QString>

#include <memory>

namespace mirevo {

// The user's quick-clips database (clippings.xdb), opened for a frame's
// life. A damaged file (no database, a failed check, no table of clips) is
// renamed aside beside it, never deleted, and a new one is made from the
// shared copy (or empty when there is none); *message then says so. Null,
// with *message telling why, when no usable file can be had.
std::unique_ptr<SqliteDatabase> OpenQuickClips(const QString &path, const QString &sharedCopy, QString *message);

} // namespace mirevo

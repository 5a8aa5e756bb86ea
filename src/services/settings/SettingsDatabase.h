#pragma once
#include "services/SqliteDb.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// The shipped copy a damaged settings database is restored from:
// "qwd.configbak" in the shared data folder.
QString shippedSettingsCopy();

// Opens the user's settings database read-write. The file is never created:
// a missing file raises SqliteError. Missing tables are created with their
// columns. A file SQLite finds damaged is copied aside (name + ".damaged",
// or ".damaged.2", ".damaged.3", ... when that name is taken) and replaced
// by the shipped copy (shippedCopy, or shippedSettingsCopy()
// when empty) before it is opened again.
SqliteDatabase openSettingsDatabase(const QString &settingsFile, const QString &shippedCopy = {});

// The copies of damaged settings files set aside since the last call.
QStringList TakeDamagedSettingsCopies();

// Creates the tables "settings" and "mru" when they are missing.
void createSettingsTables(SqliteDatabase &db);

// Writes a fresh settings database with every default row and an empty
// recent-documents table at path (replacing it). Used by the build.
void writeDefaultSettingsDatabase(const QString &path);

} // namespace mirevo

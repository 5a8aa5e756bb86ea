#pragma once
#include "services/SqliteDb.h"

#include <QByteArray>
#include <QString>

namespace mirevo {

// Opens a database whose pages are enciphered under password (the
// password's 8-bit bytes as given). The key is given here, at open, and
// cannot change while the connection lives. An empty password opens the
// file as plain SQLite. A wrong password, or a password on a plain file,
// fails at the first statement with "SQLite Error 26 - file is encrypted or
// is not a database". A missing file fails unless mode creates it.
SqliteDatabase openEnciphered(const QString &path, const QByteArray &password,
                              SqliteDatabase::OpenMode mode = SqliteDatabase::ReadWrite);
// The same, the password given as text (Windows-1252 bytes).
SqliteDatabase openEnciphered(const QString &path, const QString &password,
                              SqliteDatabase::OpenMode mode = SqliteDatabase::ReadWrite);
inline SqliteDatabase openEnciphered(const QString &path, const char *password,
                                     SqliteDatabase::OpenMode mode = SqliteDatabase::ReadWrite)
{
    return openEnciphered(path, QByteArray(password), mode);
}

// Copies a whole database through the SQLite backup API into target, under
// targetPassword (empty: plain). The copy is written beside target, checked,
// synced and renamed over it; on any failure target is left as it was and
// SqliteError is raised.
void copyDatabaseFile(const QString &source, const QByteArray &sourcePassword, const QString &target,
                      const QByteArray &targetPassword);

// Re-keys a closed database file: a new enciphered copy replaces the file,
// so one file never holds pages under two keys. Does nothing when both
// passwords give the same key. On failure the file is untouched and still
// opens under the old password.
void changeDatabasePassword(const QString &path, const QByteArray &oldPassword, const QByteArray &newPassword);

} // namespace mirevo

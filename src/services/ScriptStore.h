#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

namespace mirevo {

class SqliteDatabase;

// Opens an enciphered data file with its page password; installed by the
// page codec. Throws SqliteError when the file can't be opened.
using EncipheredDatabaseOpener = std::function<void(SqliteDatabase &db, const QString &path, const QByteArray &password)>;
void SetEncipheredDatabaseOpener(EncipheredDatabaseOpener opener);
bool HasEncipheredDatabaseOpener();

inline constexpr const char *ScriptStoreFileName = "sendb.tmd";
inline constexpr const char *ScriptStorePassword = "pwoqbxaruem";

// The script of that name from the shared script store, or "0" when the
// store, the script or the page codec is missing or the store can't be read.
QString GetScriptCode(const QString &name);

} // namespace mirevo

/*
 * Looks up one named script in an enciphered store in the shared data folder, answering "0" when
 * the store is missing, no row matches or any SQLite call fails.
 */
#include "services/ScriptStore.h"

#include "services/AppFolders.h"
#include "services/codec/EncipheredDatabase.h"

#include <QFileInfo>

namespace mirevo {

QString GetScriptCode(const QString &name)
{
    const QString none = QStringLiteral("0");
    const QString store = CommonDataFolder + QString::fromLatin1(ScriptStoreFileName);
    if (!QFileInfo(store).isFile())
        return none;
    try {
        SqliteDatabase db = openEnciphered(store, ScriptStorePassword, SqliteDatabase::ReadOnly);
        SqliteStatement q(db, QStringLiteral("select code from scripts where name=?;"));
        q.bind(1, name);
        // Only the first matching row is read.
        if (!q.step())
            return none;
        return q.text(0);
    } catch (const SqliteError &) {
        return none;
    }
}

} // namespace mirevo

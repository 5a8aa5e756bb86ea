#include "services/ScriptStore.h"

#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QFileInfo>

namespace mirevo {

static EncipheredDatabaseOpener &opener()
{
    static EncipheredDatabaseOpener fn;
    return fn;
}

void SetEncipheredDatabaseOpener(EncipheredDatabaseOpener fn)
{
    opener() = std::move(fn);
}

bool HasEncipheredDatabaseOpener()
{
    return bool(opener());
}

QString GetScriptCode(const QString &name)
{
    const QString none = QStringLiteral("0");
    const QString store = CommonDataFolder + QString::fromLatin1(ScriptStoreFileName);
    if (!QFileInfo(store).isFile() || !opener())
        return none;
    try {
        SqliteDatabase db;
        opener()(db, store, QByteArray(ScriptStorePassword));
        SqliteStatement q(db, QStringLiteral("select code from scripts where name=?;"));
        q.bind(1, name);
        if (!q.step())
            return none;
        return q.text(0);
    } catch (const SqliteError &) {
        return none;
    }
}

} // namespace mirevo

/*
 * Reads and writes the clips table of an open SQLite database through a prepared statement per
 * call. Rows are addressed by SQLite's rowid, and a clip's shortcut is either NULL or a text key.
 */
#include "writing/compose/ClipsStore.h"

#include "services/SqliteDb.h"

namespace mirevo {

qint64 ClipsStore::Add(const QString &clip, const QString &display)
{
    SqliteStatement q(m_db, QStringLiteral("insert into clips (clip,clipdisplay) values (?,?);"));
    q.bind(1, clip).bind(2, display).exec();
    return m_db.lastInsertRowId();
}

QList<ClipRow> ClipsStore::List()
{
    QList<ClipRow> rows;
    // Newest first by rowid; a NULL shortcut comes back as an empty string.
    SqliteStatement q(m_db, QStringLiteral("select clipdisplay,shortcut,rowid from clips order by rowid desc;"));
    while (q.step())
        rows.append(ClipRow{q.int64(2), q.text(0), q.isNull(1) ? QString() : q.text(1)});
    return rows;
}

std::optional<QString> ClipsStore::ClipByShortcut(const QString &shortcut)
{
    // If several rows share the shortcut, the first row SQLite returns wins.
    SqliteStatement q(m_db, QStringLiteral("select clip from clips where shortcut=?;"));
    q.bind(1, shortcut);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

std::optional<QString> ClipsStore::ClipByRowId(qint64 rowid)
{
    SqliteStatement q(m_db, QStringLiteral("select clip from clips where rowid=?;"));
    q.bind(1, rowid);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

bool ClipsStore::ShortcutTaken(const QString &shortcut, qint64 exceptRowId)
{
    // exceptRowId leaves out the clip being edited, so keeping its own shortcut is not a clash.
    SqliteStatement q(m_db, QStringLiteral("select rowid from clips where shortcut=? and rowid<>?;"));
    q.bind(1, shortcut).bind(2, exceptRowId);
    return q.step();
}

void ClipsStore::SetShortcut(qint64 rowid, const QString &shortcut)
{
    SqliteStatement q(m_db, QStringLiteral("update clips set shortcut =(?) where  rowid =?;"));
    // An empty shortcut is stored as NULL, which the equality lookups never match.
    if (shortcut.isEmpty())
        q.bindNull(1);
    else
        q.bind(1, shortcut);
    q.bind(2, rowid).exec();
}

void ClipsStore::Delete(qint64 rowid)
{
    SqliteStatement q(m_db, QStringLiteral("delete from  clips where rowid=?;"));
    q.bind(1, rowid).exec();
}

void ClipsStore::DeleteAll()
{
    m_db.exec(QStringLiteral("delete from  clips "));
}

QString ClipsStore::NormalShortcut(const QString &typed)
{
    // Example: " Ab " becomes "ab".
    return typed.trimmed().toLower();
}

} // namespace mirevo

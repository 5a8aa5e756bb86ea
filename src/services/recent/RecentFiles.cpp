/*
 * Keeps the recent-documents list in the mru table, one row per path, with each public call
 * opening its own connection. AddRecentFile inserts new paths and hands known ones to
 * TouchRecentFile, which raises count and renews the stamp. LoadRecentFiles returns rows oldest
 * first. Stamps are minute-precision local text, so they sort as strings in time order.
 */
#include "services/recent/RecentFiles.h"

#include "services/SqliteDb.h"
#include "services/settings/SettingsDatabase.h"

namespace mirevo {

// Fixed-width fields run from most to least significant, so the text order used in SQL matches
// time order. Seconds are dropped, so two touches within one minute share a stamp.
static const QString StampFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm");

QString recentFileStamp(const QDateTime &when) { return when.toString(StampFormat); }

QDateTime RecentFile::lastUpdateTime() const { return QDateTime::fromString(lastUpdate, StampFormat); }

QString RecentFilesStore::now() const { return recentFileStamp(m_clock()); }

void RecentFilesStore::AddRecentFile(const QString &title, const QString &fileName, const QString &path)
{
    SqliteDatabase db = openSettingsDatabase(m_settingsFile);
    qint64 rowId = 0;
    int count = 0;
    bool found = false;
    {
        SqliteStatement find(db, QStringLiteral("select rowid,count from mru where location=?;"));
        find.bind(1, path);
        if (find.step()) {
            found = true;
            rowId = find.int64(0);
            count = find.int32(1);
        }
    }
    if (found) {
        // A path already listed keeps its row. This connection is closed, and TouchRecentFile
        // updates the row through its own connection.
        db.close();
        TouchRecentFile(rowId, count);
        return;
    }
    SqliteTransaction tx(db);
    SqliteStatement insert(db, QStringLiteral("insert into mru (title,filename,lastupdate,location,count) "
                                              "values (?,?,?,?,?);"));
    // A new row starts with count 1 and the current stamp.
    insert.bind(1, title).bind(2, fileName).bind(3, now()).bind(4, path).bind(5, 1).exec();
    tx.commit();
}

void RecentFilesStore::TouchRecentFile(qint64 rowId, int count)
{
    SqliteDatabase db = openSettingsDatabase(m_settingsFile);
    SqliteTransaction tx(db);
    SqliteStatement update(db, QStringLiteral("update mru set count=(?), lastupdate=? where rowid=?;"));
    // The new count is the caller's count plus one, not the stored value plus one: passing 3
    // stores "4" whatever the row held.
    update.bind(1, QString::number(count + 1)).bind(2, now()).bind(3, rowId).exec();
    tx.commit();
}

void RecentFilesStore::ClearRecentFiles()
{
    SqliteDatabase db = openSettingsDatabase(m_settingsFile);
    db.exec(QStringLiteral("delete from mru;"));
}

QList<RecentFile> RecentFilesStore::LoadRecentFiles() const
{
    SqliteDatabase db = openSettingsDatabase(m_settingsFile);
    // The row id breaks ties between equal stamps, so the order is stable.
    SqliteStatement rows(db, QStringLiteral("select rowid,title,filename,location,lastupdate,count from mru "
                                            "order by lastupdate asc, rowid asc;"));
    QList<RecentFile> out;
    while (rows.step()) {
        RecentFile f;
        f.rowId = rows.int64(0);
        f.title = rows.text(1);
        f.fileName = rows.text(2);
        f.location = rows.text(3);
        f.lastUpdate = rows.text(4);
        // count is read as text and trimmed, so " 4" gives 4; text that does not parse gives 0.
        f.count = int(rows.text(5).trimmed().toLongLong());
        out.append(f);
    }
    return out;
}

} // namespace mirevo

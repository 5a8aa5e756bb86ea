/*
 * Opens the settings SQLite database and repairs it when SQLite reports it damaged.
 * openSettingsDatabase probes the file. On a NOTADB or CORRUPT error it closes the file, moves its
 * journal files aside, copies the damaged file to a free ".damaged" name, overwrites it with the
 * shipped copy and probes again. Each damaged copy's name goes into a process-wide list that
 * TakeDamagedSettingsCopies hands over and empties. writeDefaultSettingsDatabase fills a new file
 * through a FileReplacement, one row per setting id in one transaction, and commits the
 * replacement only after the database is closed.
 */
#include "services/settings/SettingsDatabase.h"

#include "services/FileReplacement.h"
#include "services/ShareDir.h"
#include "services/settings/OndrelSettings.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace mirevo {

// No separator is inserted, so sharedDataFolder's result must already end with one for this to
// name a file inside it.
QString shippedSettingsCopy() { return sharedDataFolder() + QStringLiteral("qwd.configbak"); }

void createSettingsTables(SqliteDatabase &db)
{
    // "if not exists" lets this run on any opened file, new or restored. Both statements go
    // through one exec call.
    db.exec(QStringLiteral("create table if not exists settings (name integer, value text);"
                           "create table if not exists mru (title text, filename text, lastupdate text,"
                           " location text, count integer);"));
}

// A function-local static is built on first use and lives for the program's life;
// restoreFromShippedCopy appends to it.
static QStringList &restoredCopies()
{
    static QStringList copies;
    return copies;
}

QStringList TakeDamagedSettingsCopies()
{
    // std::exchange returns the collected names and leaves an empty list behind, so each name is
    // reported once.
    return std::exchange(restoredCopies(), {});
}

// Only these two codes lead to a restore. Any other error, such as a missing file, reaches the
// caller unchanged.
static bool isDamage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// Reads enough of the file to tell a sound database from a damaged one.
static void probe(SqliteDatabase &db)
{
    // A file cut to nothing reads as an empty database; it is damage too.
    if (QFileInfo(db.path()).size() == 0)
        throw SqliteError(SQLITE_NOTADB, QStringLiteral("file is empty"));
    // Any answer other than "ok" is carried as the error text, so the caller sees what SQLite
    // found.
    const QString result = db.scalar(QStringLiteral("PRAGMA quick_check;")).toString();
    if (result != QLatin1String("ok"))
        throw SqliteError(SQLITE_CORRUPT, result);
}

static void moveAside(const QString &file, const QString &aside)
{
    if (!QFile::exists(file))
        return;
    // The old aside file is removed first so the rename has a free target. If the rename still
    // fails, the file itself is deleted so it cannot be replayed into the restored database.
    QFile::remove(aside);
    if (!QFile::rename(file, aside))
        QFile::remove(file);
}

static void restoreFromShippedCopy(const QString &settingsFile, const QString &shippedCopy, const SqliteError &why)
{
    // The shipped copy is read before anything is moved. If it cannot be opened, the damaged file
    // stays untouched and the original error is rethrown.
    QFile source(shippedCopy);
    if (!source.open(QIODevice::ReadOnly))
        throw why;
    const QByteArray bytes = source.readAll();
    // A stale journal would be rolled back into the restored file.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        moveAside(settingsFile + QLatin1String(suffix), settingsFile + QLatin1String(".damaged") + QLatin1String(suffix));
    // Every damaged file is kept under a name of its own.
    QString damaged = settingsFile + QStringLiteral(".damaged");
    // With "s.db.damaged" and "s.db.damaged.2" present, the loop stops at "s.db.damaged.3". The
    // journal files above always use the fixed ".damaged-journal" style names.
    for (int n = 2; QFileInfo::exists(damaged); ++n)
        damaged = settingsFile + QStringLiteral(".damaged.%1").arg(n);
    // A copy rather than a rename keeps the settings file in place for ReplaceFileContents to
    // overwrite. Every failure here rethrows the original damage error.
    if (!QFile::copy(settingsFile, damaged))
        throw why;
    if (!ReplaceFileContents(settingsFile, bytes))
        throw why;
    // The name is recorded only after the replacement succeeded.
    restoredCopies().append(damaged);
}

SqliteDatabase openSettingsDatabase(const QString &settingsFile, const QString &shippedCopy)
{
    SqliteDatabase db(settingsFile, SqliteDatabase::ReadWrite);
    try {
        probe(db);
    } catch (const SqliteError &e) {
        if (!isDamage(e.code()))
            throw;
        // The connection is closed before the file is replaced on disk and reopened afterwards.
        db.close();
        restoreFromShippedCopy(settingsFile, shippedCopy.isEmpty() ? shippedSettingsCopy() : shippedCopy, e);
        db.open(settingsFile, SqliteDatabase::ReadWrite);
        // This second probe is outside the try block. If the restored file is damaged too, that
        // error reaches the caller and no further restore is tried.
        probe(db);
    }
    // Tables are created after any restore, so a restored file also gains missing tables.
    createSettingsTables(db);
    return db;
}

void writeDefaultSettingsDatabase(const QString &path)
{
    // the old settings stay whole until the new ones take their name
    FileReplacement file(path);
    file.setReplacesDatabase(true);
    QString why;
    if (!file.create(&why))
        throw SqliteError(SQLITE_CANTOPEN, why);
    {
        // The inner block closes the database before file.commit, so the file is complete when it
        // takes the target's name.
        SqliteDatabase db(file.path(), SqliteDatabase::ReadWrite);
        createSettingsTables(db);
        // A single transaction writes all default rows together.
        SqliteTransaction tx(db);
        SqliteStatement insert(db, QStringLiteral("insert into settings (name,value) values (?,?);"));
        const TOndrelSettings defaults;
        // The range is inclusive: one row per id from FirstSettingId through LastSettingId, each
        // valued from a default-constructed TOndrelSettings.
        for (int id = FirstSettingId; id <= LastSettingId; ++id) {
            // The prepared statement is reset before it is bound again, so it can run once per id.
            insert.reset();
            insert.bind(1, id).bind(2, defaults.storedValue(id)).exec();
        }
        tx.commit();
    }
    if (!file.commit(&why))
        throw SqliteError(SQLITE_CANTOPEN, why);
}

} // namespace mirevo

/*
 * Opens the quick-clips database and recovers from a damaged one. OpenQuickClips first tries the
 * file as it stands. A SQLite error meaning not-a-database or corrupt, a failed quick_check, or a
 * missing column leads on to recovery; any other SQLite error stops at once with *message set.
 * Recovery renames the file aside under a free name, along with its journal, WAL and shared-memory
 * files. It then makes a new file from the shared copy, or an empty one, and opens that with the
 * same SqliteDatabase object.
 */
#include "docframe/lifecycle/QuickClipsFile.h"

#include "services/AppFolders.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace mirevo {

namespace {

// Opens path and checks it; raises SqliteError. False when the database
// opens but is no clips file.
bool usable(SqliteDatabase &db, const QString &path)
{
    // SQLite errors from the open or the queries propagate; the caller sorts damage from other
    // failures by their code.
    db.open(path, SqliteDatabase::ReadWrite);
    if (db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
        return false;
    for (const char *column : {"clip", "clipdisplay", "shortcut"})
        if (!db.columnExists(QStringLiteral("clips"), QString::fromLatin1(column)))
            return false;
    return true;
}

bool isDamage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// "clippings.damaged.xdb", or with a number when that is taken.
QString asideName(const QString &path)
{
    const QFileInfo fi(path);
    const QString stem = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".damaged");
    const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QString name = stem + ext;
    // Example: with clippings.damaged.xdb taken, clippings.damaged2.xdb is tried next, then
    // damaged3, with no space before the number.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QString::number(n) + ext;
    return name;
}

bool makeNew(const QString &path, const QString &sharedCopy)
{
    // A copied shared file gets read-write for the owner and read-only for group and others.
    // Without one, an empty table is made with the three columns usable checks for, and a
    // half-made file is removed on failure.
    if (QFileInfo(sharedCopy).isFile())
        return CopyFileWhole(sharedCopy, path,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther);
    try {
        SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE clips (clip TEXT, clipdisplay TEXT, shortcut TEXT);"));
        return true;
    } catch (const SqliteError &) {
        QFile::remove(path);
        return false;
    }
}

} // namespace

std::unique_ptr<SqliteDatabase> OpenQuickClips(const QString &path, const QString &sharedCopy, QString *message)
{
    auto db = std::make_unique<SqliteDatabase>();
    try {
        // A false result (failed check or missing column) falls through to recovery, just as a
        // damage code does.
        if (usable(*db, path))
            return db;
    } catch (const SqliteError &e) {
        if (!isDamage(e.code())) {
            *message = QObject::tr("Quick clips are not available: %1").arg(e.message());
            return nullptr;
        }
    }
    // Closed first so the same object can be opened again on the new file below.
    db->close();
    const QString aside = asideName(path);
    if (!QFile::rename(path, aside)) {
        *message = QObject::tr("The quick clips file %1 is damaged and could not be set aside; quick clips are not "
                               "available").arg(path);
        return nullptr;
    }
    // Failures here are ignored, since the side files need not exist.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    if (!makeNew(path, sharedCopy)) {
        *message = QObject::tr("The quick clips file %1 is damaged; it was set aside as %2, but no new one could be "
                               "made").arg(path, QFileInfo(aside).fileName());
        return nullptr;
    }
    *message = QObject::tr("The quick clips file %1 is damaged; it was set aside as %2 and a new one made")
                   .arg(path, QFileInfo(aside).fileName());
    try {
        if (usable(*db, path))
            return db;
    } catch (const SqliteError &) {
    }
    *message = QObject::tr("The quick clips file %1 is damaged; it was set aside as %2, but the new one can't be "
                           "opened").arg(path, QFileInfo(aside).fileName());
    return nullptr;
}

} // namespace mirevo

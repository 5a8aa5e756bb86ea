#include "services/codec/EncipheredDatabase.h"

#include "services/FileReplacement.h"
#include "services/Windows1252.h"
#include "services/codec/CodecVfs.h"
#include "services/codec/PageCipher.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <sys/stat.h>

namespace mirevo {

namespace {

[[noreturn]] void fail(int code, const QString &text) { throw SqliteError(code, text); }

// Pages are enciphered at the page size of the file, so the page size of an
// enciphered database is fixed once it holds data: a later "PRAGMA
// page_size" is a no-op, and VACUUM keeps the size.
int keepPageSize(void *connection, int action, const char *pragma, const char *value, const char *schema,
                 const char *)
{
    if (action != SQLITE_PRAGMA || !value || !pragma || sqlite3_stricmp(pragma, "page_size") != 0)
        return SQLITE_OK;
    if (schema && sqlite3_stricmp(schema, "main") != 0)
        return SQLITE_OK;
    const char *file = sqlite3_db_filename(static_cast<sqlite3 *>(connection), "main");
    struct stat info;
    if (file && ::stat(file, &info) == 0 && info.st_size == 0)
        return SQLITE_OK; // a new database takes its page size
    return SQLITE_IGNORE;
}

} // namespace

SqliteDatabase openEnciphered(const QString &path, const QByteArray &password, SqliteDatabase::OpenMode mode)
{
    if (mode != SqliteDatabase::ReadWriteCreate && !QFileInfo(path).isFile())
        fail(SQLITE_CANTOPEN, QStringLiteral("Cannot open file %1").arg(path));
    if (password.isEmpty())
        return SqliteDatabase(path, mode);
    CodecVfs::OpenScope scope(PageCipher::fromPassword(password));
    SqliteDatabase db(path, mode, CodecVfs::name());
    if (!scope.consumed())
        fail(SQLITE_CANTOPEN, QStringLiteral("Cannot open file %1").arg(path));
    // Statement journals and temporary tables stay in memory, so no page of
    // this database spills in plain text to a temporary file.
    db.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    sqlite3_set_authorizer(db.handle(), keepPageSize, db.handle());
    return db;
}

SqliteDatabase openEnciphered(const QString &path, const QString &password, SqliteDatabase::OpenMode mode)
{
    return openEnciphered(path, ToWindows1252(password), mode);
}

void copyDatabaseFile(const QString &source, const QByteArray &sourcePassword, const QString &target,
                      const QByteArray &targetPassword)
{
    // Read-write when possible, so that a hot journal is rolled back first.
    SqliteDatabase from = openEnciphered(source, sourcePassword,
                                         QFileInfo(source).isWritable() ? SqliteDatabase::ReadWrite
                                                                         : SqliteDatabase::ReadOnly);
    // Reading the schema proves the password before anything is written.
    from.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));

    // the copy keeps the permissions of the file it replaces
    FileReplacement file(target);
    file.setReplacesDatabase(true);
    file.setNewFileMode(0644);
    QString why;
    if (!file.create(&why))
        fail(SQLITE_CANTOPEN, why);
    const QString copyPath = file.path();
    {
        SqliteDatabase to = openEnciphered(copyPath, targetPassword, SqliteDatabase::ReadWriteCreate);
        sqlite3_backup *backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!backup) {
            to.check(sqlite3_errcode(to.handle()));
            fail(SQLITE_ERROR, QStringLiteral("Cannot copy %1").arg(source));
        }
        int rc;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(10);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw SqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        const QString check = to.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            fail(SQLITE_CORRUPT, QStringLiteral("The copy of %1 failed its check: %2").arg(source, check));
    }
    if (!file.sync(&why))
        fail(SQLITE_IOERR, why);
    from.close();
    if (!file.commit(&why))
        fail(SQLITE_IOERR, why);
}

void changeDatabasePassword(const QString &path, const QByteArray &oldPassword, const QByteArray &newPassword)
{
    if (oldPassword.isEmpty() && newPassword.isEmpty())
        return;
    if (!oldPassword.isEmpty() && !newPassword.isEmpty()
        && PageCipher::deriveKeyMaterial(oldPassword) == PageCipher::deriveKeyMaterial(newPassword))
        return;
    copyDatabaseFile(path, oldPassword, path, newPassword);
}

} // namespace mirevo

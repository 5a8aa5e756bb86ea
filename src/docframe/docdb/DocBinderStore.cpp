/*
 * Keeps arbitrary files inside a document's SQLite database as rows of "resources" with rectype 3,
 * and lists, exports, comments and removes them. Writers open the file through openForWriting, and
 * most of them first call addColumns, so the table has the binder layout (comment and filename
 * columns, data last) before they touch it. Large bytes move through BlobHandle in StreamChunk
 * pieces, so adding, exporting and rebuilding never hold a whole large file in memory. Reads that
 * change nothing use ReadOnlyDocument.
 */
#include "docframe/docdb/DocBinderStore.h"

#include "docframe/docdb/DocFileFormat.h"
#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"

#include "services/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mirevo {

namespace {
// Bytes moved per step when a file is streamed in or out.
constexpr qint64 StreamChunk = 1 << 20;
// Files from this size go into large pages, when the document is still
// small enough to be rebuilt with them.
constexpr qint64 LargePagesFrom = qint64(4) << 20;
// Page size the document is switched to for large files, and the largest document size for which
// that switch is made.
constexpr qint64 LargePageSize = 65536;
constexpr qint64 SmallDocumentBytes = qint64(32) << 20;

// An open BLOB handle, closed when it goes.
class BlobHandle {
public:
    // Opens the "data" column of one row for incremental reads, or for writes when writable. The
    // result code goes through db.check.
    BlobHandle(SqliteDatabase &db, qint64 rowid, bool writable, const char *table = "resources") : m_db(db)
    {
        db.check(sqlite3_blob_open(db.handle(), "main", table, "data", rowid, writable ? 1 : 0, &m_blob));
    }
    ~BlobHandle()
    {
        if (m_blob)
            sqlite3_blob_close(m_blob);
    }
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;
    // The blob API takes int sizes and offsets; the length limit that add checks bounds every row.
    void write(const char *bytes, qint64 n, qint64 at) { m_db.check(sqlite3_blob_write(m_blob, bytes, int(n), int(at))); }
    void read(char *bytes, qint64 n, qint64 at) { m_db.check(sqlite3_blob_read(m_blob, bytes, int(n), int(at))); }
    // The handle is taken out first, so the destructor will not close it a second time.
    void close() { m_db.check(sqlite3_blob_close(std::exchange(m_blob, nullptr))); }

private:
    SqliteDatabase &m_db;
    sqlite3_blob *m_blob = nullptr;
};

// %1 is the table name. data is the last column, which lets an insert reserve the bytes with
// zeroblob.
const char *const BinderTableSql = "CREATE TABLE %1 (resid INTEGER PRIMARY KEY, rectype INTEGER, sdate TEXT, "
                                   "comment TEXT, filename varchar(100), data BLOB);";

// Column 1 of table_info is the column name; it is lower-cased so the checks ignore case.
QStringList columnsOf(SqliteDatabase &db, const QString &table)
{
    QStringList out;
    SqliteStatement st(db, QStringLiteral("PRAGMA table_info(%1);").arg(table));
    while (st.step())
        out << st.text(1).toLower();
    return out;
}

// Whether the table has the binder's columns with the bytes last, where an
// insert reserves room for them without holding them in memory.
bool hasBinderLayout(SqliteDatabase &db)
{
    // Example: the columns resid, rectype, sdate, data lack "comment", so the table is rebuilt.
    // value(-1) on an empty list gives an empty string, which also fails the check.
    const QStringList columns = columnsOf(db, QStringLiteral("resources"));
    return columns.contains(QLatin1String("comment")) && columns.contains(QLatin1String("filename"))
           && columns.value(columns.size() - 1) == QLatin1String("data");
}

void addColumns(SqliteDatabase &db) { EnsureBinderLayout(db); }

QList<BinderFile> readRows(SqliteDatabase &db, bool withData)
{
    // Rows of rectype 3 in a table without the binder columns still count.
    const QString filename = db.columnExists(QStringLiteral("resources"), QStringLiteral("filename"))
                                 ? QStringLiteral("filename")
                                 : QStringLiteral("NULL");
    const QString comment = db.columnExists(QStringLiteral("resources"), QStringLiteral("comment"))
                                ? QStringLiteral("comment")
                                : QStringLiteral("NULL");
    // Missing columns are read as NULL. withData adds data as column 4; rows come in resid order.
    SqliteStatement st(db, QStringLiteral("select resid,%1,%2,sdate%3 from resources where rectype=3 order by resid;")
                               .arg(filename, comment, withData ? QStringLiteral(",data") : QString()));
    QList<BinderFile> out;
    while (st.step()) {
        BinderFile f;
        f.resid = st.int64(0);
        f.filename = st.text(1);
        if (!st.isNull(2))
            f.comment = st.text(2);
        f.sdate = st.text(3);
        if (withData)
            f.data = st.isNull(4) ? QByteArray() : st.blob(4);
        out.append(f);
    }
    return out;
}
} // namespace

SqliteDatabase DocBinderStore::openForWriting() const
{
    // A change in place must not reach a recovery file that is another name
    // of this file.
    SeparateDocumentFile(m_file);
    return SqliteDatabase(m_file, SqliteDatabase::ReadWrite);
}

void DocBinderStore::ensureColumns()
{
    SqliteDatabase db = openForWriting();
    addColumns(db);
}

QList<BinderFile> DocBinderStore::list(bool withData)
{
    SqliteDatabase db = openForWriting();
    addColumns(db);
    return readRows(db, withData);
}

// *altered becomes true only when the table had to be rebuilt before the rows could be read.
QList<DocBinderStore::Entry> DocBinderStore::entries(bool *altered)
{
    auto read = [](SqliteDatabase &db) {
        SqliteStatement st(db, QStringLiteral(
            "select filename,strftime('%d',[sdate]) as day,strftime('%m',[sdate]) as month,strftime('%Y',[sdate]) as year,"
            "strftime('%H',[sdate]) as hour,strftime('%M',[sdate]) as minute,comment,resid from resources where rectype=3"));
        QList<Entry> out;
        while (st.step()) {
            Entry e;
            e.filename = st.text(0);
            // added stays unset when sdate yields no day or hour, for example when it is not a
            // date.
            if (!st.isNull(1) && !st.isNull(4))
                e.added = QDateTime(QDate(st.int32(3), st.int32(2), st.int32(1)), QTime(st.int32(4), st.int32(5), 0));
            e.comment = st.text(6);
            e.resid = st.int64(7);
            out.append(e);
        }
        return out;
    };
    if (altered)
        *altered = false;
    {
        // Listing alone leaves the file untouched. The column count is known
        // once the statement is prepared; a step would load the first row's
        // bytes, however large.
        ReadOnlyDocument doc(m_file);
        SqliteStatement all(doc.db(), QStringLiteral("select * from resources"));
        // Six or more columns are taken as the binder layout; fewer lead to the rebuild below.
        if (all.columnCount() >= 6)
            return read(doc.db());
    }
    SqliteDatabase db = openForWriting();
    addColumns(db);
    if (altered)
        *altered = true;
    return read(db);
}

// Rebuilds "resources" in the binder layout. Every row is copied into a fresh "resources_binder",
// the old table is dropped and the new one renamed, all in one IMMEDIATE transaction. A
// "resources_binder" left from an earlier attempt is dropped first.
void EnsureBinderLayout(SqliteDatabase &db)
{
    if (hasBinderLayout(db))
        return;
    const QStringList columns = columnsOf(db, QStringLiteral("resources"));
    // A column the old table lacks is copied as NULL.
    const auto column = [&](const char *name) {
        return columns.contains(QLatin1String(name)) ? QString::fromLatin1(name) : QStringLiteral("NULL");
    };
    SqliteTransaction tx(db, "BEGIN IMMEDIATE");
    db.exec(QStringLiteral("DROP TABLE IF EXISTS resources_binder;"));
    db.exec(QString::fromLatin1(BinderTableSql).arg(QStringLiteral("resources_binder")));
    {
        // Row by row; large bytes are streamed across, never held whole.
        SqliteStatement rows(db, QStringLiteral("select resid,typeof(data),length(data) from resources order by resid;"));
        SqliteStatement copy(db, QStringLiteral("insert into resources_binder (resid,rectype,sdate,comment,filename,data) "
                                                "select resid,rectype,sdate,%1,%2,data from resources where resid=?;")
                                     .arg(column("comment"), column("filename")));
        SqliteStatement reserve(db, QStringLiteral("insert into resources_binder (resid,rectype,sdate,comment,filename,data) "
                                                   "select resid,rectype,sdate,%1,%2,zeroblob(?) from resources "
                                                   "where resid=?;")
                                        .arg(column("comment"), column("filename")));
        QByteArray chunk;
        while (rows.step()) {
            const qint64 resid = rows.int64(0);
            const qint64 size = rows.isNull(2) ? 0 : rows.int64(2);
            // Values that are not blobs, and blobs of 1 MiB or less, go across with one
            // insert-select. Example: a 3.5 MiB blob is reserved as zeros, then copied in pieces
            // of 1, 1, 1 and 0.5 MiB, the last piece resized.
            if (rows.text(1) != QLatin1String("blob") || size <= StreamChunk) {
                copy.reset();
                copy.bind(1, resid);
                copy.exec();
                continue;
            }
            reserve.reset();
            // The order matches the SQL: the size for zeroblob(?) first, then the resid.
            reserve.bind(1, size).bind(2, resid);
            reserve.exec();
            // The copy keeps resid, so the new row has the same rowid in the new table.
            BlobHandle from(db, resid, false), to(db, resid, true, "resources_binder");
            chunk.resize(int(StreamChunk));
            for (qint64 at = 0; at < size; at += chunk.size()) {
                if (size - at < chunk.size())
                    chunk.resize(int(size - at));
                from.read(chunk.data(), chunk.size(), at);
                to.write(chunk.constData(), chunk.size(), at);
            }
        }
    }
    db.exec(QStringLiteral("DROP TABLE resources;"));
    db.exec(QStringLiteral("ALTER TABLE resources_binder RENAME TO resources;"));
    tx.commit();
}

// A new value of -1 leaves the limit unchanged and only reads it.
qint64 BinderRowLimit(SqliteDatabase &db) { return sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1); }

// Returns the new row's id. Steps: refuse anything that is not a regular file, check the size
// against the row limit, move to large pages when that pays, reserve the row, stream the bytes in,
// then confirm the file ended where its size said.
qint64 DocBinderStore::add(const QString &path, const QDateTime &when)
{
    // A pipe, folder or device is never opened for its bytes (a pipe would
    // wait for a writer); the check is made again on what was opened.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // If stat fails, open below reports the error.
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw BinderNotRegularFile();
    // O_NONBLOCK keeps the open itself from waiting on a pipe; it is cleared once fstat confirms a
    // regular file.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw DocFileError(QStringLiteral("The file can't be read"),
                           QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw BinderNotRegularFile();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile in;
    // Once opened, QFile owns the descriptor and closes it.
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DocFileError(QStringLiteral("The file can't be read"), QStringLiteral("%1: %2").arg(path, in.errorString()));
    }
    const qint64 size = in.size();
    SqliteDatabase db = openForWriting();
    addColumns(db);
    // Checked before anything is written.
    if (size > BinderRowLimit(db))
        throw BinderTooLarge();
    // A file of many megabytes goes into far fewer, larger pages (several
    // times faster); a document that holds little yet is rebuilt with
    // them first, which costs little.
    if (size >= LargePagesFrom && db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() < LargePageSize
        && QFileInfo(m_file).size() <= SmallDocumentBytes) {
        // VACUUM rebuilds the whole file with the new page size. Example: a 10 MiB file into a 5
        // MiB document whose pages are under 65536 bytes triggers it; the same file into a 40 MiB
        // document does not.
        db.exec(QStringLiteral("PRAGMA page_size=%1; VACUUM;").arg(LargePageSize));
        // A new connection keeps the usual small page cache.
        db = openForWriting();
    }

    // The bytes are the row's last column: the insert reserves them without
    // holding them in memory, and they are written in pieces.
    SqliteTransaction tx(db);
    // The comment stays NULL; rectype and the time stamp come from the binds below.
    SqliteStatement ins(db, QStringLiteral("insert into resources (filename,rectype,sdate,data) values (?,?,?,?);"));
    ins.bind(1, QFileInfo(path).fileName()).bind(2, ResourceType::BinderFile).bind(3, DocTimeStamp(when));
    ins.bindZeroBlob(4, int(size));
    ins.exec();
    const qint64 rowid = db.lastInsertRowId();
    BlobHandle blob(db, rowid, true);
    // At least one byte, so an empty file still gets a buffer; the loop then does not run.
    QByteArray chunk(int(std::min(StreamChunk, std::max<qint64>(size, 1))), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        // A read of 0 before the expected end means the file got shorter.
        const qint64 n = in.read(chunk.data(), std::min<qint64>(chunk.size(), size - at));
        if (n <= 0)
            throw DocFileError(QStringLiteral("The file can't be read"),
                               QStringLiteral("%1: %2").arg(path, n < 0 ? in.errorString() : QStringLiteral("it got shorter while it was read")));
        blob.write(chunk.constData(), n, at);
        at += n;
    }
    // A file longer than it said (a growing file, a kernel file that tells
    // no size) would be cut short.
    char more = 0;
    // Exactly 0 is required: one more byte means the file is longer than its size.
    if (const qint64 n = in.read(&more, 1); n != 0)
        throw DocFileError(QStringLiteral("The file can't be read"),
                           QStringLiteral("%1: %2").arg(path, n < 0 ? in.errorString() : QStringLiteral("it grew while it was read")));
    // The blob is closed before the commit.
    blob.close();
    tx.commit();
    return rowid;
}

// Returns false with the reason in *why (when why is given) instead of throwing for database
// errors. The bytes go through FileReplacement, whose commit is the last step.
bool DocBinderStore::saveOut(qint64 resid, const QString &target, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    try {
        ReadOnlyDocument doc(m_file);
        doc.requireTable("resources", {"resid", "rectype", "data"});
        // rowid is selected because BlobHandle opens rows by rowid.
        SqliteStatement st(doc.db(), QStringLiteral("select rowid,length(data) from resources where rectype=3 and resid=?;"));
        st.bind(1, resid);
        if (!st.step())
            return fail(QStringLiteral("it is no longer in the binder"));
        const qint64 rowid = st.int64(0);
        // NULL or empty data gives an empty output file.
        const qint64 size = st.isNull(1) ? 0 : st.int64(1);

        FileReplacement out(target);
        if (!out.create(why))
            return false;
        if (size > 0) {
            BlobHandle blob(doc.db(), rowid, false);
            QByteArray chunk(int(std::min(StreamChunk, size)), Qt::Uninitialized);
            for (qint64 at = 0; at < size; at += chunk.size()) {
                if (size - at < chunk.size())
                    chunk.resize(int(size - at));
                blob.read(chunk.data(), chunk.size(), at);
                if (!out.write(chunk, why))
                    return false;
            }
        }
        return out.commit(why);
    } catch (const SqliteError &e) {
        return fail(e.message());
    }
}

// Matches on rowid; an id with no binder row changes nothing and raises no error.
void DocBinderStore::setComment(qint64 resid, const QString &comment)
{
    SqliteDatabase db = openForWriting();
    addColumns(db);
    SqliteStatement st(db, QStringLiteral("update resources set comment=(?) where rectype=3 and rowid=?;"));
    st.bind(1, comment).bind(2, resid);
    st.exec();
}

// Unlike the other writers, this does not call addColumns.
void DocBinderStore::remove(qint64 resid)
{
    SqliteDatabase db = openForWriting();
    SqliteStatement st(db, QStringLiteral("delete from resources where rectype=3 and rowid=?;"));
    st.bind(1, resid);
    st.exec();
}

// Every binder row goes, and the layout is left as it is.
void DocBinderStore::removeAll()
{
    SqliteDatabase db = openForWriting();
    db.exec(QStringLiteral("delete from resources where rectype=3;"));
}

// Holds the whole blob in memory. A missing row or NULL data gives an empty array.
QByteArray DocBinderStore::data(qint64 resid)
{
    ReadOnlyDocument doc(m_file);
    doc.requireTable("resources", {"resid", "rectype", "data"});
    SqliteStatement st(doc.db(), QStringLiteral("select data from resources where rectype=3 and resid=?;"));
    st.bind(1, resid);
    if (!st.step() || st.isNull(0))
        return {};
    return st.blob(0);
}

// Read-only: the layout is not changed, and readRows reads missing filename and comment columns as
// NULL.
QList<BinderFile> ReadBinderFiles(const QString &documentFile)
{
    ReadOnlyDocument doc(documentFile);
    doc.requireTable("resources", {"resid", "rectype", "sdate", "data"});
    return readRows(doc.db(), true);
}

} // namespace mirevo

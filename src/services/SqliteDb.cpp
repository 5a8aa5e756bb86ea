/*
 * Wraps the SQLite C API in RAII types that turn every failing result code into SqliteError.
 * SqliteDatabase owns one connection handle, and SqliteStatement keeps a reference to that
 * SqliteDatabase for its handle and error text, so the database object must outlive its
 * statements. Busy and locked results are retried eight times, 10 ms apart, while preparing and
 * while stepping. SqliteTransaction runs its begin text through exec and rolls back from its
 * destructor unless commit() succeeded.
 */
#include "services/SqliteDb.h"

#include <sqlite3.h>

#include <QThread>

namespace mirevo {

static QString errorText(int code, const QString &text)
{
    return QStringLiteral("SQLite Error %1 - %2").arg(code).arg(text);
}

// SQLite's own text for a failure; a file that is not a database may also be
// one enciphered under another key, and says so.
static QString sqliteMessage(sqlite3 *db, int rc)
{
    // With no handle, the generic text for the code is used.
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Masking with 0xff strips extended bits so an extended NOTADB code also matches; only
    // SQLite's exact stock text is replaced.
    if ((rc & 0xff) == SQLITE_NOTADB && msg == QLatin1String("file is not a database"))
        return QStringLiteral("file is encrypted or is not a database");
    return msg;
}

// what() and message() hold the same text, e.g. code 5 with "database is locked" gives "SQLite
// Error 5 - database is locked".
SqliteError::SqliteError(int code, const QString &text)
    : std::runtime_error(errorText(code, text).toStdString()), m_code(code), m_message(errorText(code, text))
{
}

// Calls fn once, then up to eight more times while it returns SQLITE_BUSY or SQLITE_LOCKED,
// sleeping 10 ms before each retry; the last code is returned for the caller to check.
int SqliteDatabase::retryBusy(const std::function<int()> &fn)
{
    int rc = fn();
    for (int attempt = 0; attempt < 8 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED); ++attempt) {
        QThread::msleep(10);
        rc = fn();
    }
    return rc;
}

SqliteDatabase::SqliteDatabase(const QString &path, OpenMode mode, const char *vfs)
{
    open(path, mode, vfs);
}

SqliteDatabase::~SqliteDatabase() { close(); }

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(other.m_db), m_path(std::move(other.m_path))
{
    // The moved-from object keeps a null handle, so its destructor closes nothing.
    other.m_db = nullptr;
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        // The connection held so far is closed before it is replaced.
        close();
        m_db = other.m_db;
        m_path = std::move(other.m_path);
        other.m_db = nullptr;
    }
    return *this;
}

void SqliteDatabase::open(const QString &path, OpenMode mode, const char *vfs)
{
    // The old connection is closed first; if the new open then fails, the object is left closed.
    close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case ReadOnlyUri: flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI; break;
    }
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 may return a handle even on failure; its message is read first, then the
    // handle is closed before raising.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfs);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteMessage(db, rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, msg);
    }
    // Callers comparing code() see primary codes such as SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    m_db = db;
    m_path = path;
}

void SqliteDatabase::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteDatabase::check(int rc) const
{
    // ROW and DONE count as success because step results pass through here too.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    throw SqliteError(rc, sqliteMessage(m_db, rc));
}

void SqliteDatabase::exec(const QString &sql)
{
    if (!m_db)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    // Each pass prepares one statement from tail and moves tail past it; text with no statement,
    // such as trailing whitespace, gives a null stmt and is skipped.
    while (tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        int rc = retryBusy([&] { return sqlite3_prepare_v2(m_db, tail, -1, &stmt, &next); });
        check(rc);
        if (stmt) {
            // Rows are stepped through and dropped; a busy result that outlasts the retries resets
            // the statement, ends the loop and is raised by check below.
            do {
                rc = retryBusy([&] { return sqlite3_step(stmt); });
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_reset(stmt);
            } while (rc == SQLITE_ROW);
            // Finalized before check, so a raised error still frees the statement.
            sqlite3_finalize(stmt);
            check(rc);
        }
        tail = next;
    }
}

QVariant SqliteDatabase::scalar(const QString &sql)
{
    SqliteStatement st(*this, sql);
    if (!st.step())
        return {};
    return st.value(0);
}

qint64 SqliteDatabase::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
int SqliteDatabase::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

bool SqliteDatabase::tableExists(const QString &table)
{
    // Only rows of type 'table' count, so a view or index of that name gives false.
    SqliteStatement st(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    st.bind(1, table);
    return st.step();
}

bool SqliteDatabase::columnExists(const QString &table, const QString &column)
{
    // An unknown table yields no rows and so false; column names compare without regard to case.
    SqliteStatement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step()) {
        if (st.text(0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SqliteStatement::SqliteStatement(SqliteDatabase &db, const QString &sql) : m_db(db)
{
    if (!db.handle())
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in sql is prepared; text after it is ignored.
    const int rc = SqliteDatabase::retryBusy(
        [&] { return sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr); });
    db.check(rc);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::check(int rc) const { m_db.check(rc); }

SqliteStatement &SqliteStatement::bind(int index, const QString &text)
{
    // The length is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT makes SQLite copy the text
    // before the call returns.
    check(sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const QByteArray &blob)
{
    // An empty QByteArray still binds a zero-length blob, not NULL.
    check(sqlite3_bind_blob(m_stmt, index, blob.isNull() ? "" : blob.constData(), int(blob.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bindZeroBlob(int index, int size)
{
    check(sqlite3_bind_zeroblob(m_stmt, index, size));
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool SqliteStatement::step()
{
    // Each retry resets the statement before stepping again, so a statement partway through its
    // rows starts over from the first row.
    int rc = sqlite3_step(m_stmt);
    for (int attempt = 0; attempt < 8 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED); ++attempt) {
        sqlite3_reset(m_stmt);
        QThread::msleep(10);
        rc = sqlite3_step(m_stmt);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int code = rc;
    // Reset before raising so a caller that catches the error can step the statement again.
    sqlite3_reset(m_stmt);
    throw SqliteError(code, sqliteMessage(m_db.handle(), code));
}

void SqliteStatement::exec()
{
    // Rows are discarded; errors still raise from step.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Bindings are cleared too, so parameters not bound again read as NULL on the next run.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

bool SqliteStatement::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
int SqliteStatement::columnType(int col) const { return sqlite3_column_type(m_stmt, col); }

QString SqliteStatement::text(int col) const
{
    // The pointer is taken before the byte count because converting the value to UTF-16 can change
    // its length; bytes / 2 gives the number of UTF-16 units.
    const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, col));
    const int bytes = sqlite3_column_bytes16(m_stmt, col);
    if (!p)
        return {};
    return QString::fromUtf16(p, bytes / int(sizeof(char16_t)));
}

qint64 SqliteStatement::int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
double SqliteStatement::real(int col) const { return sqlite3_column_double(m_stmt, col); }

QByteArray SqliteStatement::blob(int col) const
{
    const void *p = sqlite3_column_blob(m_stmt, col);
    const int n = sqlite3_column_bytes(m_stmt, col);
    // NULL and empty blobs both come back as an empty, non-null QByteArray.
    if (!p || n <= 0)
        return QByteArray("");
    return QByteArray(static_cast<const char *>(p), n);
}

QVariant SqliteStatement::value(int col) const
{
    // NULL and any other storage class give an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return QVariant(int64(col));
    case SQLITE_FLOAT: return QVariant(real(col));
    case SQLITE_TEXT: return QVariant(text(col));
    case SQLITE_BLOB: return QVariant(blob(col));
    default: return {};
    }
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, const char *begin) : m_db(db)
{
    // If the begin text fails, the constructor throws and no destructor runs, so nothing is rolled
    // back.
    m_db.exec(QString::fromLatin1(begin));
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_open) {
        try {
            // Rollback errors are swallowed because a destructor may run during exception
            // unwinding.
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    // Cleared only after COMMIT succeeds, so a failed commit still rolls back on destruction.
    m_open = false;
}

} // namespace mirevo

#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace mirevo {

// Every SQLite failure surfaces as this exception; what() and message()
// read "SQLite Error %d - %s".
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString &text);
    int code() const { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

class SqliteDatabase;

// A prepared statement. Text is bound and read as UTF-16.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameter indexes start at 1, as in SQLite.
    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bind(int index, const char *text) { return bind(index, QString::fromUtf8(text)); }
    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bindBlob(int index, const QByteArray &blob);
    SqliteStatement &bindZeroBlob(int index, int size);
    SqliteStatement &bindNull(int index);

    // Steps once; true when a row is available, false when done.
    bool step();
    // Steps to completion, ignoring rows.
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int col) const;
    bool isNull(int col) const;
    int columnType(int col) const; // SQLITE_INTEGER, SQLITE_TEXT, ...
    QString text(int col) const;
    qint64 int64(int col) const;
    int int32(int col) const { return int(int64(col)); }
    double real(int col) const;
    QByteArray blob(int col) const;
    QVariant value(int col) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int rc) const;
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Thin RAII wrapper over a connection. Busy and locked results are retried
// 8 times, 10 ms apart, before they are raised.
class SqliteDatabase {
public:
    // ReadOnlyUri: path is an SQLite "file:" URI opened read-only.
    enum OpenMode { ReadWrite, ReadWriteCreate, ReadOnly, ReadOnlyUri };

    SqliteDatabase() = default;
    explicit SqliteDatabase(const QString &path, OpenMode mode = ReadWrite, const char *vfs = nullptr);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;

    void open(const QString &path, OpenMode mode = ReadWrite, const char *vfs = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Runs one or more statements without results.
    void exec(const QString &sql);
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql);
    qint64 lastInsertRowId() const;
    int changes() const;
    bool tableExists(const QString &table);
    bool columnExists(const QString &table, const QString &column);

    sqlite3 *handle() const { return m_db; }

    // Raises SqliteError for rc unless it is OK/ROW/DONE.
    void check(int rc) const;

    // Runs fn with SQLITE_BUSY/LOCKED retried as the wrapper promises.
    static int retryBusy(const std::function<int()> &fn);

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
};

// Commits on commit(); rolls back when destroyed uncommitted.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db, const char *begin = "BEGIN");
    ~SqliteTransaction();
    void commit();

private:
    SqliteDatabase &m_db;
    bool m_open = true;
};

} // namespace mirevo

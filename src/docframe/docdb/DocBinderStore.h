#pragma once
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/SqliteDb.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

namespace mirevo {

// The binder's attached files: rows of resources with rectype 3 in a saved
// document file. Each call opens and closes its own connection.
class DocBinderStore {
public:
    explicit DocBinderStore(const QString &documentFile) : m_file(documentFile) {}

    // Adds the columns "comment" and "filename" to a table that lacks them.
    void ensureColumns();
    // The attached files in row order, with or without their bytes.
    QList<BinderFile> list(bool withData = false);
    // One row of the binder's grid, as the listing statement gives it.
    struct Entry {
        qint64 resid = 0;
        QString filename;
        QDateTime added; // invalid when the stored time can't be read
        QString comment;
    };
    // The attached files in row order, without their bytes; the missing
    // columns are added first (altered then tells that the file changed).
    QList<Entry> entries(bool *altered = nullptr);

    // Attaches one file, streamed into the row (never held whole in
    // memory), in a transaction of its own; returns its row id. Raises
    // SqliteError, BinderTooLarge or BinderNotRegularFile before anything is
    // written, or DocFileError when the file can't be read (nothing is then
    // added).
    qint64 add(const QString &path, const QDateTime &when = QDateTime::currentDateTime());
    // Writes one file's bytes to target, streamed, crash-safe (the target
    // is replaced whole or not at all). False with why on failure.
    bool saveOut(qint64 resid, const QString &target, QString *why);
    void setComment(qint64 resid, const QString &comment);
    void remove(qint64 resid);
    // Removes every attached file; pictures stay.
    void removeAll();
    // One file's bytes; empty when there is no such row.
    QByteArray data(qint64 resid);

private:
    SqliteDatabase openForWriting() const;
    QString m_file;
};

// A file longer than one row of the document file may hold.
class BinderTooLarge : public std::runtime_error {
public:
    BinderTooLarge() : std::runtime_error("too large for the binder") {}
};

// A pipe, a folder or a device: nothing the binder keeps.
class BinderNotRegularFile : public std::runtime_error {
public:
    BinderNotRegularFile() : std::runtime_error("not a regular file") {}
};

// Gives the table resources the binder's columns, comment and filename,
// with the bytes (data) last, so that an insert reserves room for a file
// that is then written in pieces. An older table (without the columns, or
// with data before them) is made again, its rows moved across in pieces.
void EnsureBinderLayout(SqliteDatabase &db);

// The longest file one binder row takes (SQLite's length limit of a
// connection to the document file).
qint64 BinderRowLimit(SqliteDatabase &db);

// Every attached file of a document, with its bytes; empty when the file
// has none or the table has no binder columns yet.
QList<BinderFile> ReadBinderFiles(const QString &documentFile);

} // namespace mirevo

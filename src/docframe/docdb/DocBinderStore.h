#pragma once
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/SqliteDb.h"

#include <QDateTime>
#include <QList>
#include <QString>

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
    // Attaches one file; returns its row id. Raises SqliteError, or
    // DocFileError when the file can't be read.
    qint64 add(const QString &path, const QDateTime &when = QDateTime::currentDateTime());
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

// Every attached file of a document, with its bytes; empty when the file
// has none or the table has no binder columns yet.
QList<BinderFile> ReadBinderFiles(const QString &documentFile);

} // namespace mirevo

#pragma once
#include "docframe/docdb/DocumentContent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirevo {

struct DocumentReadResult {
    DocumentContent content;
    // Things read but not taken as they stood, for the message list
    // (for example a damaged page template replaced by the default one).
    QStringList problems;
};

// Reads a document or template file. Any failure (no file, not a
// database, a missing table, an unreadable stream) raises DocFileError
// with the message "Corrupt file"; the file is never changed.
DocumentReadResult ReadDocumentFile(const QString &path);

// One docstream as stored: "select content from docstreams where
// rectype=?;", the first row; empty when there is none.
QString ReadDocStreamText(const QString &path, int rectype);
QByteArray ReadDocStreamBytes(const QString &path, int rectype);

// The properties row alone (the start page's thumbnails, the host's
// password check use the file without opening it in a frame).
DocumentProperties ReadDocumentProperties(const QString &path);
QByteArray ReadDocumentThumbnail(const QString &path);

} // namespace mirevo

#pragma once
#include "services/SqliteDb.h"

#include <QString>

#include <initializer_list>
#include <memory>

namespace mirevo {

// A document file written elsewhere, opened for reading only. Nothing is
// ever created or changed beside it (no database for a missing file, no
// journal rolled back, no -wal or -shm file), nothing its schema asks for
// runs, and the work of the connection is bounded, so a crafted file can
// neither hang nor change anything. Failures raise SqliteError (a file that
// is not a fit document gives SQLITE_CORRUPT with the reason).
class ReadOnlyDocument {
public:
    explicit ReadOnlyDocument(const QString &path);
    ~ReadOnlyDocument();
    ReadOnlyDocument(ReadOnlyDocument &&) noexcept;
    ReadOnlyDocument &operator=(ReadOnlyDocument &&) noexcept;

    SqliteDatabase &db() { return m_db; }
    QString path() const { return m_path; }

    // Raises SqliteError unless table is a real table (not a view or a
    // virtual table) holding every one of columns, none of them generated.
    void requireTable(const char *table, std::initializer_list<const char *> columns);
    // The three tables of a document with the columns the readers use.
    void requireDocumentTables();

    // "UTF-8", "UTF-16le" or "UTF-16be": the encoding of stored text.
    QString textEncoding();

private:
    struct Budget;
    std::unique_ptr<Budget> m_budget; // outlives m_db, which points at it
    SqliteDatabase m_db;
    QString m_path;
};

} // namespace mirevo

#pragma once
#include "services/SqliteDb.h"

#include <QString>

#include <initializer_list>
#include <memory>

namespace mirevo {

// A document file written elsewhere, opened for reading only. Nothing is
// ever created beside it (no database for a missing file, no -wal or -shm
// file; a hot journal left by a crash is rolled back first, as any SQLite
// reader would, or the file is refused), nothing its schema asks for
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

// Whether path has a hot rollback journal beside it: a change to the file
// that a crash cut short, whose old pages the journal holds.
bool HasHotJournal(const QString &path);
// Rolls a hot journal of path back through an ordinary connection, so the
// file holds its last committed state again. Raises SqliteError
// (SQLITE_READONLY_ROLLBACK, with the reason) when the journal stays, e.g.
// because the file or its folder is read-only or another program is still
// writing it: the file must then not be read.
void RollBackHotJournal(const QString &path);

} // namespace mirevo

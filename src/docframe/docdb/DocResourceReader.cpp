/*
 * Reads one picture's bytes from the resources table. NULL data gives an empty array, other
 * non-blob values go through a plain select, and blobs are read through SQLite's incremental blob
 * API.
 */
#include "docframe/docdb/DocResourceReader.h"

#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace mirevo {

std::optional<QByteArray> ReadDocResource(SqliteDatabase &db, const ResourceRef &ref)
{
    // typeof() leaves the value itself unread.
    SqliteStatement kind(db, ref.rectype == 2
                                 ? QStringLiteral("select typeof(data) from resources where rowid=? and rectype=2;")
                                 : QStringLiteral("select typeof(data) from resources where rowid=? and rectype=1;"));
    kind.bind(1, ref.rowId);
    // No row with that id and rectype gives nullopt; a NULL value instead gives an empty array.
    // Any rectype other than 2 is looked up as 1.
    if (!kind.step())
        return std::nullopt;
    const QString type = kind.text(0);
    if (type == QLatin1String("null"))
        return QByteArray();
    if (type != QLatin1String("blob")) {
        SqliteStatement st(db, QStringLiteral("select data from resources where rowid=?;"));
        st.bind(1, ref.rowId);
        return st.step() ? st.blob(0) : QByteArray();
    }
    // A picture of megabytes is read straight into its buffer, without a
    // copy of the statement's own.
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(db.handle(), "main", "resources", "data", ref.rowId, 0, &blob) != SQLITE_OK) {
        // A failed open leaves the handle null, and closing a null handle does nothing, so this
        // path is harmless.
        sqlite3_blob_close(blob);
        return std::nullopt;
    }
    QByteArray bytes(sqlite3_blob_bytes(blob), Qt::Uninitialized);
    const int rc = sqlite3_blob_read(blob, bytes.data(), int(bytes.size()), 0);
    sqlite3_blob_close(blob);
    // The read's result code goes to check only after the handle is closed, so the handle is not
    // left open when check reports a failed read.
    db.check(rc);
    return bytes;
}

std::optional<QByteArray> ReadDocResource(const QString &documentFile, const QString &address)
{
    const auto ref = ParseResourceAddress(address);
    // A string that isn't a resource address, or a path that isn't a regular file, gives nullopt
    // before any connection is opened.
    if (!ref || !QFileInfo(documentFile).isFile())
        return std::nullopt;
    try {
        ReadOnlyDocument doc(documentFile);
        doc.requireTable("resources", {"rectype", "data"});
        return ReadDocResource(doc.db(), *ref);
    } catch (const SqliteError &) {
        return std::nullopt;
    }
}

} // namespace mirevo

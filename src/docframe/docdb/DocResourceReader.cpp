#include "docframe/docdb/DocResourceReader.h"

#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"

#include <QFileInfo>

namespace mirevo {

std::optional<QByteArray> ReadDocResource(SqliteDatabase &db, const ResourceRef &ref)
{
    SqliteStatement st(db, ref.rectype == 2 ? QStringLiteral("select data from resources where rowid=? and rectype=2;")
                                            : QStringLiteral("select data from resources where rowid=? and rectype=1;"));
    st.bind(1, ref.rowId);
    if (!st.step())
        return std::nullopt;
    return st.isNull(0) ? QByteArray() : st.blob(0);
}

std::optional<QByteArray> ReadDocResource(const QString &documentFile, const QString &address)
{
    const auto ref = ParseResourceAddress(address);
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

#include "docframe/docdb/DocBinderStore.h"

#include "docframe/docdb/DocFileFormat.h"
#include "services/ReadWholeFile.h"
#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"

#include <QFileInfo>

namespace mirevo {

namespace {
void addColumns(SqliteDatabase &db)
{
    if (!db.columnExists(QStringLiteral("resources"), QStringLiteral("comment")))
        db.exec(QStringLiteral("alter table resources add column comment text; "));
    if (!db.columnExists(QStringLiteral("resources"), QStringLiteral("filename")))
        db.exec(QStringLiteral("alter table resources add column filename varchar(100)"));
}

QList<BinderFile> readRows(SqliteDatabase &db, bool withData)
{
    // Rows of rectype 3 in a table without the binder columns still count.
    const QString filename = db.columnExists(QStringLiteral("resources"), QStringLiteral("filename"))
                                 ? QStringLiteral("filename")
                                 : QStringLiteral("NULL");
    const QString comment = db.columnExists(QStringLiteral("resources"), QStringLiteral("comment"))
                                ? QStringLiteral("comment")
                                : QStringLiteral("NULL");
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

qint64 DocBinderStore::add(const QString &path, const QDateTime &when)
{
    QString why;
    const auto read = ReadWholeFile(path, &why);
    if (!read)
        throw DocFileError(QStringLiteral("The file can't be read"), QStringLiteral("%1: %2").arg(path, why));
    const QByteArray &bytes = *read;
    SqliteDatabase db = openForWriting();
    addColumns(db);
    SqliteStatement st(db, QStringLiteral("insert into resources (filename,rectype,sdate,data) values (?,?,?,?);"));
    st.bind(1, QFileInfo(path).fileName()).bind(2, ResourceType::BinderFile).bind(3, DocTimeStamp(when));
    st.bindBlob(4, bytes);
    st.exec();
    return db.lastInsertRowId();
}

void DocBinderStore::setComment(qint64 resid, const QString &comment)
{
    SqliteDatabase db = openForWriting();
    addColumns(db);
    SqliteStatement st(db, QStringLiteral("update resources set comment=(?) where rectype=3 and rowid=?;"));
    st.bind(1, comment).bind(2, resid);
    st.exec();
}

void DocBinderStore::remove(qint64 resid)
{
    SqliteDatabase db = openForWriting();
    SqliteStatement st(db, QStringLiteral("delete from resources where rectype=3 and rowid=?;"));
    st.bind(1, resid);
    st.exec();
}

void DocBinderStore::removeAll()
{
    SqliteDatabase db = openForWriting();
    db.exec(QStringLiteral("delete from resources where rectype=3;"));
}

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

QList<BinderFile> ReadBinderFiles(const QString &documentFile)
{
    ReadOnlyDocument doc(documentFile);
    doc.requireTable("resources", {"resid", "rectype", "sdate", "data"});
    return readRows(doc.db(), true);
}

} // namespace mirevo

/*
 * Reads document and template files without writing to them. Each public function opens its own
 * ReadOnlyDocument, checks only the tables it needs and reads through small helpers, all inside
 * guarded, which turns any failure into a DocFileError. ReadDocumentFile gathers the twenty
 * docstreams, the properties row and curview into a DocumentContent. What it reads as empty or
 * replaces, instead of failing, goes into problems.
 */
#include "docframe/docdb/DocumentFileReader.h"

#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/ResearchAddressCodec.h"
#include "services/ReadOnlyDocument.h"
#include "services/SqliteDb.h"
#include "services/TextCipher.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace mirevo {

namespace {

// Opens a document for reading: nothing is created or changed beside it,
// only real tables with the expected columns are read, and the work is
// bounded, so no file can hang the window.
ReadOnlyDocument openExisting(const QString &path)
{
    // A missing path or a folder is reported as a corrupt file before SQLite is asked to open it.
    if (!QFileInfo(path).isFile())
        throw DocFileError(QString::fromLatin1(CorruptFileMessage), QStringLiteral("%1 is not a file").arg(path));
    return ReadOnlyDocument(path);
}

QString streamText(SqliteDatabase &db, int rectype)
{
    SqliteStatement st(db, QStringLiteral("select content from docstreams where rectype=?;"));
    st.bind(1, rectype);
    // A missing row and NULL content both give an empty string; missingStreams reports the missing
    // rows separately.
    if (!st.step() || st.isNull(0))
        return {};
    return st.text(0);
}

QByteArray streamBytes(SqliteDatabase &db, int rectype)
{
    SqliteStatement st(db, QStringLiteral("select content from docstreams where rectype=?;"));
    st.bind(1, rectype);
    if (!st.step() || st.isNull(0))
        return {};
    if (st.columnType(0) != SQLITE_BLOB) {
        // A stream written as text or a number: its UTF-16LE bytes, as the
        // count streams hold them.
        const QString t = st.text(0);
        // Each QChar gives two bytes, so the text "12" yields four bytes.
        return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    }
    return st.blob(0);
}

bool streamIsText(SqliteDatabase &db, int rectype)
{
    SqliteStatement st(db, QStringLiteral("select typeof(content) from docstreams where rectype=?;"));
    st.bind(1, rectype);
    // Only the text storage class counts; a blob, a number, NULL or no row gives false.
    return st.step() && st.text(0) == QLatin1String("text");
}

// Rectypes 1 to 20 that have no row.
QList<int> missingStreams(SqliteDatabase &db)
{
    QList<int> missing;
    SqliteStatement st(db, QStringLiteral("select 1 from docstreams where rectype=? limit 1;"));
    for (int rectype = 1; rectype <= DocStream::Count; ++rectype) {
        // The one prepared statement is reset before each rebind. If only stream 15 has no row,
        // the result is {15}.
        st.reset();
        st.bind(1, rectype);
        if (!st.step())
            missing.append(rectype);
    }
    return missing;
}

DocumentProperties readProperties(SqliteDatabase &db)
{
    DocumentProperties p;
    SqliteStatement st(db, QStringLiteral("select author,company,version,doctitle,docver,summary,keyword from properties;"));
    // With no properties row the defaults stay, among them curView 3 and isRtl false.
    if (!st.step())
        return p;
    p.author = st.text(0);
    p.company = st.text(1);
    p.version = st.text(2);
    p.docTitle = st.text(3);
    // Only the exact docver "RTL" marks right to left; "rtl", empty or anything else reads as left
    // to right.
    p.isRtl = st.text(4) == QLatin1String("RTL");
    p.summary = st.text(5);
    p.keyword = st.text(6);
    // created is read by a second query only when the column exists, because naming it in the
    // first select would fail on files without it.
    if (db.columnExists(QStringLiteral("properties"), QStringLiteral("created"))) {
        SqliteStatement created(db, QStringLiteral("select created from properties;"));
        if (created.step() && !created.isNull(0))
            p.created = created.text(0);
    }
    return p;
}

template <typename Fn>
auto guarded(const QString &path, Fn fn)
{
    try {
        // The body's return type becomes guarded's, so one wrapper serves the content, string,
        // byte and properties readers.
        return fn();
    } catch (const DocFileError &) {
        // A DocFileError already raised keeps its own message and detail rather than being wrapped
        // again.
        throw;
    } catch (const SqliteError &e) {
        // SQLITE_READONLY_ROLLBACK means a hot journal could not be rolled back on a read-only
        // connection. The user is told the file needs repair where it lies, not that it is
        // corrupt.
        if (e.code() == SQLITE_READONLY_ROLLBACK)
            throw DocFileError(QString::fromLatin1(UnfinishedChangeMessage), e.message());
        throw DocFileError(QString::fromLatin1(CorruptFileMessage), QStringLiteral("%1: %2").arg(path, e.message()));
    } catch (const std::exception &e) {
        // Any other standard exception also ends as "Corrupt file", with the path and its what()
        // text as detail.
        throw DocFileError(QString::fromLatin1(CorruptFileMessage),
                           QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

DocumentReadResult ReadDocumentFile(const QString &path)
{
    return guarded(path, [&] {
        DocumentReadResult r;
        DocumentContent &c = r.content;
        ReadOnlyDocument doc = openExisting(path);
        doc.requireDocumentTables();
        SqliteDatabase &db = doc.db();
        for (int rectype : missingStreams(db))
            r.problems.append(QStringLiteral("Stream %1 is missing from the file; it is read as empty").arg(rectype));
        for (int i = 0; i < 6; ++i)
            c.editorHtml[size_t(i)] = streamText(db, i + 1);

        const QString password = streamText(db, DocStream::Password);
        if (!password.isEmpty()) {
            // A password that can't be decrypted leaves documentPassword empty and is only listed
            // as a problem, so reading goes on.
            const auto plain = DecryptText(password);
            if (plain)
                c.documentPassword = *plain;
            else
                r.problems.append(QStringLiteral("The stored document password can't be read"));
        }
        c.topMarginNote = streamText(db, DocStream::TopMarginNote);
        c.bottomMarginNote = streamText(db, DocStream::BottomMarginNote);
        c.rightMarginNote = streamText(db, DocStream::RightMarginNote);
        c.leftMarginNote = streamText(db, DocStream::LeftMarginNote);
        // The count is decoded first because it is passed to DecodeBookmarks with the bookmarks
        // stream.
        const int bookmarkCount = DecodeCountStream(streamBytes(db, DocStream::BookmarkCount));

        QString problem;
        const auto page = DecodeLayoutPage(streamBytes(db, DocStream::PageTemplate), &problem);
        if (page) {
            c.pageTemplate = *page;
        } else {
            // The default page keeps the content complete, and problem carries the decoder's
            // reason into the message.
            c.pageTemplate = DefaultLayoutPage();
            r.problems.append(QStringLiteral("The page setup of the file is damaged (%1); the default page is used")
                                  .arg(problem));
        }

        c.bookmarks = DecodeBookmarks(streamBytes(db, DocStream::Bookmarks), bookmarkCount);
        c.outlineCount = DecodeCountStream(streamBytes(db, DocStream::OutlineCount));
        QByteArray research = streamBytes(db, DocStream::ResearchAddresses);
        // The two prepended bytes are the UTF-16 little-endian byte order mark; blob streams are
        // left as stored.
        if (!research.isEmpty() && streamIsText(db, DocStream::ResearchAddresses))
            research.prepend("\xFF\xFE"); // text: the UTF-16 it was turned into
        c.researchAddresses = DecodeResearchAddresses(research);
        // A null result (no row or NULL content) is kept as an empty but non-null array, so
        // researchStream.bytes is never null after a read.
        c.researchStream.bytes = research.isNull() ? QByteArray("") : research;
        c.reservedText18 = streamText(db, DocStream::Reserved18);
        c.reservedText19 = streamText(db, DocStream::Reserved19);
        c.planData = streamText(db, DocStream::PlanData);

        c.properties = readProperties(db);
        SqliteStatement view(db, QStringLiteral("select curview from properties;"));
        // A NULL or absent curview leaves the default 3.
        if (view.step() && !view.isNull(0))
            c.properties.curView = view.int32(0);
        // The resources table must be there too, or no picture can be served.
        db.scalar(QStringLiteral("select count(*) from resources;"));
        return r;
    });
}

QString ReadDocStreamText(const QString &path, int rectype)
{
    return guarded(path, [&] {
        ReadOnlyDocument doc = openExisting(path);
        // The single-stream readers check only docstreams' two columns, so a file lacking other
        // tables still gives its streams.
        doc.requireTable("docstreams", {"rectype", "content"});
        return streamText(doc.db(), rectype);
    });
}

QByteArray ReadDocStreamBytes(const QString &path, int rectype)
{
    return guarded(path, [&] {
        ReadOnlyDocument doc = openExisting(path);
        doc.requireTable("docstreams", {"rectype", "content"});
        return streamBytes(doc.db(), rectype);
    });
}

DocumentProperties ReadDocumentProperties(const QString &path)
{
    return guarded(path, [&] {
        ReadOnlyDocument doc = openExisting(path);
        doc.requireTable("properties", {"author", "company", "version", "doctitle", "docver", "summary", "keyword"});
        return readProperties(doc.db());
    });
}

QByteArray ReadDocumentThumbnail(const QString &path)
{
    return guarded(path, [&] {
        ReadOnlyDocument doc = openExisting(path);
        // Only the thumb column is required; no row or a NULL thumb gives an empty array.
        doc.requireTable("properties", {"thumb"});
        SqliteStatement st(doc.db(), QStringLiteral("select thumb from properties;"));
        if (!st.step() || st.isNull(0))
            return QByteArray();
        return st.blob(0);
    });
}

} // namespace mirevo

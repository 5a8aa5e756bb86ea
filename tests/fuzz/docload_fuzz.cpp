// Fuzz entry point of the document readers: a whole file, or "EDIT\n" and
// SQL that changes the rows or schema of a small valid document first. Every
// reader must answer (a result or "Corrupt file") without hanging, crashing
// or leaving a file beside the document.
#include "docframe/DocNamespaceProvider.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace mirevo;

namespace {

// A small document: the plate schema, twenty streams, a picture, a
// background picture and an attached file.
QByteArray validDocument(const QString &path)
{
    {
        // The inner block closes the database before the file is read back, so the returned bytes
        // hold every write.
        SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("PRAGMA page_size=512; PRAGMA encoding='UTF-16le';"));
        db.exec(PlateSchemaSql());
        db.exec(QStringLiteral("alter table resources add column comment text;"
                               "alter table resources add column filename varchar(100);"));
        SqliteStatement st(db, QStringLiteral("insert into docstreams (rectype,content,sdate) values (?,?,'2026-01-01T00:00');"));
        // Adds one row for each stream number from 1 to DocStream::Count. Blob streams get a run
        // of bytes equal to their own number, and the others get a short HTML body containing that
        // number.
        for (int i = 1; i <= DocStream::Count; ++i) {
            // The prepared statement is reset before each new set of bindings so that it can run
            // again.
            st.reset();
            st.bind(1, i);
            if (DocStream::isBlob(i))
                st.bindBlob(2, QByteArray(i == 11 ? 368 : 4, char(i)));
            else
                st.bind(2, QStringLiteral("<HTML><BODY><P>%1 \u078B</P></BODY></HTML>").arg(i));
            st.exec();
        }
        db.exec(QStringLiteral("insert into resources (rectype,sdate,data) values (1,'',x'89504E470D0A1A0A'),"
                               "(2,'',x'FFD8FFE0'),(3,'',x'41');"
                               "insert into properties (author,company,version,authorid,generator,doctitle,docver,"
                               "summary,keyword,curview,thumb) values ('a','b','1','','Ondrel version BD','t','RTL',"
                               "'s','k',3,x'FFD8');"));
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Works as a SQLite progress callback, where a non-zero return interrupts the running statement.
// Installed every 1000 instructions, it stops the edit script after about 20000 calls.
int stopRunaway(void *steps)
{
    return ++*static_cast<int *>(steps) > 20000 ? 1 : 0;
}

// Applies the edit script with a connection that can neither run long nor
// grow the file much.
void applyEdits(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    // The file is opened without the create flag. sqlite3_close_v2 still runs when the open fails,
    // because the open can hand back a handle that must be released, and closing a null handle
    // does nothing.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        int steps = 0;
        // Caps any single string or blob at 1 MiB.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_progress_handler(db, 1000, stopRunaway, &steps);
        // Errors are ignored. A script that fails partway leaves in place whatever its earlier
        // statements wrote.
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

// Only the two error types a reader raises for a bad file are swallowed. Any other exception
// escapes and fails the run.
template <typename Fn>
void readWith(Fn fn)
{
    try {
        fn();
    } catch (const DocFileError &) {
    } catch (const SqliteError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    // The folder, the path and the valid bytes are built once per process. valid.db is removed on
    // every call, so only fuzz.QWDoc should be left in the folder.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.QWDoc"));
    static const QByteArray valid = validDocument(dir.filePath(QStringLiteral("valid.db")));
    QFile::remove(dir.filePath(QStringLiteral("valid.db")));

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Clears the document and its SQLite side files from the previous input, so every reader sees
    // only the bytes written next.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // For an "EDIT\n" input, the valid document is written and then edited. Otherwise the
        // input bytes themselves are the file.
        f.write(input.startsWith("EDIT\n") ? valid : input);
    }
    if (input.startsWith("EDIT\n")) {
        applyEdits(path, input.mid(5));
        // The edit connection's side files are removed, so the final check only catches files that
        // the readers create.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }

    readWith([&] { ReadDocumentFile(path); });
    readWith([&] { ReadDocumentThumbnail(path); });
    readWith([&] { ReadDocumentProperties(path); });
    readWith([&] { ReadBinderFiles(path); });
    readWith([&] { ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1")); });
    DocNamespaceProvider provider(path);
    // Each of these four URLs must be answered with found set, whatever the file holds. Otherwise
    // the run aborts.
    for (const char *url : {"http://mirevo.invalid/docstreams/1", "http://mirevo.invalid/docstreams/11",
                            "http://mirevo.invalid/resources/1.png", "http://mirevo.invalid/resources/2002.jpg"}) {
        if (!provider.fetch(QUrl(QString::fromLatin1(url))).found) {
            std::fprintf(stderr, "%s went unanswered\n", url);
            std::abort();
        }
    }
    // Hidden and System are included so that dot files and lock files are counted too.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (left != QStringList{QStringLiteral("fuzz.QWDoc")}) {
        std::fprintf(stderr, "reading left files beside the document: %s\n", qPrintable(left.join(u' ')));
        std::abort();
    }
    return 0;
}

// Documents from elsewhere: crafted, damaged or left behind by a crash.
#include "DocdbTestSupport.h"
#include "common/TestSupport.h"
#include "docframe/DocNamespaceProvider.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/PicturePlan.h"
#include "services/FileReplacement.h"
#include "services/ReadOnlyDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const char SaveChildVariable[] = "MIREVO_SAVE_CHILD";

// Child process: saves to the given target and dies just before the rename.
const bool saveChildHook = [] {
    const QByteArray target = qgetenv(SaveChildVariable);
    if (target.isEmpty())
        return true;
    DocumentWriteData data;
    data.content = richContent();
    DocumentWriteOptions options;
    // Exit code 0 means the write reached the "checked" stage and stopped there, before its
    // rename; std::_Exit skips destructors and atexit handlers, so nothing the writer set up is
    // cleaned away.
    options.stageHook = [](const QString &stage) {
        if (stage == QLatin1String("checked"))
            std::_Exit(0);
    };
    try {
        WriteDocumentDatabase(QString::fromLocal8Bit(target), data, options);
    } catch (const std::exception &e) {
        // Code 3 reports a write that failed outright; the parent shows this stderr text when the
        // exit code is not 0.
        std::fprintf(stderr, "%s\n", e.what());
        std::_Exit(3);
    }
    std::_Exit(4); // the rename must not be reached
}();

// Like SaveChildVariable, but names the document that the journal child changes in place.
const char JournalChildVariable[] = "MIREVO_JOURNAL_CHILD";

// Child process: changes every stream of the document in place through an
// ordinary connection with a tiny page cache, so changed pages reach the
// file before the commit, then is killed ("die") or waits to be ("wait").
const bool journalChildHook = [] {
    const QByteArray target = qgetenv(JournalChildVariable);
    if (target.isEmpty())
        return true;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(target.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::_Exit(3);
    // cache_size=2 leaves room for only two pages, so the updates push changed pages into the file
    // while the transaction is still open, and the old pages sit in the rollback journal; DELETE
    // mode keeps that journal as a separate file next to the document.
    const char *sql = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"
                      "update docstreams set content = hex(randomblob(40000));"
                      "update properties set author = 'half written';";
    // Code 4 means the statements failed and nothing was left half written; the parent's CrashExit
    // check then fails.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::_Exit(4);
    // In "wait" mode the child says on stdout that its pages are in the file, then sleeps so the
    // parent can try a read while the writer still holds its locks; the parent kills it.
    if (qgetenv("MIREVO_JOURNAL_CHILD_MODE") == "wait") {
        std::fputs("spilled\n", stdout);
        std::fflush(stdout);
        ::sleep(120);
    }
    ::raise(SIGKILL);
    // Reached only if the kill signal did not end the process.
    std::_Exit(5);
}();

// The caller owns the returned process. It restarts this same test binary without arguments, and
// the environment alone selects the journal child and its mode.
QProcess *startJournalChild(const QString &path, const char *mode)
{
    auto *child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(JournalChildVariable), path);
    env.insert(QStringLiteral("MIREVO_JOURNAL_CHILD_MODE"), QString::fromLatin1(mode));
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

// Every document written here also gets resource row 1 holding PNG picture 1, which is what the
// addresses ending resources/1.png resolve to in the tests below.
void save(const QString &path, const DocumentContent &content, const QList<BinderFile> &binder = {})
{
    DocumentWriteData data;
    data.content = content;
    data.resources = {DocResource{1, pictureBytes("png", 1)}};
    data.binderFiles = binder;
    WriteDocumentDatabase(path, data);
}

// Raw bytes of stream record 16, where the research addresses are kept.
QByteArray researchStream(const QString &path) { return ReadDocStreamBytes(path, 16); }

QStringList folderListing(const QString &dir)
{
    // Hidden and system entries are included, so dot-named save temporaries and -wal or -journal
    // side files show up in the listing.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The file is rejected with the frame's one message.
void expectCorrupt(const std::function<void()> &read, const char *what)
{
    // Only DocFileError is caught; any other exception escapes to the test, which then fails as
    // well.
    try {
        read();
        ADD_FAILURE() << what << ": read without complaint";
    } catch (const DocFileError &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(CorruptFileMessage)) << what;
    }
}

} // namespace

TEST(DocumentMends, ResearchAddressesKeepTheirCharactersAndSurviveASave)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("r.QWDoc"));
    DocumentContent c = richContent();
    // The list has eleven slots and only the first is filled; a stream with five lines reads back
    // as no addresses at all (see the next test).
    c.researchAddresses = QStringList(11, QString());
    c.researchAddresses[0] = QString::fromUtf16(u"http://example.org/topics/caf\u00E9 m\u00FCsli \u078B");
    save(path, c);
    const QByteArray stored = researchStream(path);
    // Characters Latin-1 can hold are stored as single bytes, the one beyond it is
    // percent-escaped, and each address ends with CRLF.
    EXPECT_TRUE(stored.startsWith("http://example.org/topics/caf\xE9 m\xFCsli %DE%8B\r\n")) << stored.constData();
    const DocumentContent back = ReadDocumentFile(path).content;
    EXPECT_EQ(back.researchAddresses, c.researchAddresses);
    // saved again without a change: the same bytes
    save(path, back);
    EXPECT_EQ(researchStream(path), stored);
}

TEST(DocumentMends, AStreamTheReaderCannotUseIsSavedAsItWasRead)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("five.QWDoc"));
    save(path, richContent());
    const QByteArray five("http://a.example/1\r\nhttp://b.example/2\r\nhttp://c.example/3\r\n"
                          "http://d.example/4\r\nhttp://e.example/5\r\n");
    {
        SqliteDatabase db(path);
        // Overwrites stream 16 with five lines, a count the reader does not accept as an address
        // list.
        SqliteStatement st(db, QStringLiteral("update docstreams set content=? where rectype=16;"));
        st.bindBlob(1, five).exec();
    }
    const DocumentContent read = ReadDocumentFile(path).content;
    EXPECT_TRUE(read.researchAddresses.isEmpty()); // five lines name no addresses
    // The read kept the stream's original bytes, so saving unchanged content writes those five
    // lines back rather than an empty list.
    save(path, read);
    EXPECT_EQ(researchStream(path), five);

    // once the addresses change, they are what is written
    DocumentContent changed = read;
    // Eleven slots again, so the reader accepts what is written.
    changed.researchAddresses = QStringList(11, QString());
    changed.researchAddresses[2] = QStringLiteral("http://x.example/");
    save(path, changed);
    EXPECT_EQ(ReadDocumentFile(path).content.researchAddresses, changed.researchAddresses);
}

TEST(DocumentMends, BinderCommentsKeepNull)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("b.QWDoc"));
    // none has no comment (std::nullopt) and empty has an empty one; the two must stay distinct
    // through a write and a read.
    BinderFile none{0, QStringLiteral("a.txt"), std::nullopt, QStringLiteral("2026-01-01T00:00"), "a"};
    BinderFile empty{0, QStringLiteral("b.txt"), QString(""), QStringLiteral("2026-01-01T00:00"), "b"};
    save(path, richContent(), {none, empty});
    const QList<BinderFile> back = ReadBinderFiles(path);
    ASSERT_EQ(back.size(), 2);
    EXPECT_FALSE(back[0].comment.has_value());
    ASSERT_TRUE(back[1].comment.has_value());
    EXPECT_TRUE(back[1].comment->isEmpty());
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    // On disk the difference is SQL NULL versus an empty value in the comment column of binder
    // rows (rectype 3); only the first row is NULL.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from resources where rectype=3 and comment is null;")).toInt(), 1);
}

TEST(DocumentMends, AMissingStreamIsReported)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("19.QWDoc"));
    save(path, richContent());
    {
        SqliteDatabase db(path);
        // Removes stream record 9. The read then reports one problem naming it and leaves the
        // field that stream fills, rightMarginNote, empty instead of failing.
        db.exec(QStringLiteral("delete from docstreams where rectype=9;"));
    }
    const DocumentReadResult r = ReadDocumentFile(path);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains(u"Stream 9")) << r.problems[0].toStdString();
    EXPECT_TRUE(r.content.rightMarginNote.isEmpty());
}

TEST(DocumentMends, CraftedSchemasAreRejectedWithoutHanging)
{
    // A recursive CTE with no stop condition; a view built on it returns rows without end.
    const QString endless = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c) ");
    // Each case replaces one table of a saved document with a hostile schema: two endless views, a
    // docstreams table without its content column, and one whose content is generated as a very
    // large zeroblob.
    const struct {
        const char *name;
        QString sql;
    } cases[] = {
        {"resources as an endless view",
         QStringLiteral("drop table resources; create view resources as ") + endless
             + QStringLiteral("select x as resid, 1 as rectype, '' as sdate, x'00' as data from c;")},
        {"properties as an endless view",
         QStringLiteral("drop table properties; create view properties as ") + endless
             + QStringLiteral("select '' as author, '' as company, '' as version, '' as doctitle, '' as docver, "
                              "'' as summary, '' as keyword, 3 as curview, null as thumb from c;")},
        {"docstreams without content",
         QStringLiteral("drop table docstreams; create table docstreams (rectype integer, body);")},
        {"a generated column",
         QStringLiteral("drop table docstreams; create table docstreams (rectype integer, "
                        "content as (zeroblob(1000000000)), sdate text);")},
    };
    for (const auto &c : cases) {
        ScratchDir dir;
        const QString path = dir.file(QStringLiteral("crafted.QWDoc"));
        save(path, richContent());
        {
            SqliteDatabase db(path);
            db.exec(c.sql);
        }
        // The full read must throw the corrupt-file message rather than loop or allocate. The
        // narrower readers that touch the damaged table are checked the same way.
        expectCorrupt([&] { ReadDocumentFile(path); }, c.name);
        if (QByteArray(c.name).startsWith("docstreams") || QByteArray(c.name).startsWith("a generated"))
            expectCorrupt([&] { ReadDocStreamText(path, DocStream::Password); }, c.name);
        if (QByteArray(c.name).startsWith("properties"))
            expectCorrupt([&] { ReadDocumentThumbnail(path); }, c.name);
        // For a broken resources table the picture reader returns no value instead of throwing.
        if (QByteArray(c.name).startsWith("resources")) {
            EXPECT_FALSE(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1")).has_value());
        }
        // The namespace provider still answers with found set, even for these files.
        DocNamespaceProvider provider(path);
        const auto page = provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1")));
        EXPECT_TRUE(page.found) << c.name;
    }
}

TEST(DocumentMends, RunawayStatementsAreCutShort)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("a.QWDoc"));
    save(path, richContent());
    ReadOnlyDocument doc(path);
    // The endless count must be cut short by an error from ReadOnlyDocument's connection, not
    // return a value.
    try {
        doc.db().scalar(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                       "select count(*) from c;"));
        ADD_FAILURE() << "an endless query returned";
    } catch (const SqliteError &e) {
        EXPECT_EQ(e.code(), 9) << e.message().toStdString(); // SQLITE_INTERRUPT
    }
}

TEST(DocumentMends, ReadingAWriteAheadLogDocumentLeavesItsFolderAsItWas)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("wal.QWDoc"));
    save(path, richContent(), {BinderFile{0, QStringLiteral("a.txt"), std::nullopt, QString(), "a"}});
    {
        // The WAL setting is stored in the file, so later connections open it in WAL mode too;
        // closing this connection leaves only the document file, as the next assertion checks.
        SqliteDatabase db(path);
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
    }
    // No reader below may leave a -wal or -shm file behind; the listing is compared again after
    // all of them.
    const QStringList before = folderListing(dir.path());
    ASSERT_EQ(before, QStringList{QStringLiteral("wal.QWDoc")});

    EXPECT_EQ(ReadDocumentFile(path).content.editorHtml[1], richContent().editorHtml[1]);
    EXPECT_EQ(ReadDocResource(path, QStringLiteral("http://mirevo.invalid/resources/1.png")), pictureBytes("png", 1));
    EXPECT_EQ(ReadBinderFiles(path).size(), 1);
    EXPECT_EQ(DocBinderStore(path).data(ReadBinderFiles(path).at(0).resid), QByteArray("a"));
    ReadDocumentThumbnail(path);
    ReadDocumentProperties(path);
    DocNamespaceProvider provider(path);
    EXPECT_EQ(provider.fetch(QUrl(QStringLiteral("http://mirevo.invalid/resources/1.png"))).data, pictureBytes("png", 1));
    // a save takes the pictures from the file the editors were served from
    QString address = QStringLiteral("http://mirevo.invalid/resources/1.png");
    // A picture plan with this file as its source reads resource 1 from it; that too must not
    // disturb the folder.
    const PicturePlan plan = PicturePlan::make({PictureRef{PictureRef::Picture, address, {}}}, PictureSources{path, {}});
    ASSERT_EQ(plan.resources().size(), 1);
    EXPECT_EQ(plan.resources()[0].data, pictureBytes("png", 1));
    EXPECT_EQ(folderListing(dir.path()), before);

    // a document another program is writing right now is not read half-way
    SqliteDatabase writer(path);
    // wal_autocheckpoint=0 keeps the committed change in the -wal file. The writer connection
    // stays open to the end of the test, so the log is live when the read is tried.
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0; update properties set author='other';"));
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    expectCorrupt([&] { ReadDocumentFile(path); }, "live write-ahead log");
}

TEST(DocumentMends, ASaveKilledBeforeItsRenameLeavesNothingAfterTheNextSave)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("killed.QWDoc"));
    save(path, richContent());
    // Byte copy of the committed document, compared with the file after the child is gone.
    const QByteArray saved = fileBytes(path);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(SaveChildVariable), path);
    child.setProcessEnvironment(env);
    // Runs this binary again as the save child defined at the top of the file.
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    EXPECT_EQ(fileBytes(path), saved); // the document is whole
    EXPECT_EQ(folderListing(dir.path()).size(), 2); // and its temporary lies beside it

    // The next save to the same path removes the left-behind temporary, so the folder holds the
    // document alone.
    save(path, richContent());
    EXPECT_EQ(folderListing(dir.path()), QStringList{QStringLiteral("killed.QWDoc")});
}

// A crash in the middle of an in-place change (the binder's) leaves the
// file half old, half new, with the old pages in its hot journal. Every
// reader puts them back before it reads; while the writer still lives the
// file is refused, never read half-way.
TEST(DocumentMends, AChangeCutShortByACrashIsRolledBackBeforeAnyRead)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("crashed.QWDoc"));
    // The binder row holds "attached", which a rolled-back file must return.
    const QList<BinderFile> binder{BinderFile{0, QStringLiteral("a.txt"), std::nullopt, QString(), "attached"}};
    save(path, richContent(), binder);
    const QByteArray committed = fileBytes(path);
    {
        std::unique_ptr<QProcess> child(startJournalChild(path, "die"));
        ASSERT_TRUE(child->waitForFinished(60000));
        // The journal child ends by SIGKILL, which QProcess reports as a crash exit.
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAllStandardError().constData();
    }
    // The killed change left its journal hot and some of its pages in the document, so the file
    // differs from the committed bytes.
    ASSERT_TRUE(HasHotJournal(path));
    ASSERT_NE(fileBytes(path), committed) << "the child's change did not reach the file";
    // The torn file and its journal are copied afresh for each reader below, so every reader
    // starts from the same state.
    const QByteArray torn = fileBytes(path), journal = fileBytes(path + QStringLiteral("-journal"));

    struct Reader {
        const char *what;
        std::function<void(const QString &)> read;
    };
    // Each reader uses one entry point. All must return the committed data, and the copy must
    // equal the committed file byte for byte.
    const Reader readers[] = {
        {"load", [](const QString &p) { EXPECT_EQ(ReadDocumentFile(p).content.editorHtml[0], richContent().editorHtml[0]); }},
        {"properties", [](const QString &p) { EXPECT_NE(ReadDocumentProperties(p).author, QStringLiteral("half written")); }},
        {"binder", [&](const QString &p) { EXPECT_EQ(ReadBinderFiles(p).value(0).data, QByteArray("attached")); }},
        {"picture", [](const QString &p) {
             EXPECT_EQ(ReadDocResource(p, QStringLiteral("http://mirevo.invalid/resources/1.png")), pictureBytes("png", 1));
         }},
        {"copy", [&](const QString &p) {
             const QString copy = dir.file(QStringLiteral("copy.QWDoc"));
             CopyDocumentFile(p, copy);
             EXPECT_TRUE(fileBytes(copy) == committed);
         }},
    };
    for (const Reader &r : readers) {
        // Each reader gets a fresh name, and the journal copy gets the matching name, so SQLite
        // sees it as the hot journal of that file.
        const QString file = dir.file(QStringLiteral("crashed %1.QWDoc").arg(QLatin1String(r.what)));
        ASSERT_TRUE(writeFile(file, torn));
        ASSERT_TRUE(writeFile(file + QStringLiteral("-journal"), journal));
        try {
            r.read(file);
        } catch (const std::exception &e) {
            ADD_FAILURE() << r.what << ": " << e.what();
        }
        // After the read the file holds the committed bytes and the journal is gone, so the reader
        // rolled back first.
        EXPECT_TRUE(fileBytes(file) == committed) << r.what;
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal"))) << r.what;
    }

    // The same change with its writer still at work: refused, left alone.
    const QString live = dir.file(QStringLiteral("live.QWDoc"));
    ASSERT_TRUE(writeFile(live, committed));
    // The waiting child keeps its transaction open and prints once its pages are in the file; the
    // read is then tried while it still lives.
    std::unique_ptr<QProcess> writer(startJournalChild(live, "wait"));
    ASSERT_TRUE(writer->waitForReadyRead(60000));
    ASSERT_TRUE(HasHotJournal(live));
    const QByteArray midway = fileBytes(live);
    // The read must refuse with UnfinishedChangeMessage, name the file in its detail, and roll
    // nothing back.
    try {
        ReadDocumentFile(live);
        ADD_FAILURE() << "a file half-way through a change was read";
    } catch (const DocFileError &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(UnfinishedChangeMessage));
        EXPECT_TRUE(e.detail().contains(live)) << e.detail().toStdString();
    }
    EXPECT_TRUE(fileBytes(live) == midway);
    // Once the writer is killed, a read rolls the journal back and sees the committed text.
    writer->kill();
    writer->waitForFinished(60000);
    EXPECT_EQ(ReadDocumentFile(live).content.editorHtml[0], richContent().editorHtml[0]);
}

TEST(DocumentMends, StartUpSweepsOnlyTemporariesNobodyWrites)
{
    ScratchDir dir;
    // A temporary named after a document; no process holds it, so the sweep removes it.
    const QString stale = dir.file(QStringLiteral(".Report.QWDoc.~save-1a2b3c4d"));
    const QString live = dir.file(QStringLiteral(".Other.QWDoc.~save-99"));
    const QString unrelated = dir.file(QStringLiteral(".notes.~save-draft"));
    for (const QString &f : {stale, live, unrelated})
        ASSERT_TRUE(writeFile(f, "x"));
    // An exclusive flock on the second temporary stands for a save still writing it; the sweep
    // must leave it.
    const int lock = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0); // a save at work in another process
    RemoveStaleReplacementsIn(dir.path());
    ::close(lock);
    // Only the unlocked document temporary is removed; the locked one and .notes.~save-draft
    // remain.
    EXPECT_EQ(folderListing(dir.path()),
              (QStringList{QStringLiteral(".Other.QWDoc.~save-99"), QStringLiteral(".notes.~save-draft")}));
}

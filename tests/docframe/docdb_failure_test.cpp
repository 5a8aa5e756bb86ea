/*
 * Tests that writing, copying and reading document files never leave a half-written or altered
 * file behind. The helpers fix the starting state: SavedDoc writes a known document and keeps its
 * bytes, entries lists every name in the folder including hidden ones, and FileSizeLimit makes
 * writes past a size fail as they would on a full disk. writeAgain performs a document write or a
 * recovery-list write, first in a child process killed at each kill stage and then in the test
 * process, which must clear up whatever the killed writer left. Further tests inject an exception
 * at each writer stage and cover a missing plate.dat, a missing folder, a hot journal, symbolic
 * links and file permissions.
 */
#include "DocdbTestSupport.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/RecoveryList.h"

#include "common/KillPoints.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QStringList entries(const QString &dir)
{
    // Hidden names are included and sorted by name, so a leftover temporary or journal file beside
    // the document shows up as a difference between two listings.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, files may grow to `bytes` only: writes past that fail as
// on a full disk. The old limit comes back however the test ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // If the current limit can't be read, nothing is changed and active() stays false, which
        // the tests assert.
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal's
        // default action ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        // Only the soft limit is lowered; the hard limit is kept, so the destructor can raise the
        // soft limit back.
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        // SIG_ERR means no handler was saved, either because the constructor stopped early or
        // because std::signal failed.
        if (m_oldHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit a second time.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return m_set; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_ERR;
    bool m_set = false;
};

// A saved document and its bytes, to check that failures leave it alone.
struct SavedDoc {
    ScratchDir dir;
    // Initialized after dir because dir is declared first, and the path needs the scratch folder
    // to exist.
    QString path = dir.file(QStringLiteral("doc.QWDoc"));
    QByteArray bytes;
    SavedDoc()
    {
        DocumentWriteData data;
        data.content = richContent();
        data.resources = {DocResource{1, pictureBytes("png", 3)}};
        WriteDocumentDatabase(path, data);
        // The exact bytes, kept to show later that a failed write left the file unchanged.
        bytes = fileBytes(path);
    }
};

// The same name goes to killPointChild and runKilledWriter, tying the child process to writeAgain.
const char WriterChild[] = "MIREVO_DOCFILE_CHILD";

// The writers killed in a child: a document saved, a recovery list written.
int writeAgain(const QString &writer, const QString &target)
{
    try {
        if (writer == u"document") {
            DocumentWriteData data;
            data.content = BlankDocumentContent(false);
            data.content.rightMarginNote = QStringLiteral("new");
            // The new file differs from SavedDoc in a way a read can see: its right margin note
            // reads "new".
            WriteDocumentDatabase(target, data);
            return 0;
        }
        if (writer == u"recovery list") {
            RecoveryList list;
            list.add(QStringLiteral("/new.QWDoc"), QStringLiteral("/recovered/new.QWDoc"));
            // save reports failure by returning false, which becomes exit code 1.
            return list.save(target) ? 0 : 1;
        }
    } catch (const DocFileError &e) {
        // The detail goes to stderr, where the parent can show it when the writer never reached
        // its stage.
        std::fprintf(stderr, "%s\n", qPrintable(e.detail()));
        return 3;
    }
    // An unknown writer name.
    return 2;
}

// Evaluated during static initialization, before main and before any test runs.
const bool writerChild = killPointChild(WriterChild, writeAgain);

} // namespace

TEST(DocumentFileWriter, AWriterKilledAtAnyStageLeavesAWholeFile)
{
    for (const char *writer : {"document", "recovery list"}) {
        for (const char *stage : KillStages) {
            SCOPED_TRACE(std::string(writer) + " killed when " + stage);
            SavedDoc doc;
            RecoveryList oldList;
            oldList.add(QStringLiteral("/old.QWDoc"), QStringLiteral("/recovered/old.QWDoc"));
            const bool isDocument = qstrcmp(writer, "document") == 0;
            // For the recovery list, the saved document is overwritten with an old list, so the
            // same path holds a list naming /old.QWDoc.
            if (!isDocument) {
                ASSERT_TRUE(oldList.save(doc.path));
            }
            const QStringList before = entries(doc.dir.path());
            // Runs writeAgain in a child that is killed when it reaches the named stage.
            const auto child = runKilledWriter(WriterChild, QString::fromLatin1(writer), doc.path, stage);
            ASSERT_TRUE(child.killed) << "the writer never reached the stage: " << child.output.toStdString();
            const bool renamed = qstrcmp(stage, "renamed") == 0;
            // Only a kill after the rename shows the new content; a kill at any earlier stage must
            // leave the old document or list readable.
            if (isDocument)
                EXPECT_EQ(ReadDocumentFile(doc.path).content.rightMarginNote, renamed ? u"new" : u"right note");
            else
                EXPECT_EQ(RecoveryList::load(doc.path).entries().value(0).documentPath,
                          renamed ? u"/new.QWDoc" : u"/old.QWDoc");
            // the next write takes what the killed one left beside the file
            ASSERT_EQ(writeAgain(QString::fromLatin1(writer), doc.path), 0);
            EXPECT_EQ(entries(doc.dir.path()), before);
        }
    }
}

TEST(DocumentFileReader, CorruptFilesRaiseCorruptFileAndStayAsTheyAre)
{
    ScratchDir dir;
    QByteArray goodDb;
    {
        const QString p = dir.file(QStringLiteral("good"));
        // An empty write gives a valid database to cut up for the damaged cases.
        WriteDocumentDatabase(p, DocumentWriteData{});
        goodDb = fileBytes(p);
    }
    QByteArray noResources;
    {
        const QString p = dir.file(QStringLiteral("partial"));
        SqliteDatabase db(p, SqliteDatabase::ReadWriteCreate);
        // Has two of the tables but no resources table, so it opens as a database yet is not a
        // document.
        db.exec(QStringLiteral("create table properties (author); create table docstreams (rectype, content, sdate);"));
        db.close();
        noResources = fileBytes(p);
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text file", QByteArray("This is not a database\n")},
        {"empty file", QByteArray()},
        {"truncated database", goodDb.left(1500)},
        {"header only", goodDb.left(100)},
        {"database without resources", noResources},
        {"garbage pages", goodDb.left(100) + QByteArray(goodDb.size() - 100, '\xA5')},
    };
    // Each case is written under its own name, so a reader that changes the file is caught by the
    // byte comparison.
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));
        try {
            ReadDocumentFile(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const DocFileError &e) {
            // Every kind of damage comes out as the same message.
            EXPECT_EQ(e.message(), QStringLiteral("Corrupt file")) << c.name;
        }
        // Reading must leave the damaged bytes as they were.
        EXPECT_EQ(fileBytes(path), c.bytes) << c.name;
    }
    EXPECT_THROW(ReadDocumentFile(dir.file(QStringLiteral("missing.QWDoc"))), DocFileError);
    // A missing document is reported, not created empty.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing.QWDoc"))));
}

TEST(DocumentFileWriter, AFailureAtAnyStageLeavesTheOldFileWhole)
{
    // Stage names the writer passes to stageHook.
    for (const char *stage : {"created", "resources", "streams", "properties", "committed", "synced", "checked"}) {
        SavedDoc doc;
        const QStringList before = entries(doc.dir.path());
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        DocumentWriteOptions options;
        // Throws a plain std::runtime_error, which the writer must turn into a DocFileError with
        // Save failed as message and the exception's text as detail.
        options.stageHook = [stage](const QString &s) {
            if (s == QLatin1String(stage))
                throw std::runtime_error("injected failure");
        };
        try {
            WriteDocumentDatabase(doc.path, data, options);
            ADD_FAILURE() << "save succeeded despite a failure at " << stage;
        } catch (const DocFileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Save failed")) << stage;
            EXPECT_EQ(e.detail(), QStringLiteral("injected failure")) << stage;
        }
        EXPECT_EQ(fileBytes(doc.path), doc.bytes) << stage;
        EXPECT_EQ(entries(doc.dir.path()), before) << stage; // no half-written file left behind
    }
}

TEST(DocumentFileWriter, ADiskFullErrorLeavesTheOldFileWhole)
{
    SavedDoc doc;
    const QStringList before = entries(doc.dir.path());
    DocumentWriteData data;
    data.content = richContent();
    // A 4 MiB picture against the 1 MiB limit set below, so the write must run into the limit.
    data.resources = {DocResource{1, QByteArray(4 << 20, 'x')}};

    bool failed = false;
    QString detail;
    {
        // Scoped to the write: the limit and the signal handler are back to normal before the
        // checks read files.
        FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.active());
        try {
            WriteDocumentDatabase(doc.path, data);
        } catch (const DocFileError &e) {
            failed = true;
            detail = e.detail();
        }
    }

    EXPECT_TRUE(failed);
    // The failure comes from SQLite, and the detail keeps its error text.
    EXPECT_TRUE(detail.startsWith(QStringLiteral("SQLite Error"))) << detail.toStdString();
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);
    EXPECT_EQ(entries(doc.dir.path()), before);
}

TEST(DocumentFileWriter, WithoutPlateDatNothingIsWritten)
{
    SavedDoc doc;
    DocumentWriteOptions options;
    // A plate path that does not exist; the write must stop before it touches the target.
    options.platePath = doc.dir.file(QStringLiteral("no-plate.dat"));
    try {
        WriteDocumentDatabase(doc.path, DocumentWriteData{}, options);
        ADD_FAILURE() << "saved without plate.dat";
    } catch (const DocFileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("File creation error"));
    }
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);

    // A plate that already holds rows is no empty database.
    const QString used = doc.dir.file(QStringLiteral("used-plate.dat"));
    // A copy of a saved document holds rows, so it is refused as a plate too.
    ASSERT_TRUE(QFile::copy(doc.path, used));
    options.platePath = used;
    EXPECT_THROW(WriteDocumentDatabase(doc.path, DocumentWriteData{}, options), DocFileError);
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);
}

TEST(DocumentFileWriter, ATargetFolderThatIsMissingFailsCleanly)
{
    ScratchDir dir;
    // Fails with DocFileError instead of creating the folders.
    EXPECT_THROW(WriteDocumentDatabase(dir.file(QStringLiteral("no/such/folder/a.QWDoc")), DocumentWriteData{}),
                 DocFileError);
}

TEST(DocumentFileWriter, AnOldJournalOfTheTargetDoesNotRollIntoTheNewFile)
{
    SavedDoc doc;
    // A process that dies in the middle of a write transaction on the
    // target leaves a hot journal beside it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            SqliteDatabase db(doc.path);
            // cache_size=1 makes SQLite spill changed pages into the file while the transaction is
            // still open, so the journal holds the old pages that a later open would roll back.
            db.exec(QStringLiteral("PRAGMA cache_size=1; BEGIN; update docstreams set content=zeroblob(50000); "
                                   "update resources set data=zeroblob(50000);"));
            // _exit skips destructors, so the database is never closed and the journal stays hot.
            _exit(0); // without closing: the transaction stays open
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit 0 means the statements ran; exit 2 means the child threw.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(doc.path + QStringLiteral("-journal")));

    DocumentWriteData data;
    data.content = BlankDocumentContent(true);
    // Writing a new file must not let that journal roll back into it.
    WriteDocumentDatabase(doc.path, data);
    EXPECT_FALSE(QFileInfo::exists(doc.path + QStringLiteral("-journal")));
    const DocumentReadResult back = ReadDocumentFile(doc.path);
    EXPECT_EQ(back.content.editorHtml, data.content.editorHtml);
    SqliteDatabase db(doc.path, SqliteDatabase::ReadOnly);
    // integrity_check returns ok for a sound database.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST(DocumentFileWriter, ASymbolicLinkKeepsPointingAtTheDocument)
{
    SavedDoc doc;
    const QString link = doc.dir.file(QStringLiteral("link.QWDoc"));
    ASSERT_TRUE(QFile::link(doc.path, link));
    DocumentWriteData data;
    data.content = BlankDocumentContent(true);
    // Writing through the link must replace the file it points to, not the link itself.
    WriteDocumentDatabase(link, data);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadDocumentFile(doc.path).content.editorHtml, data.content.editorHtml);
}

TEST(DocumentFileWriter, TheDocumentKeepsItsPermissions)
{
    SavedDoc doc;
    // A mode other than the default, to show that the replacement file takes over the old file's
    // permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(doc.path).constData(), 0640), 0);
    WriteDocumentDatabase(doc.path, DocumentWriteData{});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(doc.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CopyDocumentFile, ReplacesTheTargetWholeOrNotAtAll)
{
    SavedDoc doc;
    const QString recovery = doc.dir.file(QStringLiteral("recovery.QWDoc"));
    DocumentWriteData data;
    data.content = BlankDocumentContent(true);
    // A 3 MiB resource, so the copy cannot fit under the 1 MiB limit.
    data.resources = {DocResource{1, QByteArray(3 << 20, 'p')}};
    WriteDocumentDatabase(recovery, data);
    const QStringList before = entries(doc.dir.path());

    // Disk full half-way: the document stays as it was.
    bool failed = false;
    {
        FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.active());
        try {
            CopyDocumentFile(recovery, doc.path);
        } catch (const DocFileError &) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);
    EXPECT_EQ(entries(doc.dir.path()), before);

    // The mode is set before the successful copy to check that the copied file keeps it.
    ASSERT_EQ(::chmod(QFile::encodeName(doc.path).constData(), 0640), 0);
    CopyDocumentFile(recovery, doc.path);
    EXPECT_EQ(fileBytes(doc.path), fileBytes(recovery));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(doc.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A missing source raises DocFileError.
    EXPECT_THROW(CopyDocumentFile(doc.dir.file(QStringLiteral("missing")), doc.path), DocFileError);
}

TEST(CopyDocumentFile, ASourceThatFailsToReadLeavesTheTargetAlone)
{
    SavedDoc doc;
    const QStringList before = entries(doc.dir.path());
    // Opens, then every read fails with an I/O error.
    EXPECT_THROW(CopyDocumentFile(QStringLiteral("/proc/self/mem"), doc.path), DocFileError);
    // Nothing was replaced, and no partial copy remains beside the document.
    EXPECT_EQ(fileBytes(doc.path), doc.bytes);
    EXPECT_EQ(entries(doc.dir.path()), before);
}

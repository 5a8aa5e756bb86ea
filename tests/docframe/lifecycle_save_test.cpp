#include "DocdbTestSupport.h"

#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/SaveProtocol.h"

#include "common/KillPoints.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QDateTime Stamp(QDate(2026, 1, 2), QTime(3, 4));

QString dataPng(const QByteArray &png) { return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()); }

// A document as the editors hold it: its streams and its picture addresses,
// which a save rewrites.
struct Editors {
    DocumentContent content;
    QStringList images;
    QString source; // the file the editors are served from

    SaveThroughRecoveryRequest request(const QString &recovery, const QString &document)
    {
        SaveThroughRecoveryRequest r;
        r.recoveryPath = recovery;
        r.documentPath = document;
        r.document.pictureSource = source;
        r.document.binderSource = QFileInfo::exists(document) ? document : QString();
        for (int i = 0; i < images.size(); ++i)
            r.document.pictures.append(PictureRef{PictureRef::Picture, images[i], [this, i](const QString &a) { images[i] = a; }});
        r.document.content = [this] { return content; };
        r.document.options.stamp = Stamp;
        return r;
    }
    SaveReport save(const QString &recovery, const QString &document)
    {
        const SaveReport report = SaveThroughRecovery(request(recovery, document));
        if (report.outcome == SaveOutcome::Saved)
            source = recovery;
        return report;
    }
};

bool integrityOk(const QString &path)
{
    try {
        SqliteDatabase db(path, SqliteDatabase::ReadOnly);
        return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
    } catch (const std::exception &) {
        return false;
    }
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool active() const { return m_set; }

private:
    struct rlimit m_old {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

// A save killed at a stage of one of its file writes: the child saves the
// editors' new state into a document and recovery file that hold the old.
const char SaveChild[] = "MIREVO_KILLED_SAVE_CHILD";

struct SaveFiles {
    QString doc, recovery;
    explicit SaveFiles(const QString &folder)
        : doc(folder + QStringLiteral("/docs/Report.QWDoc"))
        , recovery(folder + QStringLiteral("/rec/Report.QWDoc"))
    {
    }
};

// writer: "save", "autosave" or "private save" (a protected document's,
// whose recovery file is a copy written after the document).
int saveVersion(const QString &writer, const QString &folder, const QString &note)
{
    const SaveFiles files(folder);
    Editors ed{richContent(), {}, {}};
    ed.content.rightMarginNote = note;
    SaveThroughRecoveryRequest r = ed.request(files.recovery, writer == u"autosave" ? QString() : files.doc);
    r.privateRecovery = writer == u"private save";
    const SaveReport report = SaveThroughRecovery(r);
    if (report.outcome != SaveOutcome::Saved || !report.problems.isEmpty()) {
        std::fprintf(stderr, "%s %s\n", qPrintable(report.message), qPrintable(report.problems.join(u' ')));
        return 1;
    }
    return 0;
}

const bool saveChild =
    killPointChild(SaveChild, [](const QString &writer, const QString &folder) { return saveVersion(writer, folder, QStringLiteral("new")); });

QString noteIn(const QString &path)
{
    try {
        return ReadDocumentFile(path).content.rightMarginNote;
    } catch (const DocFileError &e) {
        return e.message() + u' ' + e.detail();
    }
}

} // namespace

// The device and inode of a file: two names of one file have the same.
QString fileIdentity(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino)
                                                                   : QString();
}

// A save writes the document once; the recovery file becomes a second name
// of it (the same bytes, never written again).
TEST(SaveThroughRecovery, WritesTheDocumentOnceAndTheRecoveryFileIsTheSameFile)
{
    ScratchDir docs;
    ScratchDir rec;
    const QString doc = docs.file(QStringLiteral("Report.QWDoc"));
    const QString recovery = rec.file(QStringLiteral("Auto saved version of Report.QWDoc"));
    Editors ed{richContent(), {dataPng(pictureBytes("png", 1)), dataPng(pictureBytes("png", 2))}, {}};

    const SaveReport first = ed.save(recovery, doc);
    ASSERT_EQ(first.outcome, SaveOutcome::Saved) << first.message.toStdString();
    EXPECT_EQ(fileBytes(doc), fileBytes(recovery));
    EXPECT_EQ(fileIdentity(doc), fileIdentity(recovery));
    EXPECT_EQ(first.currentFile, recovery);
    DocumentContent stored = ed.content;
    stored.properties.isRtl = false; // the direction is kept only beside a thumbnail
    EXPECT_EQ(ReadDocumentFile(doc).content, stored);
    EXPECT_EQ(ed.images, (QStringList{QStringLiteral("http://mirevo.invalid/resources/1.png"),
                                      QStringLiteral("http://mirevo.invalid/resources/2.png")}));
    EXPECT_EQ(ReadDocResource(doc, ed.images[1]), pictureBytes("png", 2));

    // Saved again from its own pictures: the same rows.
    const QStringList rows = dumpRows(doc);
    const QString firstFile = fileIdentity(doc);
    ASSERT_EQ(ed.save(recovery, doc).outcome, SaveOutcome::Saved);
    EXPECT_EQ(dumpRows(doc), rows);
    EXPECT_EQ(dumpRows(recovery), rows);
    EXPECT_NE(fileIdentity(doc), firstFile); // a new file, renamed into place
    EXPECT_EQ(fileIdentity(recovery), fileIdentity(doc));

    // The binder writes into the saved document in place: the document gets
    // a file of its own first, and the recovery file stays as it was.
    const QByteArray recoveryBytes = fileBytes(recovery);
    const QString attached = docs.file(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(attached, "attached notes"));
    DocBinderStore(doc).add(attached);
    QFile::remove(attached);
    EXPECT_EQ(fileBytes(recovery), recoveryBytes);
    EXPECT_NE(fileIdentity(recovery), fileIdentity(doc));
    EXPECT_EQ(ReadBinderFiles(doc).size(), 1);
    EXPECT_TRUE(ReadBinderFiles(recovery).isEmpty());
    // The next save carries the attached file into both again.
    ASSERT_EQ(ed.save(recovery, doc).outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBinderFiles(recovery).size(), 1);

    // An autosave writes only the recovery file.
    const QByteArray saved = fileBytes(doc);
    ed.content.topMarginNote = QStringLiteral("changed after the save");
    ASSERT_EQ(ed.save(recovery, QString()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(fileBytes(doc), saved);
    EXPECT_NE(fileIdentity(recovery), fileIdentity(doc));
    EXPECT_EQ(ReadDocumentFile(recovery).content.topMarginNote, QStringLiteral("changed after the save"));

    // A save killed between making the second name and renaming it leaves
    // a temporary name behind; the next save removes it.
    const QString stale = rec.file(QStringLiteral(".Auto saved version of Report.QWDoc.~save-1234abcd"));
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(stale).constData()), 0);
    ASSERT_EQ(ed.save(recovery, doc).outcome, SaveOutcome::Saved);
    EXPECT_FALSE(QFileInfo::exists(stale));

    // Nothing but the two files is left behind.
    EXPECT_EQ(QDir(docs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Report.QWDoc")});
    EXPECT_EQ(QDir(rec.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Auto saved version of Report.QWDoc")});
}

// A document reached through a symbolic link: the link stays a link, and
// the recovery file is the file it names, never a copy of the link.
TEST(SaveThroughRecovery, ADocumentBehindASymbolicLinkKeepsTheLinkAndARealRecoveryFile)
{
    ScratchDir docs;
    ScratchDir rec;
    const QString real = docs.file(QStringLiteral("real/Report.QWDoc"));
    QDir().mkpath(QFileInfo(real).absolutePath());
    const QString link = docs.file(QStringLiteral("Report link.QWDoc"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/Report.QWDoc"), link));
    const QString recovery = rec.file(QStringLiteral("Auto saved version of Report link.QWDoc"));
    Editors ed{richContent(), {dataPng(pictureBytes("png", 1))}, {}};
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ed.save(recovery, link).outcome, SaveOutcome::Saved);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFileInfo(recovery).isSymLink());
        EXPECT_EQ(fileBytes(recovery), fileBytes(real));
        EXPECT_EQ(ReadDocumentFile(recovery).content.editorHtml[0], richContent().editorHtml[0]);
    }
}

// Where no second name can be made (the recovery folder on another disk)
// the recovery file is a copy, written after the document yet never newer
// than it: a newer one would be offered as unsaved work at the next open.
TEST(SaveThroughRecovery, ARecoveryFileOnAnotherDiskIsACopyThatNeverLooksNewer)
{
    ScratchDir docs;
    QTemporaryDir other(QStringLiteral("/dev/shm/mirevo-test-XXXXXX"));
    struct stat a {}, b {};
    if (!other.isValid() || ::stat(QFile::encodeName(docs.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString doc = docs.file(QStringLiteral("Report.QWDoc"));
    const QString recovery = other.filePath(QStringLiteral("Auto saved version of Report.QWDoc"));
    Editors ed{richContent(), {dataPng(pictureBytes("png", 1))}, {}};
    for (int round = 0; round < 2; ++round) {
        const SaveReport report = ed.save(recovery, doc);
        ASSERT_EQ(report.outcome, SaveOutcome::Saved) << report.message.toStdString();
        EXPECT_TRUE(report.recoveryWritten);
        EXPECT_EQ(fileBytes(recovery), fileBytes(doc));
        EXPECT_LE(QFileInfo(recovery).lastModified(), QFileInfo(doc).lastModified());
    }
}

TEST(SaveThroughRecovery, SameNamedDocumentsOfTwoFoldersKeepTheirOwnRecoveryFilesAndPictures)
{
    ScratchDir one;
    ScratchDir two;
    ScratchDir rec;
    const QString recFolder = rec.path() + u'/';
    Editors a{BlankDocumentContent(false), {dataPng(pictureBytes("png", 10))}, {}};
    Editors b{BlankDocumentContent(true), {dataPng(pictureBytes("png", 20))}, {}};
    const QString docA = one.file(QStringLiteral("Report.QWDoc"));
    const QString docB = two.file(QStringLiteral("Report.QWDoc"));
    const QString recA = RecoveryFileName(docA, recFolder);
    const QString recB = RecoveryFileName(docB, recFolder);
    ASSERT_NE(recA, recB);

    ASSERT_EQ(a.save(recA, docA).outcome, SaveOutcome::Saved);
    ASSERT_EQ(b.save(recB, docB).outcome, SaveOutcome::Saved);
    ASSERT_EQ(a.save(recA, docA).outcome, SaveOutcome::Saved); // again, from its own recovery file

    EXPECT_EQ(ReadDocResource(docA, a.images[0]), pictureBytes("png", 10));
    EXPECT_EQ(ReadDocResource(recA, a.images[0]), pictureBytes("png", 10));
    EXPECT_EQ(ReadDocResource(docB, b.images[0]), pictureBytes("png", 20));
    EXPECT_EQ(ReadDocResource(recB, b.images[0]), pictureBytes("png", 20));
    EXPECT_EQ(QDir(rec.path()).entryList(QDir::Files).size(), 2);
    RecoveryFileClaims::release(recA);
    RecoveryFileClaims::release(recB);
}

TEST(SaveThroughRecovery, AFailedSaveReportsItAndLeavesTheDocumentAsItWas)
{
    struct Case {
        const char *name;
        std::function<void(const QString &docFolder)> before;
        std::function<QString(const QString &doc)> documentPath; // where the save goes
        rlim_t fileSizeLimit;
        bool needsNonRoot;
        bool workKept; // the recovery file can still be written: it holds the new state
    };
    const QList<Case> cases = {
        {"disk full", {}, [](const QString &d) { return d; }, 64 * 1024, false, false},
        {"disk full at once", {}, [](const QString &d) { return d; }, 1024, false, false},
        {"vanished folder", {}, [](const QString &d) { return QFileInfo(d).absolutePath() + QStringLiteral("/gone/x.QWDoc"); }, 0, false, true},
        {"read-only folder",
         [](const QString &folder) { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
         [](const QString &d) { return d; }, 0, true, true},
    };
    for (const Case &c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // root writes into any folder
        ScratchDir docs;
        ScratchDir rec;
        const QString doc = docs.file(QStringLiteral("Report.QWDoc"));
        const QString recovery = rec.file(QStringLiteral("recovery.QWDoc"));
        Editors ed{richContent(), {dataPng(pictureBytes("png", 3))}, {}};
        ASSERT_EQ(ed.save(recovery, doc).outcome, SaveOutcome::Saved) << c.name;
        const QByteArray before = fileBytes(doc);

        ed.content.editorHtml[0] = QStringLiteral("<HTML><BODY>%1</BODY></HTML>").arg(QString(300000, u'x'));
        if (c.before)
            c.before(docs.path());
        const QString target = c.documentPath(doc);
        SaveReport report;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit)
                limit.emplace(c.fileSizeLimit);
            report = ed.save(recovery, target);
        }
        QFile::setPermissions(docs.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(report.outcome, SaveOutcome::Failed) << c.name;
        EXPECT_TRUE(report.message.startsWith(QStringLiteral("Could not save to "))) << c.name << report.message.toStdString();
        // the writer is told about their document, not the save's hidden temporary file
        EXPECT_FALSE(report.message.contains(QStringLiteral(".~save"))) << c.name << report.message.toStdString();
        EXPECT_EQ(fileBytes(doc), before) << c.name;
        EXPECT_TRUE(integrityOk(recovery)) << c.name;
        EXPECT_EQ(report.recoveryWritten, c.workKept) << c.name;
        if (c.workKept) {
            EXPECT_EQ(ReadDocumentFile(recovery).content.editorHtml[0], ed.content.editorHtml[0]) << c.name;
        }
        EXPECT_EQ(QDir(docs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Report.QWDoc")})
            << c.name;
    }
}

TEST(SaveThroughRecovery, ARecoveryCopyOfAProtectedDocumentIsPrivate)
{
    ScratchDir docs;
    ScratchDir rec;
    const QString folder = rec.file(QStringLiteral("Recovered"));
    Editors ed{richContent(), {}, {}};
    SaveThroughRecoveryRequest r = ed.request(folder + QStringLiteral("/r.QWDoc"), docs.file(QStringLiteral("p.QWDoc")));
    r.privateRecovery = true;
    ASSERT_EQ(SaveThroughRecovery(r).outcome, SaveOutcome::Saved);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/r.QWDoc")).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // A copy of its own, not a second name of the document (whose
    // permissions are the user's choice).
    EXPECT_NE(fileIdentity(folder + QStringLiteral("/r.QWDoc")), fileIdentity(docs.file(QStringLiteral("p.QWDoc"))));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/r.QWDoc")), fileBytes(docs.file(QStringLiteral("p.QWDoc"))));
}

// A child process saves and autosaves two versions in turn; it is killed
// at a random moment, again and again. Each time, the document and the
// recovery file must each be one of the two versions, whole.
TEST(SaveThroughRecovery, KilledAtRandomMomentsLeavesOldOrNewVersionsWhole)
{
    const int rounds = qEnvironmentVariableIsSet("MIREVO_KILL_ROUNDS") ? qEnvironmentVariableIntValue("MIREVO_KILL_ROUNDS") : 200;
    ScratchDir docs;
    ScratchDir rec;
    const QString doc = docs.file(QStringLiteral("Report.QWDoc"));
    const QString recovery = rec.file(QStringLiteral("recovery.QWDoc"));

    QImage noise(160, 160, QImage::Format_RGB32);
    QRandomGenerator gen(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, gen.generate());
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        noise.save(&buf, "PNG");
    }
    Editors versions[2] = {{richContent(), {dataPng(png)}, {}}, {BlankDocumentContent(false), {dataPng(pictureBytes("png", 4))}, {}}};
    versions[1].content.editorHtml[0] = QStringLiteral("<HTML><BODY>%1</BODY></HTML>").arg(QString(50000, u'b'));

    // The rows of each version, as any whole file of it holds them.
    QStringList expected[2];
    for (int v = 0; v < 2; ++v) {
        Editors e = versions[v];
        ScratchDir tmp;
        ASSERT_EQ(e.save(tmp.file(QStringLiteral("r")), tmp.file(QStringLiteral("d"))).outcome, SaveOutcome::Saved);
        expected[v] = dumpRows(tmp.file(QStringLiteral("d")));
    }
    {
        Editors e = versions[0];
        ASSERT_EQ(e.save(recovery, doc).outcome, SaveOutcome::Saved);
    }

    int killedMidway = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) {
                Editors e = versions[(i + round) % 2];
                // Every third step is an autosave: the recovery file alone.
                e.save(recovery, i % 3 == 2 ? QString() : doc);
            }
        }
        ::usleep(QRandomGenerator::global()->bounded(500u, 40000u));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        ++killedMidway;

        for (const QString &file : {doc, recovery}) {
            ASSERT_TRUE(QFileInfo::exists(file)) << "round " << round << ' ' << file.toStdString();
            ASSERT_TRUE(integrityOk(file)) << "round " << round << ' ' << file.toStdString();
            const QStringList rows = dumpRows(file);
            ASSERT_TRUE(rows == expected[0] || rows == expected[1]) << "round " << round << ' ' << file.toStdString();
        }
    }
    EXPECT_EQ(killedMidway, rounds);
}

// A save or autosave killed at each stage of its writes leaves the document
// and the recovery file whole, each the old state or the new; a recovery
// file older than its document is never newer on disk, so it is not offered
// as unsaved work; the next save takes what the killed one left beside them.
TEST(SaveThroughRecovery, KilledAtEachStageLeavesOldOrNewFilesWhole)
{
    struct Case {
        const char *writer, *stage, *doc, *recovery;
    };
    const Case cases[] = {
        {"save", "created", "old", "old"},
        {"save", "written", "old", "old"},
        {"save", "synced", "old", "old"},
        {"save", "renamed", "new", "old"},
        {"autosave", "created", "old", "old"},
        {"autosave", "synced", "old", "old"},
        {"autosave", "renamed", "old", "new"},
        // the document first, then its private copy
        {"private save", "synced", "old", "old"},
        {"private save", "created#2", "new", "old"},
        {"private save", "written#2", "new", "old"},
        {"private save", "synced#2", "new", "old"},
        {"private save", "renamed#2", "new", "new"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " killed when " + c.stage);
        ScratchDir dir;
        const SaveFiles files(dir.path());
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("docs"))));
        const QString writer = QString::fromLatin1(c.writer);
        ASSERT_EQ(saveVersion(writer == u"autosave" ? QStringLiteral("save") : writer, dir.path(), QStringLiteral("old")), 0);
        // the old recovery file is older than the document it stands for
        const struct timespec minuteBefore[2] = {{0, UTIME_OMIT}, {QFileInfo(files.doc).lastModified().toSecsSinceEpoch() - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(files.recovery).constData(), minuteBefore, 0), 0);

        const auto child = runKilledWriter(SaveChild, writer, dir.path(), c.stage);
        ASSERT_TRUE(child.killed) << "the save never reached the stage: " << child.output.toStdString();
        for (const auto &[path, expected] : {std::pair{files.doc, c.doc}, std::pair{files.recovery, c.recovery}}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(integrityOk(path));
            EXPECT_EQ(noteIn(path), QLatin1String(expected));
        }
        if (qstrcmp(c.doc, "new") == 0 && qstrcmp(c.recovery, "old") == 0) {
            EXPECT_LE(QFileInfo(files.recovery).lastModified(), QFileInfo(files.doc).lastModified());
        }

        ASSERT_EQ(saveVersion(writer == u"autosave" ? QStringLiteral("save") : writer, dir.path(), QStringLiteral("again")), 0);
        EXPECT_EQ(noteIn(files.doc), u"again");
        EXPECT_EQ(noteIn(files.recovery), u"again");
        const QStringList justTheFile{QStringLiteral("Report.QWDoc")};
        EXPECT_EQ(QDir(dir.file(QStringLiteral("docs"))).entryList(QDir::Files | QDir::Hidden | QDir::System), justTheFile);
        EXPECT_EQ(QDir(dir.file(QStringLiteral("rec"))).entryList(QDir::Files | QDir::Hidden | QDir::System), justTheFile);
    }
}

// The page codec under failure: a writer killed before commit, a re-key that
// runs out of file space. Both run in a child process: this test program
// started again with MIREVO_CODEC_CHILD set, caught before main.
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/codec/PageCipher.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

// When this variable is set, its value is the child's request, with fields joined by '|'.
const char ChildVariable[] = "MIREVO_CODEC_CHILD";

// crash|db|password|readyFile: change every row inside a transaction whose
// pages spill to the file, say so, and wait to be killed.
// rekey|db|old|new|limit: re-key with the file size limited to limit bytes.
int runChild(const QStringList &args)
{
    try {
        if (args.value(0) == QLatin1String("crash")) {
            SqliteDatabase db = openEnciphered(args.value(1), args.value(2).toLatin1());
            // With room for only five pages, the dirty pages of the update spill into the database
            // file before commit, so the kill leaves new pages in the file and a hot journal
            // beside it.
            db.exec(QStringLiteral("PRAGMA cache_size=5"));
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QStringLiteral("UPDATE words SET w = 'NEWSECRET-' || id || '-' || w"));
            // An empty file tells the parent that the update has run; the parent polls for it.
            QFile ready(args.value(3));
            ready.open(QIODevice::WriteOnly);
            ready.close();
            // Sleeps until a signal arrives; the parent's kill ends the process here, before any
            // commit.
            for (;;)
                ::pause();
        }
        if (args.value(0) == QLatin1String("rekey")) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
            // the process, so the failure reaches changeDatabasePassword.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = rlim_t(args.value(4).toLongLong());
            // Soft and hard limits are both set to the byte count given in the fourth field.
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            changeDatabasePassword(args.value(1), args.value(2).toLatin1(), args.value(3).toLatin1());
            return 0;
        }
    } catch (const SqliteError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        // Exit code 3 tells the parent that an SqliteError was caught; the message goes to stderr.
        return 3;
    }
    // Any other request word ends with code 2.
    return 2;
}

// This initialiser runs before main. When the variable is set, the process does only the child's
// work, and _Exit leaves without running static destructors or the test framework.
const bool childHook = [] {
    const QByteArray request = qgetenv(ChildVariable);
    if (!request.isEmpty())
        std::_Exit(runChild(QString::fromUtf8(request).split(QLatin1Char('|'))));
    return true;
}();

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes as a big-endian number, the byte order of the journal's header and record
// fields.
uint32_t be32(const QByteArray &b, qsizetype at)
{
    return (uint32_t(uchar(b[at])) << 24) | (uint32_t(uchar(b[at + 1])) << 16) | (uint32_t(uchar(b[at + 2])) << 8)
        | uint32_t(uchar(b[at + 3]));
}

// 400 rows of about 40 bytes on 1024-byte pages give a file of many pages; all rows go in under
// one transaction.
void makeWordsDb(const QString &path, const QByteArray &password, int rows)
{
    SqliteDatabase db = openEnciphered(path, password, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("PRAGMA page_size=1024"));
    db.exec(QStringLiteral("CREATE TABLE words(id INTEGER PRIMARY KEY, w TEXT)"));
    SqliteTransaction tx(db);
    SqliteStatement ins(db, QStringLiteral("INSERT INTO words(w) VALUES(?)"));
    for (int i = 0; i < rows; ++i) {
        ins.reset();
        ins.bind(1, QStringLiteral("secretword-%1-padding-padding-padding").arg(i));
        ins.exec();
    }
    tx.commit();
}

// Starts this same test program with no arguments; the request reaches the child only through the
// environment. The caller owns the returned QProcess.
QProcess *startChild(const QStringList &request)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), request.join(QLatin1Char('|')));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

} // namespace

TEST(PageCodecCrash, KilledWriterRollsBackAndItsJournalIsEnciphered)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("crash.db"));
    const QString journal = path + QStringLiteral("-journal");
    const QString ready = dir.file(QStringLiteral("ready"));
    makeWordsDb(path, "crash key", 400);

    std::unique_ptr<QProcess> child(startChild({QStringLiteral("crash"), path, QStringLiteral("crash key"), ready}));
    ASSERT_TRUE(child->waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, for up to 60 s, until the ready file appears or the child exits early.
    while (!QFile::exists(ready) && child->state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(ready)) << child->readAllStandardError().constData();
    // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to commit or roll back.
    child->kill();
    child->waitForFinished(10000);

    // The killed transaction left a hot journal and new pages in the file.
    const QByteArray j = readFile(journal);
    const QByteArray file = readFile(path);
    // More than 2048 bytes means the journal holds at least a header and one full 1032-byte
    // record.
    ASSERT_GT(j.size(), 2048);
    for (const char *plain : {"secretword", "NEWSECRET", "SQLite format 3"}) {
        EXPECT_FALSE(j.contains(plain)) << plain;
        EXPECT_FALSE(file.contains(plain)) << plain;
    }

    // Journal records keep SQLite's layout: page number, the page enciphered
    // as in the file, and a checksum over the stored (enciphered) bytes.
    ASSERT_EQ(j.left(8).toHex(), QByteArray("d9d505f920a163d7"));
    // The header states the sector size at offset 20 and the page size at offset 24; records start
    // one sector after their header.
    const int sector = int(be32(j, 20));
    ASSERT_EQ(be32(j, 24), 1024u);
    PageCipher cipher(PageCipher::deriveKeyMaterial("crash key"));
    int records = 0;
    bool sawOldText = false;
    // Each sync of the journal starts a new header on the next sector.
    for (qsizetype header = 0; header + 28 <= j.size() && j.mid(header, 8) == j.left(8);) {
        // Each header gives its record count at offset 8 and the checksum nonce at offset 12.
        const uint32_t count = be32(j, header + 8);
        const uint32_t nonce = be32(j, header + 12);
        qsizetype at = header + sector;
        // Each record is a 4-byte page number, a 1024-byte page and a 4-byte checksum, 1032 bytes
        // in all.
        for (uint32_t r = 0; r < count && at + 1032 <= j.size(); ++r, at += 1032) {
            const uint32_t pgno = be32(j, at);
            QByteArray page = j.mid(at + 4, 1024);
            uint32_t sum = nonce;
            // The nonce plus one byte every 200 from the page's end: offsets 824, 624, 424, 224
            // and 24, five bytes in all. They are read before deciphering, so the checksum covers
            // the enciphered bytes.
            for (int i = 1024 - 200; i > 0; i -= 200)
                sum += uchar(page[i]);
            EXPECT_EQ(be32(j, at + 1028), sum) << "record " << records;
            // Page numbers give the IV, so each journal page deciphers under the key of the page
            // it came from.
            cipher.decipher(pgno, reinterpret_cast<uint8_t *>(page.data()), 1024);
            if (pgno == 1) {
                EXPECT_TRUE(page.startsWith("SQLite format 3"));
            }
            sawOldText = sawOldText || page.contains("secretword");
            // The journal keeps only pages from before the update, so no new text may show up in
            // them.
            EXPECT_FALSE(page.contains("NEWSECRET"));
            ++records;
        }
        // Rounds up to the next sector boundary: with 512-byte sectors, a record end at 5160 gives
        // (5160 + 511) / 512 * 512 = 5632.
        header = (at + sector - 1) / sector * sector;
    }
    EXPECT_GT(records, 5);
    EXPECT_TRUE(sawOldText);

    {
        // A wrong key fails, and does not spoil the rollback: playing back
        // deciphers and enciphers each journal page under the same key,
        // which puts the stored bytes back whatever that key is.
        SqliteDatabase wrong = openEnciphered(path, "not the key");
        try {
            wrong.scalar(QStringLiteral("SELECT count(*) FROM words"));
            ADD_FAILURE() << "read under a wrong key";
        } catch (const SqliteError &e) {
            // The wrong key fails at the first statement, with the same error code as a file that
            // is not a database.
            EXPECT_EQ(e.code(), SQLITE_NOTADB);
        }
    }
    // Opening with the right key plays back the hot journal: all 400 old rows are back, none of
    // the new ones remain, and the journal is gone or empty.
    SqliteDatabase db = openEnciphered(path, "crash key");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM words WHERE w LIKE 'secretword-%'")).toInt(), 400);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM words WHERE w LIKE 'NEWSECRET%'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFile::exists(journal) && QFileInfo(journal).size() > 0);
}

TEST(PageCodecCrash, FailedRekeyLeavesTheFileUnderTheOldKey)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("rekey.db"));
    // 1000 rows make a file of more than 32 KiB, so the 16 KiB limit stops the new copy part way
    // through.
    makeWordsDb(path, "old key", 1000);
    const QByteArray before = readFile(path);
    ASSERT_GT(before.size(), 32 * 1024);

    std::unique_ptr<QProcess> child(
        startChild({QStringLiteral("rekey"), path, QStringLiteral("old key"), QStringLiteral("new key"),
                    QString::number(16 * 1024)}));
    ASSERT_TRUE(child->waitForFinished(60000));
    // Code 3 means the child caught an SqliteError rather than being killed by the size limit.
    EXPECT_EQ(child->exitCode(), 3) << child->readAllStandardOutput().constData() << child->readAllStandardError().constData();
    EXPECT_TRUE(child->readAllStandardError().startsWith("SQLite Error"));

    // The file is byte for byte unchanged, and no partial copy or journal is left in the folder.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rekey.db")});
    SqliteDatabase db = openEnciphered(path, "old key");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM words")).toInt(), 1000);
}

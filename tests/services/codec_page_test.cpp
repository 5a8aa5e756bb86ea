// Page codec of enciphered databases: key derivation, page format, the VFS
// under SQLite, wrong passwords, page sizes, mmap, re-keying.
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/codec/PageCipher.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <thread>
#include <vector>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

// Computed independently with OpenSSL:
//   openssl kdf -keylen 60 -kdfopt digest:SHA256 -kdfopt pass:Qzvyl
//     -kdfopt hexsalt:9e3d71a0c4b82f56d1e07a3c95b4f682 -kdfopt iter:1024 PBKDF2
const char QzvylMaterialHex[] = "78ef02bb3d8b482a2d761de7ee52379dc1cdf00355a34f57281f6580e6d3474e"
                                "b6422564233d8d7a33be41d56276d8647c3fd0af96b9e9cd060c5d80";
// AES-256-CBC of "SQLite format 3\0" under that key with page 1's IV: the
// first 16 bytes of every file enciphered under "Qzvyl".
const char QzvylFirstBlockHex[] = "051ebe58dd9306ee82b46d7542e8822a";

// An unreadable file gives empty bytes rather than an error.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed ASSERT here returns only from this helper; the calling test still goes on, with the
// failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A small enciphered database with recognisable text in it.
void makeWordsDb(const QString &path, const QByteArray &password, int pageSize = 1024, int rows = 40)
{
    // page_size is set while the database is still empty, so it takes effect when the table is
    // created.
    SqliteDatabase db = openEnciphered(path, password, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
    db.exec(QStringLiteral("CREATE TABLE words(id INTEGER PRIMARY KEY, w TEXT)"));
    SqliteTransaction tx(db);
    SqliteStatement ins(db, QStringLiteral("INSERT INTO words(w) VALUES(?)"));
    for (int i = 0; i < rows; ++i) {
        ins.reset();
        // Row i holds "secretword-i-" followed by 40 copies of the letter a + i % 26; row id 3 is
        // i = 2, which gives 40 'c'.
        ins.bind(1, QStringLiteral("secretword-%1-%2").arg(i).arg(QString(40, QChar(u'a' + i % 26))));
        ins.exec();
    }
    tx.commit();
}

qint64 countWords(SqliteDatabase &db) { return db.scalar(QStringLiteral("SELECT count(*) FROM words")).toLongLong(); }

// Empty when openssl is not on the PATH; the test that needs it then skips.
QString openssl() { return QStandardPaths::findExecutable(QStringLiteral("openssl")); }

// One page through `openssl enc -nopad`, an implementation independent of ours.
QByteArray opensslPage(const QByteArray &page, uint32_t pgno, bool decipher)
{
    uint8_t iv[16];
    // Each page gets its own IV from its number, as the codec does.
    PageCipher::pageIv(pgno, iv);
    // The cipher key is the first 32 bytes of the 60-byte material, hex-encoded for -K.
    const QByteArray key = QByteArray::fromHex(QzvylMaterialHex).left(32).toHex();
    QProcess p;
    p.start(openssl(), {QStringLiteral("enc"), decipher ? QStringLiteral("-d") : QStringLiteral("-e"),
                        QStringLiteral("-aes-256-cbc"), QStringLiteral("-nopad"), QStringLiteral("-K"),
                        QString::fromLatin1(key), QStringLiteral("-iv"),
                        QString::fromLatin1(QByteArray(reinterpret_cast<char *>(iv), 16).toHex())});
    // Pages are whole multiples of 16 bytes, so -nopad needs no padding and the output has the
    // page's size.
    p.write(page);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

TEST(PageCipher, KeyMaterialAndIvMatchTheFormat)
{
    EXPECT_EQ(PageCipher::deriveKeyMaterial(DataFilePassword).toHex(), QByteArray(QzvylMaterialHex));
    EXPECT_EQ(PageCipher::deriveKeyMaterial("pwoqbxaruem").size(), 60);
    // Key derivation depends on letter case.
    EXPECT_NE(PageCipher::deriveKeyMaterial("Qzvyl"), PageCipher::deriveKeyMaterial("qzvyl"));

    uint8_t iv[16];
    PageCipher::pageIv(1, iv);
    // The page number is written little-endian into each of the four 32-bit words; 256 gives 00 01
    // 00 00 four times.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(iv), 16).toHex(), QByteArray("01000000010000000100000001000000"));
    PageCipher::pageIv(256, iv);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(iv), 16).toHex(), QByteArray("00010000000100000001000000010000"));
}

TEST(PageCipher, PrefixOfAPageDeciphersAlone)
{
    PageCipher cipher(PageCipher::deriveKeyMaterial("pw"));
    // Each byte is i * 7, kept to its low eight bits, so no two neighbouring blocks repeat.
    QByteArray page(4096, '\0');
    for (int i = 0; i < page.size(); ++i)
        page[i] = char(i * 7);
    QByteArray enc(page.size(), '\0');
    cipher.encipher(9, reinterpret_cast<const uint8_t *>(page.constData()), reinterpret_cast<uint8_t *>(enc.data()),
                    size_t(page.size()));
    QByteArray prefix = enc.left(512);
    // With CBC chaining from the page IV, the first 512 bytes decipher without the rest of the
    // page.
    cipher.decipher(9, reinterpret_cast<uint8_t *>(prefix.data()), 512);
    EXPECT_EQ(prefix, page.left(512));
    // A later run of blocks deciphers from the cipher block before it.
    QByteArray middle = enc.mid(1024, 64);
    // Offset 1008 is the 16-byte cipher block just before offset 1024; it serves as the IV for the
    // 64 bytes that follow it.
    cipher.decipherChained(reinterpret_cast<const uint8_t *>(enc.constData()) + 1008,
                           reinterpret_cast<uint8_t *>(middle.data()), 64);
    EXPECT_EQ(middle, page.mid(1024, 64));
}

TEST(PageCodec, KnownAnswerAndIndependentDecipher)
{
    if (openssl().isEmpty())
        GTEST_SKIP() << "openssl not installed";
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("words.db"));
    makeWordsDb(path, DataFilePassword);

    const QByteArray file = readFile(path);
    // A whole number of 1024-byte pages, at least three: the header page, the schema and the
    // table.
    ASSERT_EQ(file.size() % 1024, 0);
    ASSERT_GE(file.size(), 3 * 1024);
    // Page 1 always starts with the same SQLite header, so its first block under this password is
    // a fixed known answer.
    EXPECT_EQ(file.left(16).toHex(), QByteArray(QzvylFirstBlockHex));
    EXPECT_FALSE(file.contains("SQLite format 3"));
    EXPECT_FALSE(file.contains("secretword"));
    EXPECT_FALSE(file.contains("CREATE TABLE"));

    // Every page deciphered alone by OpenSSL gives a database stock SQLite reads.
    QByteArray plain;
    // Pages are numbered from 1, so file offset p * 1024 is page p + 1.
    for (int p = 0; p < file.size() / 1024; ++p)
        plain += opensslPage(file.mid(p * 1024, 1024), uint32_t(p + 1), true);
    ASSERT_EQ(plain.size(), file.size());
    EXPECT_TRUE(plain.startsWith(QByteArray("SQLite format 3\0", 16)));
    const QString plainPath = dir.file(QStringLiteral("plain.db"));
    writeFile(plainPath, plain);
    SqliteDatabase stock(plainPath, SqliteDatabase::ReadOnly);
    EXPECT_EQ(countWords(stock), 40);
    EXPECT_EQ(stock.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!cli.isEmpty()) {
        QProcess p;
        p.start(cli, {plainPath, QStringLiteral("SELECT w FROM words WHERE id=3")});
        ASSERT_TRUE(p.waitForFinished(30000));
        // Row id 3 is i = 2, so its filler is 40 'c'.
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("secretword-2-") + QByteArray(40, 'c'));
    }

    // And the other way: pages enciphered by OpenSSL open here.
    QByteArray foreign;
    for (int p = 0; p < plain.size() / 1024; ++p)
        foreign += opensslPage(plain.mid(p * 1024, 1024), uint32_t(p + 1), false);
    // Enciphering gives the same bytes for the same page, number and key, so OpenSSL's output
    // equals our file exactly.
    EXPECT_EQ(foreign, file);
    const QString foreignPath = dir.file(QStringLiteral("foreign.db"));
    writeFile(foreignPath, foreign);
    SqliteDatabase db = openEnciphered(foreignPath, DataFilePassword);
    EXPECT_EQ(countWords(db), 40);
}

TEST(PageCodec, PageSizesWithALargeBlob)
{
    // A 100 KiB patterned blob runs over many overflow pages; the marker at offset 5000 shows
    // whether any plain page reached the file.
    QByteArray blob(100 * 1024, '\0');
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char((i * 31) ^ (i >> 8));
    blob.replace(5000, 12, "PLAINMARKER!");
    // 512 and 65536 are the smallest and largest page sizes SQLite allows.
    for (int pageSize : {512, 4096, 65536}) {
        SCOPED_TRACE(pageSize);
        ScratchDir dir;
        const QString path = dir.file(QStringLiteral("blob.db"));
        {
            SqliteDatabase db = openEnciphered(path, "blob password", SqliteDatabase::ReadWriteCreate);
            db.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
            db.exec(QStringLiteral("CREATE TABLE b(id INTEGER PRIMARY KEY, data BLOB)"));
            SqliteStatement ins(db, QStringLiteral("INSERT INTO b(data) VALUES(?)"));
            ins.bindBlob(1, blob);
            ins.exec();
        }
        const QByteArray file = readFile(path);
        EXPECT_EQ(file.size() % pageSize, 0);
        EXPECT_FALSE(file.contains("PLAINMARKER!"));
        EXPECT_FALSE(file.contains("SQLite format 3"));

        // The first 512 bytes decipher to the header whatever the page size,
        // so the real page size can be found from them.
        PageCipher cipher(PageCipher::deriveKeyMaterial("blob password"));
        QByteArray head = file.left(512);
        cipher.decipher(1, reinterpret_cast<uint8_t *>(head.data()), 512);
        EXPECT_TRUE(head.startsWith(QByteArray("SQLite format 3\0", 16)));
        // The page size field is a big-endian 16-bit number at offset 16, where 1 stands for
        // 65536.
        const int stated = (uchar(head[16]) << 8) | uchar(head[17]);
        EXPECT_EQ(stated == 1 ? 65536 : stated, pageSize);

        SqliteDatabase db = openEnciphered(path, "blob password");
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), pageSize);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT data FROM b")).toByteArray(), blob);
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

TEST(PageCodec, WrongKeyFailsAtTheFirstStatement)
{
    ScratchDir dir;
    const QString enciphered = dir.file(QStringLiteral("enc.db"));
    const QString plain = dir.file(QStringLiteral("plain.db"));
    makeWordsDb(enciphered, DataFilePassword);
    {
        SqliteDatabase db(plain, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE words(w TEXT); INSERT INTO words VALUES('x')"));
    }
    struct Case {
        const char *name;
        QString path;
        QByteArray password;
    };
    const Case cases[] = {
        {"wrong password", enciphered, "Qzvyl2"},
        {"other built-in password", enciphered, ScriptStorePassword},
        {"password on a plain file", plain, DataFilePassword},
        {"no password on an enciphered file", enciphered, ""},
    };
    // The failed opens must not write to the file, which is checked after the loop.
    const QByteArray before = readFile(enciphered);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SqliteDatabase db = openEnciphered(c.path, c.password);
        try {
            countWords(db);
            ADD_FAILURE() << "no error";
        } catch (const SqliteError &e) {
            EXPECT_EQ(e.code(), SQLITE_NOTADB);
            EXPECT_EQ(e.message(), QStringLiteral("SQLite Error 26 - file is encrypted or is not a database"));
        }
    }
    EXPECT_EQ(readFile(enciphered), before);

    // The right passwords, and an empty one on a plain file, read.
    SqliteDatabase good = openEnciphered(enciphered, QStringLiteral("Qzvyl"));
    EXPECT_EQ(countWords(good), 40);
    SqliteDatabase plainDb = openEnciphered(plain, QByteArray());
    EXPECT_EQ(countWords(plainDb), 1);

    // A missing file is not created.
    const QString missing = dir.file(QStringLiteral("missing.db"));
    // Opening without ReadWriteCreate must fail with error 14 and leave no file behind.
    try {
        openEnciphered(missing, DataFilePassword);
        ADD_FAILURE() << "opened a missing file";
    } catch (const SqliteError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("SQLite Error 14 - Cannot open file %1").arg(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(PageCodec, MmapDoesNotBypassTheCodec)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("mmap.db"));
    const QString text = QStringLiteral("MAPPEDTEXT ").repeated(200);
    {
        SqliteDatabase db = openEnciphered(path, "m", SqliteDatabase::ReadWriteCreate);
        // With a 256 MiB map, reads could come straight from the mapped file; the counts below
        // show that pages still come back deciphered.
        db.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
        db.exec(QStringLiteral("CREATE TABLE t(v TEXT)"));
        SqliteTransaction tx(db);
        SqliteStatement ins(db, QStringLiteral("INSERT INTO t VALUES(?)"));
        for (int i = 0; i < 500; ++i) {
            ins.reset();
            ins.bind(1, text + QString::number(i));
            ins.exec();
        }
        tx.commit();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v LIKE 'MAPPEDTEXT%'")).toInt(), 500);
    }
    EXPECT_FALSE(readFile(path).contains("MAPPEDTEXT"));
    // Each pass reopens the file, reads what the last pass wrote, then changes every seventh row,
    // so the second pass reads data written under mmap.
    for (int pass = 0; pass < 2; ++pass) {
        SqliteDatabase db = openEnciphered(path, "m");
        db.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v LIKE 'MAPPEDTEXT%'")).toInt(), 500);
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        db.exec(QStringLiteral("UPDATE t SET v = 'MAPPEDTEXT changed' WHERE rowid % 7 = 0"));
    }
    EXPECT_FALSE(readFile(path).contains("MAPPEDTEXT"));
}

TEST(PageCodec, StaysInRollbackJournalMode)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("wal.db"));
    makeWordsDb(path, "w");
    SqliteDatabase db = openEnciphered(path, "w");
    // A request for WAL is answered with another mode, and no -wal file is made.
    EXPECT_NE(db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
    db.exec(QStringLiteral("DELETE FROM words WHERE id > 10"));
    EXPECT_EQ(countWords(db), 10);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST(PageCodec, RollbackAndSavepointsKeepTheFileConsistent)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("rb.db"));
    makeWordsDb(path, "r", 1024, 400);
    {
        SqliteDatabase db = openEnciphered(path, "r");
        db.exec(QStringLiteral("PRAGMA cache_size=2")); // dirty pages spill to the file before commit
        {
            SqliteTransaction tx(db);
            db.exec(QStringLiteral("UPDATE words SET w = 'rolledback' || id"));
            // Rolling back to the savepoint restores the deleted rows, so 400 remain inside the
            // transaction.
            db.exec(QStringLiteral("SAVEPOINT a; DELETE FROM words WHERE id < 100; ROLLBACK TO a; RELEASE a"));
            EXPECT_EQ(countWords(db), 400);
        } // rolled back
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM words WHERE w LIKE 'secretword%'")).toInt(), 400);
        // VACUUM rewrites every page after the rollback, and the check below reads it back whole.
        db.exec(QStringLiteral("VACUUM"));
    }
    SqliteDatabase db = openEnciphered(path, "r");
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM words WHERE w LIKE 'secretword%'")).toInt(), 400);
    EXPECT_FALSE(readFile(path).contains("rolledback"));
}

TEST(PageCodecRekey, ChangesTheKeyOfAClosedFile)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("k.db"));
    makeWordsDb(path, "old");

    // Owner read and write plus group read: 0640.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    changeDatabasePassword(path, "old", "new");
    // The new copy keeps the file's permissions (0640 here).
    EXPECT_TRUE(QFile::permissions(path).testFlag(QFileDevice::ReadGroup));
    EXPECT_FALSE(QFile::permissions(path).testFlag(QFileDevice::ReadOther));
    {
        SqliteDatabase db = openEnciphered(path, "new");
        EXPECT_EQ(countWords(db), 40);
        SqliteDatabase old = openEnciphered(path, "old");
        // After the re-key, the old password fails at the first statement.
        EXPECT_THROW(countWords(old), SqliteError);
    }

    // The same key again leaves the file alone.
    const QByteArray before = readFile(path);
    const QDateTime stamp = QFileInfo(path).lastModified();
    // The same old and new key write nothing, so both the bytes and the modification time stay as
    // they were.
    changeDatabasePassword(path, "new", "new");
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);

    // To no key: every page in plain text, read by stock SQLite.
    changeDatabasePassword(path, "new", "");
    EXPECT_TRUE(readFile(path).startsWith("SQLite format 3"));
    {
        SqliteDatabase plain(path, SqliteDatabase::ReadOnly);
        EXPECT_EQ(countWords(plain), 40);
    }

    // And from plain back to a key.
    changeDatabasePassword(path, "", DataFilePassword);
    // Enciphering again under the same password gives the known first block, which shows the whole
    // file was written afresh.
    EXPECT_EQ(readFile(path).left(16).toHex(), QByteArray(QzvylFirstBlockHex));
    SqliteDatabase db = openEnciphered(path, DataFilePassword);
    EXPECT_EQ(countWords(db), 40);
    // Only the database is left; any temporary copy has been removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("k.db")});
}

TEST(PageCodecRekey, WrongOldPasswordChangesNothing)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("k.db"));
    makeWordsDb(path, "old");
    const QByteArray before = readFile(path);
    // A wrong old password throws before anything is written, and leaves no extra file.
    EXPECT_THROW(changeDatabasePassword(path, "wrong", "new"), SqliteError);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("k.db")});
}

TEST(PageCodec, PageSizeChangeAndSharedFile)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("shared.db"));
    makeWordsDb(path, "s", 1024, 300);
    {
        SqliteDatabase db = openEnciphered(path, "s");
        // Pages are enciphered at the file's page size, which stays fixed.
        db.exec(QStringLiteral("PRAGMA page_size=8192"));
        db.exec(QStringLiteral("VACUUM"));
        // The request for 8192 and the VACUUM leave the page size at 1024.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 1024);
        EXPECT_EQ(countWords(db), 300);
    }
    {
        // A backup that would change the size in place is refused and
        // leaves the database as it was.
        const QString other = dir.file(QStringLiteral("other.db"));
        SqliteDatabase source(other, SqliteDatabase::ReadWriteCreate);
        source.exec(QStringLiteral("PRAGMA page_size=4096; CREATE TABLE words(id INTEGER PRIMARY KEY, w TEXT);"
                                   "INSERT INTO words(w) VALUES('x')"));
        SqliteDatabase target = openEnciphered(path, "s");
        // The source is a plain 4096-byte-page database, so copying it into the 1024-byte
        // enciphered target would change the page size in place.
        sqlite3_backup *backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        ASSERT_NE(backup, nullptr);
        // The step must fail rather than finish; the target still has all 300 rows and passes its
        // integrity check.
        EXPECT_NE(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        sqlite3_backup_finish(backup);
        EXPECT_EQ(countWords(target), 300);
        EXPECT_EQ(target.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Two connections on one file: one writes, the other sees it.
    SqliteDatabase writer = openEnciphered(path, "s");
    SqliteDatabase reader = openEnciphered(path, "s", SqliteDatabase::ReadOnly);
    EXPECT_EQ(countWords(reader), 300);
    writer.exec(QStringLiteral("DELETE FROM words WHERE id % 2 = 0"));
    // The reader sees the writer's committed delete at its next statement: 300 rows minus 150 even
    // ids.
    EXPECT_EQ(countWords(reader), 150);
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // A connection opened ReadOnly refuses to write.
    EXPECT_THROW(reader.exec(QStringLiteral("DELETE FROM words")), SqliteError);
}

TEST(PageCodec, ConnectionsOnSeveralThreadsKeepTheirKeys)
{
    ScratchDir dir;
    std::vector<std::thread> threads;
    // Each of the four threads makes its own file under its own key, all at the same time.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&dir, t] {
            const QString path = dir.file(QStringLiteral("t%1.db").arg(t));
            const QByteArray key = "thread key " + QByteArray::number(t);
            SqliteDatabase db = openEnciphered(path, key, SqliteDatabase::ReadWriteCreate);
            db.exec(QStringLiteral("CREATE TABLE words(id INTEGER PRIMARY KEY, w TEXT)"));
            for (int i = 0; i < 30; ++i)
                db.exec(QStringLiteral("INSERT INTO words(w) VALUES('thread %1 row %2')").arg(t).arg(i));
        });
    }
    for (auto &th : threads)
        th.join();
    // Each file reopens under its own key with all 30 rows, so no thread used another thread's
    // key.
    for (int t = 0; t < 4; ++t) {
        SqliteDatabase db = openEnciphered(dir.file(QStringLiteral("t%1.db").arg(t)), "thread key " + QByteArray::number(t));
        EXPECT_EQ(countWords(db), 30);
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

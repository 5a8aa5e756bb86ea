// The build tool that makes the shipped enciphered data files.
#include "common/TestSupport.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace mirevo;
using mirevo::test::ScratchDir;

namespace {

// The tool is looked for in the folder of the running test binary, so the tests only find it when
// both are built into the same output folder.
QString toolPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo-dbcipher"); }

// Returns the tool's exit code, or -1 when it runs past 60 seconds, fails to start or crashes, so
// a crash can never pass for the exit codes 1 or 2 that the failure test expects; standard error
// is read only when err is given.
int runTool(const QStringList &args, QByteArray *err = nullptr)
{
    QProcess p;
    p.start(toolPath(), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (err)
        *err = p.readAllStandardError();
    // After a crash exitCode holds nothing meaningful, which is why the exit status is checked
    // first.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A file that can't be opened reads as empty, so a "does not contain" check would also pass for a
// missing file; callers assert the tool's exit code before reading.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Chains the three commands: build turns SQL text into an enciphered file under a built-in
// password, decipher writes a plain copy from a typed password, and encipher seals that copy again
// under another built-in name, with each result opened the way the program opens it.
TEST(DbCipherTool, BuildsDecipherAndEncipher)
{
    // Skipping rather than failing keeps builds without the tool passing.
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "mirevo-dbcipher not built";
    ScratchDir dir;
    const QString sql = dir.file(QStringLiteral("locales.sql"));
    {
        QFile f(sql);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE Natlangs(locale TEXT, cn TEXT, language TEXT, iso6392 TEXT, lcid INTEGER);\n"
                "INSERT INTO Natlangs VALUES('Divehi (Maldives)', 'dv_MV', 'Divehi', 'div', 1125);\n"
                "INSERT INTO Natlangs VALUES('English (United States)', 'en_US', 'English', 'eng', 1033);\n");
    }
    const QString enciphered = dir.file(QStringLiteral("tmlocales.str"));
    ASSERT_EQ(runTool({QStringLiteral("build"), sql, enciphered, QStringLiteral("--builtin"),
                       QStringLiteral("datafile")}),
              0);
    // A plain SQLite file stores row text as written, so the missing word shows the pages really
    // are enciphered.
    EXPECT_FALSE(readFile(enciphered).contains("Divehi"));
    {
        // Scoped so the handle is closed before the tool reads the same file.
        SqliteDatabase db = openEnciphered(enciphered, DataFilePassword);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT locale FROM Natlangs WHERE cn='dv_MV'")).toString(),
                  QStringLiteral("Divehi (Maldives)"));
    }

    const QString plain = dir.file(QStringLiteral("plain.db"));
    // Decipher succeeds only if this typed password opens the file that "--builtin datafile"
    // produced.
    ASSERT_EQ(runTool({QStringLiteral("decipher"), enciphered, plain, QStringLiteral("--password"),
                       QStringLiteral("Qzvyl")}),
              0);
    {
        SqliteDatabase db(plain, SqliteDatabase::ReadOnly);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Natlangs")).toInt(), 2);
    }

    const QString again = dir.file(QStringLiteral("sendb.tmd"));
    ASSERT_EQ(runTool({QStringLiteral("encipher"), plain, again, QStringLiteral("--builtin"),
                       QStringLiteral("scriptstore")}),
              0);
    // Opening with ScriptStorePassword shows which key the "scriptstore" name selects.
    SqliteDatabase db = openEnciphered(again, ScriptStorePassword);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Natlangs")).toInt(), 2);
}

// A typed password with non-ASCII characters has to reach the tool as the same key the program
// derives from the same QString, or decipher cannot open a file the program wrote.
TEST(DbCipherTool, TypedPasswordsReadAsTheProgramReadsThem)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "mirevo-dbcipher not built";
    ScratchDir dir;
    // Built from UTF-16 units so the encoding of this source file cannot alter the characters.
    const QString password = QString::fromUtf16(u"caf\u00E9 \u20AC5");
    const QString enciphered = dir.file(QStringLiteral("e.db"));
    {
        SqliteDatabase db = openEnciphered(enciphered, password, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (7);"));
    }
    const QString plain = dir.file(QStringLiteral("plain.db"));
    QByteArray err;
    ASSERT_EQ(runTool({QStringLiteral("decipher"), enciphered, plain, QStringLiteral("--password"), password}, &err), 0)
        << err.constData();
    SqliteDatabase db(plain, SqliteDatabase::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT x FROM t")).toInt(), 7);
}

// Exit code 1 means the work failed and 2 a bad argument; in neither case may an output file
// remain.
TEST(DbCipherTool, FailuresLeaveNoOutput)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "mirevo-dbcipher not built";
    ScratchDir dir;
    const QString enciphered = dir.file(QStringLiteral("e.db"));
    {
        SqliteDatabase db = openEnciphered(enciphered, "right", SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t(x)"));
    }
    const QString out = dir.file(QStringLiteral("out.db"));
    QByteArray err;
    EXPECT_EQ(runTool({QStringLiteral("decipher"), enciphered, out, QStringLiteral("--password"),
                       QStringLiteral("wrong")},
                      &err),
              1);
    // SQLite result code 26 is SQLITE_NOTADB, the error a wrong key gives because the first page
    // does not decode to a database header.
    EXPECT_TRUE(err.contains("SQLite Error 26")) << err.constData();
    EXPECT_FALSE(QFile::exists(out));

    // An unknown built-in name is a usage error, 2, reported before any output exists.
    EXPECT_EQ(runTool({QStringLiteral("encipher"), enciphered, out, QStringLiteral("--builtin"),
                       QStringLiteral("nosuch")}),
              2);
    // A missing SQL source makes the work fail with 1.
    EXPECT_EQ(runTool({QStringLiteral("build"), dir.file(QStringLiteral("missing.sql")), out,
                       QStringLiteral("--password"), QStringLiteral("x")}),
              1);
    EXPECT_FALSE(QFile::exists(out));
}

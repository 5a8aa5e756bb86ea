// A damaged quick-clips file is set aside beside itself and a new one made,
// and the writer is told which file and what happened.
#include "LifecycleTestSupport.h"

#include "docframe/lifecycle/QuickClipsFile.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// An unreadable file gives empty bytes.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a helper returns only from the helper, so the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Makes a database whose clips table holds one row with `clip` as both clip and display text;
// returns `path` for chaining.
QString clipsDb(const QString &path, const QString &clip)
{
    SqliteDatabase db(path, SqliteDatabase::ReadWriteCreate);
    db.exec(QStringLiteral("CREATE TABLE clips (clip TEXT, clipdisplay TEXT, shortcut TEXT);"));
    SqliteStatement st(db, QStringLiteral("insert into clips (clip,clipdisplay,shortcut) values (?,?,?);"));
    st.bind(1, clip).bind(2, clip).bind(3, QStringLiteral("sc"));
    st.exec();
    return path;
}

QString firstClip(SqliteDatabase &db) { return db.scalar(QStringLiteral("select clip from clips")).toString(); }

} // namespace

TEST(DamagedQuickClips, IsSetAsideAndANewOneMadeFromTheSharedCopy)
{
    ScratchDir dir;
    // The shared copy's clip "[pageno]" shows that a new file was made from it.
    const QString shared = clipsDb(dir.file(QStringLiteral("shared.xdb")), QStringLiteral("[pageno]"));
    // A database whose table page was overwritten.
    const QString good = clipsDb(dir.file(QStringLiteral("good.xdb")), QStringLiteral("mine"));
    QByteArray torn = bytesOf(good);
    // The SQLite header keeps the page size big-endian in bytes 16 and 17.
    const int pageSize = (uchar(torn[16]) << 8) | uchar(torn[17]);
    ASSERT_GT(torn.size(), pageSize);
    // Overwrites 64 bytes at the start of the second page, which begins at offset pageSize.
    torn.replace(pageSize, 64, QByteArray(64, '\xA5'));
    const QString noTable = dir.file(QStringLiteral("other.xdb"));
    // A sound database that has no clips table.
    SqliteDatabase(noTable, SqliteDatabase::ReadWriteCreate).exec(QStringLiteral("CREATE TABLE t (x);"));

    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not a database", QByteArray("this is no database at all, only some words", 44).repeated(100)},
        {"torn pages", torn},
        {"no table of clips", bytesOf(noTable)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir user;
        const QString path = user.file(QStringLiteral("clippings.xdb"));
        writeBytes(path, c.bytes);
        QString message;
        std::unique_ptr<SqliteDatabase> db = OpenQuickClips(path, shared, &message);
        ASSERT_NE(db, nullptr) << message.toStdString();
        EXPECT_EQ(message, QStringLiteral("The quick clips file %1 is damaged; it was set aside as "
                                          "clippings.damaged.xdb and a new one made")
                               .arg(path));
        // The file set aside holds exactly the damaged bytes.
        EXPECT_EQ(bytesOf(user.file(QStringLiteral("clippings.damaged.xdb"))), c.bytes);
        EXPECT_EQ(firstClip(*db), QStringLiteral("[pageno]"));
        // Closes the new database before its file is overwritten again.
        db.reset();
        // Damaged again: the first one set aside stays.
        writeBytes(path, c.bytes);
        // With no shared copy the new file has an empty clips table.
        db = OpenQuickClips(path, QString(), &message);
        ASSERT_NE(db, nullptr);
        // A second damaged file gets the next name, so the first one set aside is kept.
        EXPECT_TRUE(message.contains(QStringLiteral("clippings.damaged2.xdb")));
        EXPECT_TRUE(QFileInfo::exists(user.file(QStringLiteral("clippings.damaged.xdb"))));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from clips")).toInt(), 0);
    }

    // A sound file is opened as it is, without a word.
    QString message;
    // The good file keeps its own clip "mine" and gives no message.
    std::unique_ptr<SqliteDatabase> db = OpenQuickClips(good, shared, &message);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(firstClip(*db), QStringLiteral("mine"));
}

// The document frame says it where the writer looks.
TEST(DamagedQuickClips, TheFrameNamesTheFile)
{
    Folders folders;
    ScratchDir user;
    const QString oldUser = UserDataFolder;
    // The global user folder is swapped for a scratch one and restored at the end.
    UserDataFolder = user.path() + u'/';
    // 8192 bytes of 'x' make the damaged clips file the frame opens.
    writeBytes(UserDataFolder + QStringLiteral("clippings.xdb"), QByteArray(8192, 'x'));
    {
        Frame fr;
        ASSERT_TRUE(fr.open(writeDocument(folders.doc(QStringLiteral("Clips.QWDoc"))), 'e'));
        EXPECT_TRUE(fr.saidStarting(QStringLiteral("The quick clips file %1clippings.xdb is damaged; it was set aside")
                                        .arg(UserDataFolder)))
            << fr.lines.join(u'\n').toStdString();
        // The writer sees the frame's own message, not a raw SQLite error.
        EXPECT_FALSE(fr.saidStarting(QStringLiteral("SQLite Error")));
    }
    UserDataFolder = oldUser;
}

// The crash-safe file replace and the writers that share it: killed at each
// stage, a writer leaves the old file readable (or, once renamed, the new
// one) and the next write clears what it left.
#include "FoundationFixture.h"

#include "common/KillPoints.h"
#include "common/TestSupport.h"
#include "services/AppFolders.h"
#include "services/FileReplacement.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/settings/OndrelSettings.h"
#include "services/settings/SettingsDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Environment variable name passed to both killPointChild and runKilledWriter, tying the child
// process to this file's writers.
const char ChildVariable[] = "MIREVO_REPLACE_CHILD";
const QByteArray OldKey = "old key", NewKey = "new key";

// The copy writer takes its new content from a sibling file named after the target.
QString sourceOf(const QString &target) { return target + QStringLiteral(".source"); }

// The writers, as a child runs them and as the test runs them again.
int write(const QString &writer, const QString &target)
{
    // Exit codes: 0 written, 1 the writer reported failure, 2 unknown writer name, 3 SQLite error,
    // with the message printed on stderr so a child's output shows the cause.
    try {
        if (writer == u"bytes")
            return ReplaceFileContents(target, "new bytes") ? 0 : 1;
        if (writer == u"settings")
            writeDefaultSettingsDatabase(target);
        else if (writer == u"enciphered")
            changeDatabasePassword(target, OldKey, NewKey);
        else if (writer == u"copy")
            return CopyFileWhole(sourceOf(target), target, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ? 0 : 1;
        else
            return 2;
    } catch (const SqliteError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}

// Evaluated during static initialisation, so write is handed to killPointChild before any test
// runs.
const bool childHook = killPointChild(ChildVariable, write);

// Sets up the "old" state that state() later recognises: one settings row, a table under the old
// key, or old bytes with the new bytes waiting in the source file.
void prepare(const QString &writer, const QString &target)
{
    if (writer == u"settings") {
        writeSettingsDb(target, {{100, QStringLiteral("old")}});
    } else if (writer == u"enciphered") {
        SqliteDatabase db = openEnciphered(target, OldKey, SqliteDatabase::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t(v TEXT); INSERT INTO t VALUES('kept')"));
    } else {
        writeFile(target, "old bytes");
        writeFile(sourceOf(target), "new bytes");
    }
}

// What the target holds now: "old", "new", or what went wrong.
QString state(const QString &writer, const QString &target)
{
    try {
        if (writer == u"settings") {
            const QMap<int, QString> rows = readSettingsDb(target);
            // Old means exactly the one seeded row, id 100 holding "old".
            if (rows.value(100) == u"old" && rows.size() == 1)
                return QStringLiteral("old");
            // New means one row per id from FirstSettingId to LastSettingId, a count of Last -
            // First + 1; any other count is a half-written file.
            return rows.size() == LastSettingId - FirstSettingId + 1 ? QStringLiteral("new") : QStringLiteral("mixed");
        }
        if (writer == u"enciphered") {
            // Tries the old key, then the new; a wrong key throws, the catch moves on to the next,
            // and a file neither key reads back is unreadable.
            for (const auto &[key, name] : {std::pair{OldKey, "old"}, std::pair{NewKey, "new"}}) {
                try {
                    SqliteDatabase db = openEnciphered(target, key, SqliteDatabase::ReadOnly);
                    if (db.scalar(QStringLiteral("SELECT v FROM t")).toString() == u"kept")
                        return QString::fromLatin1(name);
                } catch (const SqliteError &) {
                }
            }
            return QStringLiteral("unreadable");
        }
        const QByteArray bytes = readFile(target);
        // Any other content is returned as is, so a failed expectation prints the bytes actually
        // found.
        return bytes == "old bytes" ? QStringLiteral("old") : bytes == "new bytes" ? QStringLiteral("new") : QString::fromLatin1(bytes);
    } catch (const SqliteError &e) {
        // The error text takes the place of a state, so the failing expectation shows it.
        return e.message();
    }
}

// Leftovers of an interrupted replace are hidden files in the target's folder whose names start
// with a dot and contain "~save-".
QStringList leftBeside(const QString &target)
{
    return QDir(QFileInfo(target).absolutePath())
        .entryList({QStringLiteral(".*~save-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(FileReplacement, AWriterKilledAtAnyStageLeavesAWholeFile)
{
    // Every writer is killed at every stage, each time in a fresh folder from the old state.
    for (const char *writer : {"bytes", "settings", "enciphered", "copy"}) {
        for (const char *stage : KillStages) {
            SCOPED_TRACE(std::string(writer) + " killed when " + stage);
            ScratchDir dir;
            const QString target = dir.file(QStringLiteral("target"));
            prepare(QString::fromLatin1(writer), target);
            const auto child = runKilledWriter(ChildVariable, QString::fromLatin1(writer), target, stage);
            ASSERT_TRUE(child.killed) << "the writer never reached the stage: " << child.output.toStdString();
            // Only a kill after the rename finds the new content in place; at every earlier stage
            // the old file must still be whole.
            const bool renamed = qstrcmp(stage, "renamed") == 0;
            EXPECT_EQ(state(QString::fromLatin1(writer), target), renamed ? u"new" : u"old");
            // Each stage before the rename leaves a save file beside the target; after the rename
            // none is left.
            EXPECT_EQ(leftBeside(target).isEmpty(), renamed);

            // the next write takes the new file the killed one left
            if (!renamed) {
                // The rerun must both write the new content and clear the leftover, which the
                // checks below confirm.
                ASSERT_EQ(write(QString::fromLatin1(writer), target), 0);
            }
            EXPECT_EQ(state(QString::fromLatin1(writer), target), u"new");
            EXPECT_EQ(leftBeside(target), QStringList());
        }
    }
}

TEST(FileReplacement, KeepsWhatTheTargetIsAndRefusesWhatItMayNotWrite)
{
    ScratchDir dir;
    // a symbolic link stays, the file it names gets the content, with its
    // permissions
    const QString real = dir.file(QStringLiteral("real")), link = dir.file(QStringLiteral("link"));
    writeFile(real, "old");
    // An unusual mode of 0640 is used so that finding it again afterwards shows the permissions
    // were carried to the new content.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));
    QString why;
    ASSERT_TRUE(ReplaceFileContents(link, "new", &why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // a file the user may not write, or a folder in its place, stays
    const QString locked = dir.file(QStringLiteral("locked"));
    writeFile(locked, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    // Root ignores the write bit, so the read-only refusal cannot be seen when the effective user
    // id is 0.
    if (::geteuid() != 0) {
        EXPECT_FALSE(ReplaceFileContents(locked, "new", &why));
        EXPECT_TRUE(why.contains(u"read-only")) << why.toStdString();
        EXPECT_EQ(readFile(locked), "old");
    }
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder/inside"))));
    // A folder with content in place of the file is refused, and the message names that path.
    EXPECT_FALSE(ReplaceFileContents(dir.file(QStringLiteral("folder")), "new", &why));
    EXPECT_TRUE(why.contains(dir.file(QStringLiteral("folder")))) << why.toStdString();
    // A target whose parent folder does not exist also fails.
    EXPECT_FALSE(ReplaceFileContents(dir.file(QStringLiteral("missing/file")), "new", &why));
    // A refused replace leaves no save file beside the target.
    EXPECT_EQ(leftBeside(dir.file(QStringLiteral("folder"))), QStringList());
}

// Every file replacement notes its new file in a list in the user data
// folder until it is renamed or removed, so the start-up sweep finds what a
// killed writer left anywhere (a Save Out to the desktop, a PDF export),
// not only beside the documents the recovery list names.
#include "LifecycleTestSupport.h"

#include "common/KillPoints.h"
#include "docframe/lifecycle/InterruptedSaves.h"
#include "services/AppFolders.h"
#include "services/FileReplacement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const char Child[] = "MIREVO_UNFINISHED_WRITE_CHILD";

// The child's writer: the user data folder it notes in, and the target.
int writeNoted(const QString &userFolder, const QString &target)
{
    UserDataFolder = userFolder;
    return ReplaceFileContents(target, QByteArray(1 << 20, 'p')) ? 0 : 1;
}

const bool childHook = killPointChild(Child, writeNoted);

QStringList noted()
{
    QFile f(UnfinishedWritesFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList hiddenIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*~save-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(UnfinishedWrites, AKilledWritersFileAnywhereIsSweptAtStart)
{
    Folders folders;
    ScratchDir user, desktop;
    const QString oldUser = UserDataFolder;
    UserDataFolder = user.path() + u'/';
    const QString target = desktop.file(QStringLiteral("newsletter.pdf"));

    for (const char *stage : {"created", "written", "synced"}) {
        SCOPED_TRACE(stage);
        const KilledWriter child = runKilledWriter(Child, UserDataFolder, target, stage);
        ASSERT_TRUE(child.killed) << child.output.toStdString();
        const QStringList left = hiddenIn(desktop.path());
        ASSERT_EQ(left.size(), 1);
        const QString leftover = desktop.file(left.first());
        EXPECT_EQ(noted(), QStringList{leftover});
        EXPECT_EQ(StaleNotedReplacements(), QStringList{leftover});

        // A writer at work keeps its new file and its note.
        FileReplacement live(desktop.file(QStringLiteral("open.txt")));
        ASSERT_TRUE(live.create());
        EXPECT_TRUE(noted().contains(live.path()));

        RecoverInterruptedSaves(RecoveredDocsFolder);
        EXPECT_EQ(hiddenIn(desktop.path()), QStringList{QFileInfo(live.path()).fileName()});
        EXPECT_EQ(noted(), QStringList{live.path()});
        EXPECT_FALSE(QFileInfo::exists(target));

        ASSERT_TRUE(live.write("done") && live.commit());
        EXPECT_EQ(noted(), QStringList());
        EXPECT_TRUE(hiddenIn(desktop.path()).isEmpty());
    }

    // A note of a file that is gone is dropped.
    FileReplacement gone(desktop.file(QStringLiteral("gone.txt")));
    ASSERT_TRUE(gone.create());
    ASSERT_TRUE(QFile::remove(gone.path()));
    EXPECT_TRUE(StaleNotedReplacements().isEmpty());
    EXPECT_EQ(noted(), QStringList());
    gone.discard();
    UserDataFolder = oldUser;
}

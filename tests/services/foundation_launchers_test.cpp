#include "FoundationFixture.h"

#include "services/Launchers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace mirevo;
using namespace mirevo::test;

TEST(Launchers, ArgumentsReachTheProgramWholeWithoutShellEffects)
{
    ScratchDir dir;
    const QString odd = QStringLiteral("a b \"quoted\" 'single' $(touch pwned) `touch pwned2` ; touch pwned3 & |");
    const QString target = dir.file(odd);
    RunStatus status{};
    // touch creates exactly the one file named by its argument.
    EXPECT_EQ(RunAndWait(QStringLiteral("/usr/bin/touch"), {target}, {}, &status), 0);
    EXPECT_EQ(status, RunStatus::Finished);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{odd});
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    // The same through a program started without waiting.
    const QString second = dir.file(QStringLiteral("second $(touch pwned4) \"x\""));
    ASSERT_EQ(RunHidden(QStringLiteral("/usr/bin/touch"), {second}), 0);
    for (int i = 0; i < 200 && !QFileInfo::exists(second); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(Launchers, ReportsExitCodesAndPrograms)
{
    struct Case {
        QString program;
        QStringList args;
        int result;
        RunStatus status;
    } cases[] = {
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 3, RunStatus::Finished},
        {QStringLiteral("/bin/true"), {}, 0, RunStatus::Finished},
        {QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, -1, RunStatus::NotStarted},
        {QStringLiteral("/nonexistent/program"), {}, -1, RunStatus::NotStarted},
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, -1, RunStatus::Crashed},
    };
    for (const auto &c : cases) {
        RunStatus status{};
        EXPECT_EQ(RunAndWait(c.program, c.args, {}, &status), c.result) << c.program.toStdString();
        EXPECT_EQ(status, c.status) << c.program.toStdString();
    }
    EXPECT_EQ(RunHidden(QStringLiteral("true"), {}), -1);
}

TEST(Launchers, ProgramOutlivingTheTimeLimitIsStoppedWithItsChildren)
{
    ScratchDir dir;
    const QString late = dir.file(QStringLiteral("late"));
    RunOptions options;
    options.timeLimitMs = 300;
    RunStatus status{};
    const QString pidFile = dir.file(QStringLiteral("pid"));
    // The shell's child would write the file after the limit; it says who it is.
    const int rc = RunAndWait(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("(sleep 5; touch \"$0\") & echo $! > \"$1\"; wait"),
                               late, pidFile},
                              options, &status);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(status, RunStatus::TimedOut);
    bool ok = false;
    const int child = readFile(pidFile).trimmed().toInt(&ok);
    ASSERT_TRUE(ok && child > 0);
    // gone (or only waiting to be reaped), so it writes nothing
    auto running = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < line.size() ? line[close + 2] : 'X';
        return state != 'Z' && state != 'X';
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(late));
}

TEST(Launchers, CancelStopsTheProgramAndTheWindowKeepsPainting)
{
    std::atomic_bool cancel{false};
    int ticks = 0;
    QTimer painter; // stands in for repaints: events keep flowing while waiting
    QObject::connect(&painter, &QTimer::timeout, [&] {
        if (++ticks == 5)
            cancel = true;
    });
    painter.start(20);
    RunOptions options;
    options.cancel = &cancel;
    RunStatus status{};
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, options, &status), -1);
    EXPECT_EQ(status, RunStatus::Cancelled);
    EXPECT_GE(ticks, 5);
}

TEST(Launchers, FindsProgramsByAbsolutePath)
{
    EXPECT_EQ(FindOutsideProgram(QStringLiteral("sh"), {QStringLiteral("/bin")}), QStringLiteral("/bin/sh"));
    EXPECT_TRUE(QFileInfo(FindOutsideProgram(QStringLiteral("touch"))).isAbsolute());
    EXPECT_TRUE(FindOutsideProgram(QStringLiteral("no-such-program-here")).isEmpty());
}

TEST(Launchers, ProgramGetsTheEnvironmentAskedForOnTopOfOurs)
{
    qputenv("MIREVO_LAUNCHER_KEPT", "kept");
    RunOptions options;
    options.environment << QStringLiteral("MIREVO_LAUNCHER_SET=a=b");
    RunStatus status{};
    const int rc = RunAndWait(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"),
                               QStringLiteral("test \"$MIREVO_LAUNCHER_SET\" = a=b && test \"$MIREVO_LAUNCHER_KEPT\" = kept")},
                              options, &status);
    qunsetenv("MIREVO_LAUNCHER_KEPT");
    EXPECT_EQ(status, RunStatus::Finished);
    EXPECT_EQ(rc, 0);
}

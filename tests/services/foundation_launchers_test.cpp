/*
 * Tests the outside-program launchers. RunAndWait runs a program given by absolute path and waits
 * while the event loop keeps running, returning its exit code and a RunStatus; RunHidden starts
 * one without waiting; FindOutsideProgram resolves a name to an absolute path. OutsideProgramRun
 * runs a program asynchronously, feeding its input, keeping capped output and emitting finished
 * once, from the event loop. A time limit, a cancel and deletion must stop the program together
 * with its children, which stillRunning checks through /proc.
 */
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

namespace {

// Neither gone nor only waiting to be reaped.
bool stillRunning(int pid)
{
    // A missing stat file means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name in parentheses, so searching from the last ')'
    // copes with names that contain brackets or spaces.
    const qsizetype close = line.lastIndexOf(')');
    // A line too short to hold a state counts as X, so it reads as gone.
    const char state = close >= 0 && close + 2 < line.size() ? line[close + 2] : 'X';
    // Z is a process waiting to be reaped and X a dead one; either counts as no longer running.
    return state != 'Z' && state != 'X';
}

} // namespace

TEST(Launchers, ArgumentsReachTheProgramWholeWithoutShellEffects)
{
    ScratchDir dir;
    // Quotes, command substitutions, separators and ampersands in the name must reach touch as one
    // literal argument.
    const QString odd = QStringLiteral("a b \"quoted\" 'single' $(touch pwned) `touch pwned2` ; touch pwned3 & |");
    const QString target = dir.file(odd);
    RunStatus status{};
    // touch creates exactly the one file named by its argument.
    EXPECT_EQ(RunAndWait(QStringLiteral("/usr/bin/touch"), {target}, {}, &status), 0);
    EXPECT_EQ(status, RunStatus::Finished);
    EXPECT_TRUE(QFileInfo::exists(target));
    // Exactly one file, named by the whole string, shows that no part of it was run by a shell.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{odd});
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    // The same through a program started without waiting.
    const QString second = dir.file(QStringLiteral("second $(touch pwned4) \"x\""));
    // RunHidden returns 0 once the program has started; the loop then polls for up to about two
    // seconds until touch has made the file.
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
    // RunHidden also refuses a bare name.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stillRunning(child); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(late));
}

TEST(Launchers, CancelStopsTheProgramAndTheWindowKeepsPainting)
{
    // The flag is set from a timer on the same thread, so RunAndWait only sees it if it keeps
    // handling events while it waits.
    std::atomic_bool cancel{false};
    int ticks = 0;
    QTimer painter; // stands in for repaints: events keep flowing while waiting
    QObject::connect(&painter, &QTimer::timeout, [&] {
        // The fifth tick, about 100 ms in, asks for the cancel.
        if (++ticks == 5)
            cancel = true;
    });
    painter.start(20);
    RunOptions options;
    options.cancel = &cancel;
    RunStatus status{};
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, options, &status), -1);
    EXPECT_EQ(status, RunStatus::Cancelled);
    // At least five ticks show that timer events were delivered during the wait.
    EXPECT_GE(ticks, 5);
}

TEST(Launchers, FindsProgramsByAbsolutePath)
{
    // With a folder list the name is looked up there; without one the default search still returns
    // an absolute path, and an unknown name gives an empty string.
    EXPECT_EQ(FindOutsideProgram(QStringLiteral("sh"), {QStringLiteral("/bin")}), QStringLiteral("/bin/sh"));
    EXPECT_TRUE(QFileInfo(FindOutsideProgram(QStringLiteral("touch"))).isAbsolute());
    EXPECT_TRUE(FindOutsideProgram(QStringLiteral("no-such-program-here")).isEmpty());
}

TEST(Launchers, ProgramGetsTheEnvironmentAskedForOnTopOfOurs)
{
    // A variable in our own environment must be inherited.
    qputenv("MIREVO_LAUNCHER_KEPT", "kept");
    RunOptions options;
    // The entry splits at its first equals sign, so the value keeps the second one.
    options.environment << QStringLiteral("MIREVO_LAUNCHER_SET=a=b");
    RunStatus status{};
    const int rc = RunAndWait(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"),
                               QStringLiteral("test \"$MIREVO_LAUNCHER_SET\" = a=b && test \"$MIREVO_LAUNCHER_KEPT\" = kept")},
                              options, &status);
    // Removed after the run so later tests do not see it.
    qunsetenv("MIREVO_LAUNCHER_KEPT");
    EXPECT_EQ(status, RunStatus::Finished);
    EXPECT_EQ(rc, 0);
}

namespace {

// Runs to the end from the event loop; the finished signal's values.
struct Finished {
    // Starting at -2 tells an untouched code apart from the launcher's -1.
    int code = -2;
    RunStatus status = RunStatus::NotStarted;
    // Counts signals, so a second finished would show.
    int count = 0;
};

Finished runToEnd(OutsideProgramRun &run, const std::function<void()> &whileRunning = {})
{
    Finished f;
    QObject::connect(&run, &OutsideProgramRun::finished, [&f](int code, RunStatus status) {
        f.code = code;
        f.status = status;
        ++f.count;
    });
    run.start();
    // The signal never comes from inside start().
    EXPECT_EQ(f.count, 0);
    if (whileRunning)
        whileRunning();
    // Waits up to 20 seconds for the signal, then a short further wait shows that no second one
    // follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.count > 0; }, 20000));
    QTest::qWait(20); // no second signal
    EXPECT_EQ(f.count, 1);
    return f;
}

} // namespace

TEST(OutsideProgramRun, EndsFromTheEventLoopWithItsOutputAndStatus)
{
    struct Case {
        const char *what;
        QString program;
        QStringList args;
        QByteArray input;
        qint64 outputLimit;
        int code;
        RunStatus status;
        QByteArray out, err;
    } cases[] = {
        {"output and error kept apart", QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("printf 'out \\316\\264'; printf 'err' >&2; exit 4")}, {}, 1024, 4,
         RunStatus::Finished, "out \xce\xb4", "err"},
        {"input reaches the program, then its end", QStringLiteral("/bin/cat"), {}, "line one\nline two", 1024, 0,
         RunStatus::Finished, "line one\nline two", ""},
        {"no input: it reads nothing", QStringLiteral("/bin/cat"), {}, {}, 1024, 0, RunStatus::Finished, "", ""},
        {"too much output stops it", QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("while :; do echo 0123456789; done")}, {}, 4096, -1,
         RunStatus::OutputTooLarge, {}, ""},
        {"a crash", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, {}, 1024, -1,
         RunStatus::Crashed, "", ""},
        {"a name is no program", QStringLiteral("sh"), {}, {}, 1024, -1, RunStatus::NotStarted, "", ""},
        {"a missing program", QStringLiteral("/nonexistent/program"), {}, {}, 1024, -1, RunStatus::NotStarted, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OutsideProgramRun run;
        run.setProgram(c.program, c.args);
        run.setOutputLimit(c.outputLimit);
        // A null input means setInput is never called; the program's input still ends, so cat
        // finishes with no output.
        if (!c.input.isNull())
            run.setInput(c.input);
        const Finished f = runToEnd(run);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(f.code, c.code);
        if (c.status == RunStatus::OutputTooLarge)
            EXPECT_EQ(run.standardOutput().size(), c.outputLimit);
        else
            EXPECT_EQ(run.standardOutput(), c.out);
        EXPECT_EQ(run.standardError(), c.err);
        // The failure text is empty only for a normal finish with code 0.
        EXPECT_EQ(run.failureText().isEmpty(), c.status == RunStatus::Finished && c.code == 0);
    }
}

TEST(OutsideProgramRun, TheEventLoopRunsFreelyWhileItWaits)
{
    OutsideProgramRun run;
    run.setProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")});
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // During the half-second sleep a 10 ms ticker must fire at least ten times, which it can only
    // do if the wait leaves the event loop free.
    ticker.start(10);
    const Finished f = runToEnd(run);
    EXPECT_EQ(f.status, RunStatus::Finished);
    EXPECT_GE(ticks, 10);
    // Once finished has been emitted the run no longer counts as running.
    EXPECT_FALSE(run.isRunning());
}

TEST(OutsideProgramRun, TimeLimitCancelAndDeletionStopTheProgramWithItsChildren)
{
    enum Stop { Limit, Cancel, Delete };
    for (Stop how : {Limit, Cancel, Delete}) {
        SCOPED_TRACE(int(how));
        ScratchDir dir;
        const QString late = dir.file(QStringLiteral("late"));
        const QString pidFile = dir.file(QStringLiteral("pid"));
        // Allocated on the heap so the Delete case can destroy it while the program still runs.
        auto *run = new OutsideProgramRun;
        run->setProgram(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("(sleep 5; touch \"$0\") & echo $! > \"$1\"; wait"), late,
                         pidFile});
        // Only the Limit case sets a limit; the others pass 0 and stop the program by cancel or
        // deletion.
        run->setTimeLimit(how == Limit ? 300 : 0);
        bool ended = false;
        RunStatus status{};
        QObject::connect(run, &OutsideProgramRun::finished, [&](int, RunStatus s) {
            ended = true;
            status = s;
        });
        ASSERT_TRUE(run->start());
        // The shell has started its child and said who it is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(pidFile).trimmed().toInt() > 0; }, 10000));
        if (how == Cancel)
            run->cancel();
        if (how == Delete) {
            // Deleting the running object must stop the shell and its child; no finished signal is
            // waited for in this case.
            delete run;
            run = nullptr;
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
            EXPECT_EQ(status, how == Limit ? RunStatus::TimedOut : RunStatus::Cancelled);
            // Both a time-out and a cancel leave the exit code at -1.
            EXPECT_EQ(run->exitCode(), -1);
        }
        const int child = readFile(pidFile).trimmed().toInt();
        ASSERT_GT(child, 0);
        // The child must be gone too, so the late file never appears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stillRunning(child); }, 10000));
        EXPECT_FALSE(QFileInfo::exists(late));
        // In the Delete case run is already null, so this delete does nothing.
        delete run;
    }
}

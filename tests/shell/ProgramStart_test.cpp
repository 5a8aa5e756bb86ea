/*
 * Tests the program's command line and start-up, partly in-process and partly by running the built
 * programs as child processes. runProgram is the shared path for those runs: it builds a child
 * environment with the offscreen platform, starts the binary from the test executable's folder,
 * and waits. A child that hangs is ended, first gently and then by force, and its exit code and
 * output are still returned. The damaged-settings and read-only-folder tests instead drive the
 * loader in-process through StartupHooks and TQWHost, then read the messages the host collected.
 * The last test filters font-probe warnings out of Qt's message stream.
 */
#include "services/FoundationFixture.h"
#include "shell/ModalDriver.h"

#include "services/AppFolders.h"
#include "shell/InstallSettingsHooks.h"
#include "shell/ProgramStart.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <unistd.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Bullet = QString(QChar(0x25CF)) + u' ';

// finished stays false both when the child could not be started and when it had to be ended after
// the wait; exitCode stays -1 only when it never started.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

// Runs a real program of the build in the fixture's folders. A program
// that is still running after waitMs is ended and reported as not finished.
ProgramRun runProgram(const QString &program, const FoundationFolders &f, const QStringList &args, int waitMs = 20000,
                      const std::function<void(QProcessEnvironment &)> &adjust = {})
{
    // offscreen lets the child make its windows without a display; tests that want no display at
    // all remove this again through adjust.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The folder variables are set from the test process's own values, so the child uses the same
    // home, data and share folders as the test.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "MIREVO_SHARE_DIR"})
        env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    // adjust runs last, so it can override or remove anything set above.
    if (adjust)
        adjust(env);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(f.home);
    p.start(QCoreApplication::applicationDirPath() + u'/' + program, args);
    ProgramRun r;
    // A program that fails to start comes back as not finished with exit code -1 and empty output.
    if (!p.waitForStarted())
        return r;
    r.finished = p.waitForFinished(waitMs);
    // A hung child gets SIGTERM and 5 s to exit, then SIGKILL. Its exit code and output are still
    // read, so a caller must check finished before trusting exitCode.
    if (!r.finished) {
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
        }
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

ProgramRun runMirevo(const FoundationFolders &f, const QStringList &args, int waitMs = 20000,
                     const std::function<void(QProcessEnvironment &)> &adjust = {})
{
    return runProgram(QStringLiteral("mirevo"), f, args, waitMs, adjust);
}

// Lists only the damaged copies in the user folder, sorted by name, e.g. qwdefault.set.damaged,
// qwdefault.set.damaged.2.
QStringList damagedCopies(const FoundationFolders &f)
{
    return QDir(f.user()).entryList({QStringLiteral("qwdefault.set.damaged*")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(ProgramCommandLine, OptionsAreAnsweredAndWhatIsNoOptionIsRefused)
{
    // An empty outStart or errStart means that stream must be empty, and a non-empty one is a
    // required prefix. files is compared only for cases that go on to run the program.
    struct Case {
        QStringList args;
        bool run;
        int exitCode;
        QString outStart, errStart;
        QStringList files;
    } cases[] = {
        {{}, true, 0, {}, {}, {}},
        {{QStringLiteral("--help")}, false, 0, QStringLiteral("Usage: mirevo [options] [file ...]\n"), {}, {}},
        {{QStringLiteral("-h")}, false, 0, QStringLiteral("Usage: mirevo"), {}, {}},
        {{QStringLiteral("--version")}, false, 0, QStringLiteral("Tarvol Mirevo 2011 (mirevo 4.1.11.29)\n"), {}, {}},
        {{QStringLiteral("-v"), QStringLiteral("a.QWDoc")}, false, 0, QStringLiteral("Tarvol Mirevo 2011"), {}, {}},
        {{QStringLiteral("-x")}, false, 2, {},
         QStringLiteral("mirevo: Unknown option 'x'.\nUsage: mirevo [options] [file ...]\n"), {}},
        {{QStringLiteral("a.QWDoc"), QStringLiteral("--open")}, false, 2, {}, QStringLiteral("mirevo: Unknown option 'open'."),
         {}},
        {{QStringLiteral(u"my \u078B\u07A8.QWDoc"), QStringLiteral("b.QWPlate")}, true, 0, {}, {},
         {QStringLiteral(u"my \u078B\u07A8.QWDoc"), QStringLiteral("b.QWPlate")}},
        {{QStringLiteral("--"), QStringLiteral("-odd name.QWDoc")}, true, 0, {}, {}, {QStringLiteral("-odd name.QWDoc")}},
    };
    for (const Case &c : cases) {
        // The parser takes a full argv, so the program name is put first as argv[0].
        const ProgramCommandLine r = ParseProgramCommandLine(QStringList{QStringLiteral("mirevo")} + c.args);
        const std::string name = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.run, c.run) << name;
        EXPECT_EQ(r.exitCode, c.exitCode) << name;
        EXPECT_TRUE(r.output.startsWith(c.outStart)) << name << ": " << r.output.toStdString();
        // startsWith with an empty prefix always passes, so this line is what enforces that no
        // output at all is given when none is expected.
        EXPECT_EQ(r.output.isEmpty(), c.outStart.isEmpty()) << name;
        EXPECT_TRUE(r.error.startsWith(c.errStart)) << name << ": " << r.error.toStdString();
        EXPECT_EQ(r.error.isEmpty(), c.errStart.isEmpty()) << name;
        if (c.run) {
            EXPECT_EQ(r.files, c.files) << name;
        }
    }
}

// The real program from a terminal, alone and with a running instance.
TEST(ProgramCommandLine, TheRealProgramAnswersOnTheTerminalEvenWhileAnotherRuns)
{
    // The log named by MIREVO_TEST_OPEN_LOG collects one line per file the window opened, as an
    // absolute path and a newline. It is the only sign the test has of which files reached a
    // window.
    FoundationFolders f;
    const QString log = f.scratch.file(QStringLiteral("opened.log"));
    writeFile(f.home + QStringLiteral("/Report.QWDoc"), "x");
    auto withLog = [&](QProcessEnvironment &env) { env.insert(QStringLiteral("MIREVO_TEST_OPEN_LOG"), log); };

    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "with a running instance" : "alone");
        QProcess first;
        // In the second round, a first instance opened on First.QWDoc stays up while the terminal
        // commands run. This checks that --help, -v and -x are answered locally and not handed to
        // it.
        if (running) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            withLog(env);
            first.setProcessEnvironment(env);
            first.setWorkingDirectory(f.home);
            first.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo"), {QStringLiteral("First.QWDoc")});
            ASSERT_TRUE(first.waitForStarted());
            // Once it has opened its own file it is listening.
            QDeadlineTimer deadline(30000);
            while (!QFileInfo::exists(log) && !deadline.hasExpired())
                QThread::msleep(50);
            ASSERT_TRUE(QFileInfo::exists(log));
        }
        // With a running instance the log must hold only First.QWDoc's line. Alone, no window
        // runs, and the log is compared with the marker readFile is expected to give for an absent
        // file.
        const QByteArray firstLine = running ? (f.home + QStringLiteral("/First.QWDoc\n")).toUtf8() : QByteArray("<missing>");
        const ProgramRun help = runMirevo(f, {QStringLiteral("--help")}, 20000, withLog);
        EXPECT_TRUE(help.finished);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: mirevo"))) << help.out.toStdString();
        const ProgramRun version = runMirevo(f, {QStringLiteral("-v")}, 20000, withLog);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, QStringLiteral("Tarvol Mirevo 2011 (mirevo 4.1.11.29)\n"));
        const ProgramRun wrong = runMirevo(f, {QStringLiteral("-x")}, 20000, withLog);
        EXPECT_TRUE(wrong.finished);
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_TRUE(wrong.err.contains(QStringLiteral("Usage: mirevo"))) << wrong.err.toStdString();
        // None of the three option runs may add a line to the log: an option treated as a file
        // name would appear here.
        EXPECT_EQ(readFile(log), firstLine) << "an option reached the window as a file";

        if (running) {
            // A file goes to the running program, which opens it.
            const ProgramRun file = runMirevo(f, {QStringLiteral("Report.QWDoc")}, 20000, withLog);
            EXPECT_TRUE(file.finished);
            EXPECT_EQ(file.exitCode, 0);
            QDeadlineTimer deadline(20000);
            while (readFile(log) == firstLine && !deadline.hasExpired())
                QThread::msleep(50);
            EXPECT_EQ(readFile(log), firstLine + (f.home + QStringLiteral("/Report.QWDoc\n")).toUtf8());
            // The first instance is ended at the end of each running round, so the next round or
            // test does not meet a leftover instance.
            first.terminate();
            first.waitForFinished(10000);
        }
    }
}

// The two small programs answer like the main one, without a window.
TEST(ProgramCommandLine, TheUpdateCheckerAndTheWelcomeCentreAnswerOnTheTerminal)
{
    FoundationFolders f;
    // The version strings are compared exactly, newline included; usage is checked only as a
    // prefix.
    const struct {
        QString program, version;
    } programs[] = {
        {QStringLiteral("tmwu"), QStringLiteral("Tarvol Mirevo 2011 Web Check (tmwu 4.1.11.29)\n")},
        {QStringLiteral("mirevowelcome"),
         QStringLiteral("Tarvol Mirevo 2011 Welcome Center (mirevowelcome 4.1.11.29)\n")},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.program.toStdString());
        const QString usage = QStringLiteral("Usage: %1 [options]").arg(p.program);
        const ProgramRun help = runProgram(p.program, f, {QStringLiteral("--help")});
        EXPECT_TRUE(help.finished) << "it started its window";
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(usage + u'\n')) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
        const ProgramRun version = runProgram(p.program, f, {QStringLiteral("-v")});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, p.version);
        const struct {
            QString arg, error;
        } wrong[] = {
            {QStringLiteral("-x"), QStringLiteral("Unknown option 'x'.")},
            {QStringLiteral("notes.txt"), QStringLiteral("Unexpected argument 'notes.txt'.")},
        };
        // Both an unknown option and a stray argument must fail with exit code 2. stderr must
        // begin with "program: message", a newline and the usage line, and nothing may go to
        // stdout.
        for (const auto &w : wrong) {
            const ProgramRun r = runProgram(p.program, f, {w.arg});
            EXPECT_TRUE(r.finished) << w.arg.toStdString();
            EXPECT_EQ(r.exitCode, 2) << w.arg.toStdString();
            EXPECT_TRUE(r.err.startsWith(p.program + QStringLiteral(": ") + w.error + u'\n' + usage)) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
}

TEST(ProgramStart, StartUpSituationsAreToldWithTheirCauseAndLoseNothing)
{
    // Without a display: one line, no abort.
    {
        FoundationFolders f;
        // With no platform plugin name and no X or Wayland display, the program must refuse to
        // start on its own, not crash.
        const ProgramRun r = runMirevo(f, {}, 20000, [](QProcessEnvironment &env) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QString::fromLatin1(name));
        });
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.trimmed().endsWith(QStringLiteral("start Mirevo from a desktop session."))) << r.err.toStdString();
        // The message is a single line: after trimming there is no newline.
        EXPECT_EQ(r.err.trimmed().count(u'\n'), 0) << r.err.toStdString();
    }
    // An empty shared data folder, for a new user and for one with settings.
    for (bool existingUser : {false, true}) {
        FoundationFolders f;
        const QString empty = f.scratch.path() + QStringLiteral("/empty-share");
        QDir().mkpath(empty);
        // The existing user's settings file holds one entry (116 = "mine"); the check after the
        // run proves that a failed start left it byte for byte as it was.
        if (existingUser)
            writeSettingsDb(f.user() + QStringLiteral("qwdefault.set"), {{116, QStringLiteral("mine")}});
        const QByteArray before = readFile(f.user() + QStringLiteral("qwdefault.set"));
        const ProgramRun r = runMirevo(f, {}, 20000, [&](QProcessEnvironment &env) {
            env.insert(QStringLiteral("MIREVO_SHARE_DIR"), empty);
        });
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        // Each missing file is named with what it is for, and the shared folder's path is given.
        for (const QString &expected : {QStringLiteral("Important data files are missing from the installation."),
                                        QStringLiteral("The shared data folder ") + empty,
                                        QStringLiteral("fonts/MirevoThaana-Regular.ttf (the Thaana font)"),
                                        QStringLiteral("qwd.configbak (the spare copy of the default settings)")})
            EXPECT_TRUE(r.err.contains(expected)) << r.err.toStdString();
        // Font-probe warnings must not leak into the message shown to the user.
        EXPECT_FALSE(r.err.contains(QStringLiteral("OpenType"))) << r.err.toStdString();
        EXPECT_EQ(readFile(f.user() + QStringLiteral("qwdefault.set")), before);
    }
    // A home the program can't write to names that folder, not the installation.
    {
        FoundationFolders f;
        const QString notAFolder = f.scratch.file(QStringLiteral("plain-file"));
        writeFile(notAFolder, "not a folder");
        const ProgramRun r = runMirevo(f, {}, 20000, [&](QProcessEnvironment &env) {
            // HOME lies under a plain file, so no folder can be made there. The error must name
            // that folder and not ask for a reinstall.
            env.insert(QStringLiteral("HOME"), notAFolder + QStringLiteral("/home"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), notAFolder + QStringLiteral("/home/.local/share"));
        });
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Mirevo can't write to the folder ") + notAFolder)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("reinstall"))) << r.err.toStdString();
        EXPECT_EQ(readFile(notAFolder), QByteArray("not a folder"));
    }
}

TEST(ProgramStart, DamagedSettingsAreToldOnceAndEveryDamagedCopyIsKept)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    // Three kinds of damage: text that is no database, an empty file, and the first 700 bytes of a
    // valid settings file.
    const QList<QByteArray> damage = {QByteArray("garbage, not a database"), QByteArray(),
                                      readFile(SettingsFile).left(700)};
    for (int i = 0; i < damage.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round writes fresh damage over the settings file, whatever the previous start left
        // there.
        writeFile(SettingsFile, damage[i]);
        StartupHooks hooks;
        InstallSettingsHooks(hooks);
        TQWHost host(hooks);
        host.RunLoader();
        EXPECT_TRUE(host.isLoaded());
        const QStringList told = host.hostMessages().filter(QStringLiteral("The settings file was damaged"));
        EXPECT_EQ(told.size(), 1);
        // Each start keeps its own copy, byte for byte.
        const QStringList copies = damagedCopies(f);
        // One new copy per start and none overwritten: after round i there are i + 1 copies.
        ASSERT_EQ(copies.size(), i + 1);
        // The first copy has no number and later ones count from 2, e.g. round i = 2 gives
        // qwdefault.set.damaged.3.
        const QString newest = i == 0 ? QStringLiteral("qwdefault.set.damaged")
                                      : QStringLiteral("qwdefault.set.damaged.%1").arg(i + 1);
        EXPECT_TRUE(copies.contains(newest));
        EXPECT_EQ(readFile(f.user() + newest), damage[i]);
        // The single message ends with the path of the copy just made, so the user can find it.
        EXPECT_TRUE(told.value(0).endsWith(f.user() + newest)) << told.value(0).toStdString();
    }
}

TEST(ProgramStart, AReadOnlyDataFolderStillStartsAndSaysChangesAreNotKept)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    const QString folder = f.user();
    // Root ignores permission bits, so as root the folder is made immutable with chattr +i;
    // otherwise its owner bits are cut to read and enter. When neither works, the test is skipped.
    const bool root = ::geteuid() == 0;
    const bool locked = root ? QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0
                             : QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!locked)
        GTEST_SKIP() << "the data folder could not be made read-only here";
    StartupHooks hooks;
    TQWHost host(hooks);
    host.RunLoader();
    // Write access is restored right after the loader runs and before any assertion, so a failing
    // check cannot leave a locked folder behind.
    if (root)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(host.isLoaded());
    EXPECT_FALSE(host.startupFailed());
    const QStringList told = host.hostMessages().filter(QStringLiteral("Mirevo can't write to the folder"));
    // The user is told exactly once that the folder can't be written and that changes will not be
    // kept, and the start still succeeds.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("will not be kept")));
}

TEST(ProgramStart, FontProbeNoiseIsDroppedAndOtherMessagesPass)
{
    // The handler is a captureless lambda so it converts to the QtMessageHandler function pointer.
    // It reaches seen only because seen is static, and clearing it keeps a repeated run of the
    // test from counting old messages.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { seen << text; });
    // The capturing handler goes in before the program's filter, so messages the filter lets
    // through are expected to land in seen.
    InstallProgramMessageFilter();
    ProgramApplicationCreated();
    qWarning("  OpenType support missing for \"Noto Sans Thaana\", script 10");
    qWarning("a real warning");
    // The earlier handler is put back before the check, so a failure does not leave Qt logging
    // into this test's list.
    qInstallMessageHandler(previous);
    EXPECT_EQ(seen, QStringList{QStringLiteral("a real warning")});
}

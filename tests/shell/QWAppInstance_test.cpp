/*
 * Tests how a second start of the program passes its arguments to the one already running. The
 * first test starts real mirevo processes, and the program writes one line per opened document to
 * the log named by MIREVO_TEST_OPEN_LOG. The helpers below read that log and poll it until enough
 * lines have arrived. The other tests drive the instance class in this process: one against a
 * client on a separate thread, one against a socket that a forked child opens under another user
 * id.
 */
#include "services/FoundationFixture.h"
#include "shell/QWAppInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <thread>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirevo::test;

namespace {

// Gives an empty list while the log does not exist yet, so callers can poll before the program has
// written anything.
QStringList logLines(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Rereads the whole log every 50 ms. It returns true once at least `count` lines are there, or
// false after `ms`. For example, a count of 3 needs the first document's line plus the two
// handed-over paths.
bool waitForLines(const QString &log, int count, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (logLines(log).size() >= count)
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

// Two real mirevo processes: the second hands its arguments to the first and
// ends; each argument arrives whole and absolute.
TEST(QWAppInstance, SecondStartHandsItsArgumentsToTheRunningProgram)
{
    FoundationFolders f;
    // The processes run in this folder, so relative arguments must come back joined to this path.
    const QString docs = f.scratch.path() + QStringLiteral("/docs");
    const QString log = f.scratch.file(QStringLiteral("opened.log"));
    writeFile(docs + QStringLiteral("/first.QWDoc"), "x");
    // Holds spaces, quotes, non-Latin letters and $(...). The argument must arrive as one whole
    // string, and the check on pwned below shows that nothing ran it as a command.
    const QString odd = QStringLiteral(u"my doc \u078B\u07A8\u0788\u07AC\u0780\u07A8 \"q\" $(touch pwned).QWDoc");
    writeFile(docs + u'/' + odd, "x");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MIREVO_TEST_OPEN_LOG"), log);
    // The program is expected to sit beside the test executable.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(docs);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {QStringLiteral("first.QWDoc")});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance opens its own argument once start-up is done.
    ASSERT_TRUE(waitForLines(log, 1)) << "first instance never finished start-up";
    EXPECT_EQ(logLines(log), QStringList{docs + QStringLiteral("/first.QWDoc")});

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(docs);
    // No file was written under sub, yet the log must still show this argument made absolute
    // against the working directory.
    second.start(program, {odd, QStringLiteral("sub/other.QWPlate")});
    // The second process has to end by itself with exit code 0 once it has handed over.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(waitForLines(log, 3));
    EXPECT_EQ(logLines(log), (QStringList{docs + QStringLiteral("/first.QWDoc"), docs + u'/' + odd,
                                          docs + QStringLiteral("/sub/other.QWPlate")}));
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/pwned")));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A crash leaves the socket behind; the next start still becomes the
    // running instance.
    first.kill();
    first.waitForFinished();
    QProcess third;
    third.setProcessEnvironment(env);
    third.setWorkingDirectory(docs);
    third.start(program, {QStringLiteral("after-crash.QWDoc")});
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_TRUE(waitForLines(log, 4));
    // value(3) gives an empty string when fewer lines exist, so a short log fails the comparison
    // instead of going out of range.
    EXPECT_EQ(logLines(log).value(3), docs + QStringLiteral("/after-crash.QWDoc"));
    EXPECT_EQ(third.state(), QProcess::Running);
    // Falls back to kill after 10 s so that no process outlives the test.
    third.terminate();
    if (!third.waitForFinished(10000)) {
        third.kill();
        third.waitForFinished();
    }
}

// A handed-over document may ask for its password: the receiver runs a
// modal prompt for longer than the hand-over's connection lives, and the
// program must survive the prompt closing afterwards.
TEST(QWAppInstance, AModalPromptOutlivesTheHandOver)
{
    FoundationFolders f;
    mirevo::QWAppInstance instance;
    // This object plays the running instance; the client on the thread below connects to it.
    ASSERT_TRUE(instance.listen());
    QStringList received;
    QObject::connect(&instance, &mirevo::QWAppInstance::cmdLineReceived, [&](const QStringList &lines) {
        received = lines;
        QDialog prompt;
        // The nested exec keeps the event loop running inside the slot while the hand-over's
        // connection ends.
        QTimer::singleShot(6500, &prompt, &QDialog::reject);
        prompt.exec();
    });
    // The second start, here on a thread of its own.
    std::atomic<bool> handedOver = false, done = false;
    std::thread second([&] {
        mirevo::QWAppInstance client;
        handedOver = client.handOver({QStringLiteral("/docs/Secret.QWDoc")});
        done = true;
    });
    QDeadlineTimer deadline(30000);
    // The client's handOver blocks its own thread, so this thread must pump events for the
    // server's signal to fire.
    while (received.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(received, QStringList{QStringLiteral("/docs/Secret.QWDoc")});
    // Delivers events still pending after the prompt closed, while instance is still alive.
    QCoreApplication::processEvents();
}

// Where the socket folder is shared, another user may listen under our
// socket's name first: a second start gives it nothing.
TEST(QWAppInstance, NoArgumentsForAnotherUsersSocket)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can listen as another user";
    ScratchDir dir;
    // The child switches user and must be able to create its socket here.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // The socket goes where both users can reach it.
    struct RuntimeDir {
        const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        explicit RuntimeDir(const QString &path) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path)); }
        ~RuntimeDir() { had ? qputenv("XDG_RUNTIME_DIR", old) : qunsetenv("XDG_RUNTIME_DIR"); }
    } runtimeDir(dir.path());
    const QByteArray name = QFile::encodeName(mirevo::QWAppInstance::serverName());
    // The address is zero-initialised, so staying below sun_path's size keeps the copied name
    // zero-terminated.
    ASSERT_LT(size_t(name.size()), sizeof(sockaddr_un::sun_path));

    // The child writes to this pipe only once it is listening, so the handOver below cannot run
    // before the socket exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Exit codes 2 to 5 each mark a failed step. 10 means data arrived, and 0 means accept failed
    // or nothing was read.
    if (child == 0) {
        // Exit 10 when the arguments reached it.
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s, 1) != 0)
            ::_exit(3);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(4);
        const int c = ::accept(s, nullptr, nullptr);
        char buffer[4096];
        const ssize_t n = c < 0 ? -1 : ::read(c, buffer, sizeof buffer);
        if (n > 0 && ::write(c, "1", 1) != 1)
            ::_exit(5);
        ::_exit(n > 0 ? 10 : 0);
    }
    ::close(ready[1]);
    char r = 0;
    // Both copies of the write end get closed, so a child that quit early makes this read return 0
    // and the test is skipped.
    const bool listening = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    if (!listening) {
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "the other user's socket could not be made";
    }

    mirevo::QWAppInstance instance;
    EXPECT_FALSE(instance.handOver({QStringLiteral("/tmp/secret plans.QWDoc")}));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // An exit of 0 means the child read no bytes from the connection.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's program got the arguments";
}

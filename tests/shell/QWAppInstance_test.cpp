#include "services/FoundationFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

using namespace mirevo::test;

namespace {

QStringList logLines(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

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
    const QString docs = f.scratch.path() + QStringLiteral("/docs");
    const QString log = f.scratch.file(QStringLiteral("opened.log"));
    writeFile(docs + QStringLiteral("/first.QWDoc"), "x");
    const QString odd = QStringLiteral(u"my doc \u078B\u07A8\u0788\u07AC\u0780\u07A8 \"q\" $(touch pwned).QWDoc");
    writeFile(docs + u'/' + odd, "x");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MIREVO_TEST_OPEN_LOG"), log);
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
    second.start(program, {odd, QStringLiteral("sub/other.QWPlate")});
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
    EXPECT_EQ(logLines(log).value(3), docs + QStringLiteral("/after-crash.QWDoc"));
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    if (!third.waitForFinished(10000)) {
        third.kill();
        third.waitForFinished();
    }
}

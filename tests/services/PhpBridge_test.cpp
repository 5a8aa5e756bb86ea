// The PHP bridge: requests run the command-line interpreter as a child.
#include "common/TestSupport.h"
#include "services/AppFolders.h"
#include "services/Launchers.h"
#include "services/PhpBridge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace mirevo;

namespace {

// Each test gets a new bridge and its own message list; the interpreter path is set through a
// static call, so it is one setting shared by every bridge.
class PhpBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PhpBridge::SetInterpreter(FindOutsideProgram(QStringLiteral("php8.2")));
        // When php8.2 is not found, this assertion ends the test before any request runs.
        ASSERT_FALSE(PhpBridge::Interpreter().isEmpty()) << "php8.2-cli is not installed";
        // Messages the bridge would show the user are collected here, so tests can check that
        // there were none, or exactly one.
        bridge.setMessageSink([this](const QString &m) { messages << m; });
    }
    // NoInterpreterIsSaidOnceAndEveryCallAnswersEmpty clears the class-wide interpreter; restoring
    // it here keeps that from carrying into later tests.
    void TearDown() override { PhpBridge::SetInterpreter(FindOutsideProgram(QStringLiteral("php8.2"))); }

    // Runs code in a new request with the variables and waits for its end.
    int run(const QString &code, const QList<QPair<QString, QString>> &vars = {})
    {
        const int id = bridge.InitRequest();
        for (const auto &v : vars)
            bridge.RegisterVariable(id, v.first, v.second);
        QSignalSpy done(&bridge, &PhpBridge::requestFinished);
        // A return of 1 means the request was started; the result comes later through the
        // requestFinished signal.
        EXPECT_EQ(bridge.ExecuteCode(id, code), 1);
        // No signal has reached the spy yet, which shows the script runs in the background rather
        // than inside ExecuteCode.
        EXPECT_EQ(done.count(), 0) << "ExecuteCode returns before the request ends";
        // wait runs the event loop for up to 20 s, and the request's end is delivered during that
        // loop.
        EXPECT_TRUE(done.wait(20000));
        return id;
    }

    PhpBridge bridge;
    QStringList messages;
};

TEST_F(PhpBridgeTest, VariablesArriveAsTypedAndOutputIsReadAsBytes)
{
    const int id = run(QStringLiteral("<?php echo $title . '|' . strlen($title);"),
                       {{QStringLiteral("title"), QStringLiteral("ދިވެހި")}});
    ASSERT_EQ(bridge.status(id), PhpBridge::Status::Finished);
    // A null buffer asks only for the length in bytes. Six Thaana letters at two UTF-8 bytes each
    // give 12, and "|12" adds 3, for 15; PHP's strlen also counts bytes, so the script prints 12,
    // not 6.
    ASSERT_EQ(bridge.GetResultText(id, nullptr, 0), 15);
    QByteArray buffer(15, '\0');
    EXPECT_EQ(bridge.GetResultText(id, buffer.data(), buffer.size()), 15);
    EXPECT_EQ(QString::fromUtf8(buffer), QStringLiteral("ދިވެހި|12"));

    // A short buffer gets only what fits, and nothing past it.
    char small[6];
    std::memset(small, '#', sizeof small);
    // The return is still the full 15 while only 4 bytes are copied: exactly the first two
    // letters, with the last two '#' left untouched and no terminator written.
    EXPECT_EQ(bridge.GetResultText(id, small, 4), 15);
    EXPECT_EQ(QByteArray(small, 6), QByteArray("ދި") + "##");
    bridge.DoneRequest(id);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PhpBridgeTest, ValuesNeverBecomeCode)
{
    // Quotes, PHP tags, variable and brace syntax, a backslash with a newline, percent signs and a
    // null QString must each come back exactly as given.
    const QStringList values = {
        QStringLiteral("it's \"quoted\"; echo 'pwned';"),
        QStringLiteral("<?php system('id'); ?>"),
        QStringLiteral("$other {${'x'}} \\ \n line two"),
        QStringLiteral("C++ 100% a+b=c"),
        QString(),
    };
    for (const QString &value : values) {
        const int id = run(QStringLiteral("<?php echo $v;"), {{QStringLiteral("v"), value}});
        EXPECT_EQ(bridge.status(id), PhpBridge::Status::Finished) << value.toStdString();
        // The null QString compares equal to the empty text the script prints.
        EXPECT_EQ(bridge.resultText(id), value);
        bridge.DoneRequest(id);
    }
}

TEST_F(PhpBridgeTest, EmptyOutputIsNeverCopied)
{
    const int id = run(QStringLiteral("<?php $x = 1;"));
    EXPECT_EQ(bridge.status(id), PhpBridge::Status::Finished);
    char buffer[4] = {'#', '#', '#', '#'};
    // With no output, the length is 0, and a zero-sized buffer is left as it was.
    EXPECT_EQ(bridge.GetResultText(id, nullptr, 0), 0);
    EXPECT_EQ(bridge.GetResultText(id, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    bridge.DoneRequest(id);
}

TEST_F(PhpBridgeTest, FailingScriptsReportAnErrorAndLeaveTheBridgeUsable)
{
    // Every script prints "partial" before it fails, so the check below shows that the partial
    // output is thrown away.
    const struct {
        const char *code;
        const char *errorHas;
    } cases[] = {
        {"<?php echo 'partial'; this is not php", "syntax error"},
        {"<?php echo 'partial'; throw new Exception('boom');", "boom"},
        {"<?php echo 'partial'; undefined_function();", "undefined_function"},
        {"<?php echo 'partial'; exit(3);", "exit code 3"},
    };
    for (const auto &c : cases) {
        const int id = run(QString::fromUtf8(c.code));
        EXPECT_EQ(bridge.status(id), PhpBridge::Status::Failed) << c.code;
        EXPECT_TRUE(bridge.errorText(id).contains(QLatin1String(c.errorHas))) << bridge.errorText(id).toStdString();
        EXPECT_EQ(bridge.GetResultText(id, nullptr, 0), 0) << "a failed request has no result";
        bridge.DoneRequest(id);
    }
    // After four failed requests in a row, a new one still runs and returns its output.
    const int id = run(QStringLiteral("<?php echo 'still here';"));
    EXPECT_EQ(bridge.resultText(id), QStringLiteral("still here"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PhpBridgeTest, HungScriptIsKilledAtTheLimitWhileTheEventLoopRuns)
{
    // The limit is in milliseconds; the 50 ms ticker counts how often the event loop ran while the
    // script hung.
    bridge.setTimeLimit(1500);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    const int id = run(QStringLiteral("<?php while (true) {}"));
    EXPECT_EQ(bridge.status(id), PhpBridge::Status::TimedOut);
    EXPECT_FALSE(bridge.errorText(id).isEmpty());
    // Allows 100 ms of slack below the 1500 ms limit for timer granularity.
    EXPECT_GE(clock.elapsed(), 1400);
    // About 30 ticks fit in the 1.5 s wait; at least 10 shows the loop was not blocked.
    EXPECT_GE(ticks, 10) << "the GUI thread kept running while the script hung";
    bridge.DoneRequest(id);
}

TEST_F(PhpBridgeTest, OutputPastTheCapStopsTheRequest)
{
    // Twenty 1 MiB writes, 20 MiB in all, go past the output cap, so the request ends as TooLarge
    // and keeps no result.
    const int id = run(QStringLiteral("<?php for ($i = 0; $i < 20; $i++) echo str_repeat('x', 1048576);"));
    EXPECT_EQ(bridge.status(id), PhpBridge::Status::TooLarge);
    EXPECT_EQ(bridge.GetResultText(id, nullptr, 0), 0);
    bridge.DoneRequest(id);
}

TEST_F(PhpBridgeTest, NoInterpreterIsSaidOnceAndEveryCallAnswersEmpty)
{
    // With an empty interpreter path, the bridge has nothing to start.
    PhpBridge::SetInterpreter(QString());
    const int id = bridge.InitRequest();
    // Id 0 stands for a request that could not be made; every later call with it returns 0 or does
    // nothing.
    EXPECT_EQ(id, 0);
    bridge.RegisterVariable(id, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(bridge.ExecuteCode(id, QStringLiteral("<?php echo 1;")), 0);
    EXPECT_EQ(bridge.GetResultText(id, nullptr, 0), 0);
    bridge.DoneRequest(id);
    // One message covers the whole sequence. Its first line names the missing library, and the
    // lines after it name the package to install.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].section(u'\n', 0, 0), QStringLiteral("php4app.dll library not found"));
    EXPECT_TRUE(messages[0].section(u'\n', 1).contains(QLatin1String("php8.2-cli")));
}

TEST_F(PhpBridgeTest, CallsAfterDoneRequestDoNothing)
{
    const int id = run(QStringLiteral("<?php echo 'x';"));
    bridge.DoneRequest(id);
    EXPECT_EQ(bridge.GetResultText(id, nullptr, 0), 0);
    QSignalSpy done(&bridge, &PhpBridge::requestFinished);
    // The id is gone after DoneRequest, so ExecuteCode refuses it and starts nothing.
    EXPECT_EQ(bridge.ExecuteCode(id, QStringLiteral("<?php echo 'y';")), 0);
    // Gives the event loop 50 ms to deliver any stray requestFinished signal.
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 0);
    bridge.DoneRequest(id); // twice is harmless
}

TEST_F(PhpBridgeTest, DoneRequestEndsARunningScript)
{
    const int id = bridge.InitRequest();
    QSignalSpy done(&bridge, &PhpBridge::requestFinished);
    ASSERT_EQ(bridge.ExecuteCode(id, QStringLiteral("<?php sleep(30);")), 1);
    QElapsedTimer clock;
    clock.start();
    // Ending a request whose script sleeps 30 s must stop it within 5 s, and it must not emit
    // requestFinished afterwards.
    bridge.DoneRequest(id);
    EXPECT_LT(clock.elapsed(), 5000);
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 0);
}

TEST_F(PhpBridgeTest, ScriptFilesRunOnlyFromOurFolders)
{
    test::ScratchDir elsewhere;
    const QString outside = elsewhere.file(QStringLiteral("x.php"));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?php echo 'ran';");
    f.close();

    const int refused = bridge.InitRequest();
    QSignalSpy done(&bridge, &PhpBridge::requestFinished);
    // A file outside the application's folders is refused with 0, yet requestFinished still
    // follows, and the request does not end as Finished.
    EXPECT_EQ(bridge.ExecutePHP(refused, outside), 0);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_NE(bridge.status(refused), PhpBridge::Status::Finished);
    EXPECT_EQ(bridge.GetResultText(refused, nullptr, 0), 0);
    bridge.DoneRequest(refused);

    const QString oldTemp = TempFolder;
    TempFolder = elsewhere.path() + u'/';
    const int id = bridge.InitRequest();
    bridge.RegisterVariable(id, QStringLiteral("who"), QStringLiteral("file"));
    EXPECT_EQ(bridge.ExecutePHP(id, outside), 1);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(bridge.resultText(id), QStringLiteral("ran"));
    bridge.DoneRequest(id);
    TempFolder = oldTemp;
}

} // namespace

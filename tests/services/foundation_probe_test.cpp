/*
 * Checks the connectivity probe against a local TCP server. probe() returns at once and leaves the
 * global IsOnline flag alone; later the finished signal carries the result, and IsOnline is
 * updated to match it. Each test holds a HostScope, so setHost is called again when the test ends,
 * even when an assertion returns early.
 */
#include "services/ConnectivityProbe.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>

using namespace mirevo;

namespace {
struct HostScope {
    ~HostScope() { ConnectivityProbe::setHost(QString()); }
};
} // namespace

TEST(ConnectivityProbe, ReachableHostSetsTheFlagWithoutBlocking)
{
    HostScope scope;
    EXPECT_EQ(ConnectivityProbe::host(), QStringLiteral("www.example.com:80"));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));

    IsOnline = false;
    ConnectivityProbe probe;
    QSignalSpy spy(&probe, &ConnectivityProbe::finished);
    probe.probe();
    // Nothing is decided until the event loop runs.
    EXPECT_TRUE(probe.isProbing());
    EXPECT_FALSE(IsOnline);
    // Waits up to five seconds while the event loop runs; the first argument of the first emission
    // is the reachability result.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(IsOnline);
}

TEST(ConnectivityProbe, UnreachableHostClearsTheFlag)
{
    HostScope scope;
    // The server is destroyed at the end of this block, so the port was valid a moment ago but
    // nothing listens on it now, and the connection is refused.
    quint16 port = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    ConnectivityProbe::setHost(QStringLiteral("127.0.0.1:%1").arg(port));
    // IsOnline starts true, so the test shows the probe clearing it rather than leaving an old
    // value in place.
    IsOnline = true;
    ConnectivityProbe probe;
    QSignalSpy spy(&probe, &ConnectivityProbe::finished);
    probe.probe();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(IsOnline);
}

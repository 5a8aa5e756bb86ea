// The Research page's browsers: one profile kept under the user data
// folder while any browser lives, web pages only, a pop-up in the same
// tab, failures and history told.

#include "research/browser/ResearchBrowser.h"

#include "services/AppFolders.h"
#include "shell/LocalHttpService.h"

#include "common/TestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Both variables must be set before the first web engine object starts, so the fixture calls this
// before building any browser.
void webEngineForTests()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
}

// Each page's title is its request path, so tests know when a page has loaded by waiting for its
// title. /popup opens /opened from script as soon as it loads.
HttpReply pages(const HttpRequest &r)
{
    if (r.target == "/popup")
        return {"text/html", "<html><head><title>opener</title></head><body>"
                             "<script>window.open('/opened', '_blank');</script></body></html>"};
    return {"text/html", "<html><head><title>" + r.target + "</title></head><body>page</body></html>"};
}

struct BrowserFixture {
    ScratchDir dir;
    // Initialised before the constructor body changes UserDataFolder, so it holds the value to
    // restore.
    QString oldUser = UserDataFolder;
    LocalHttpService service{pages};
    BrowserFixture()
    {
        webEngineForTests();
        // The trailing slash lets the profile paths simply append research/web and research/cache.
        UserDataFolder = dir.path() + QStringLiteral("/user/");
        EXPECT_TRUE(service.listen());
    }
    ~BrowserFixture() { UserDataFolder = oldUser; }
    QString at(const char *path) const { return service.base() + QLatin1String(path); }
};

bool waitForTitle(ResearchBrowser &b, const QString &title)
{
    // Page loads can be slow on a cold engine, so this waits up to thirty seconds.
    return QTest::qWaitFor([&] { return b.title() == title; }, 30000);
}

} // namespace

TEST(ResearchViewBrowser, BrowsersShareOneProfileKeptInTheUserDataFolder)
{
    BrowserFixture t;
    // No profile exists before the first browser is made.
    EXPECT_EQ(ResearchBrowser::SharedProfile(), nullptr);
    {
        ResearchBrowser a(0), b(1);
        QWebEngineProfile *p = ResearchBrowser::SharedProfile();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(a.page()->profile(), p);
        EXPECT_EQ(b.page()->profile(), p);
        EXPECT_FALSE(p->isOffTheRecord());
        // The profile is on disk, not off the record, and both of its paths sit under the user
        // data folder.
        EXPECT_EQ(p->persistentStoragePath(), UserDataFolder + QStringLiteral("research/web"));
        EXPECT_EQ(p->cachePath(), UserDataFolder + QStringLiteral("research/cache"));
        EXPECT_FALSE(a.acceptDrops());
    }
    // The profile is released when the last browser is destroyed, and none remains.
    EXPECT_EQ(ResearchBrowser::SharedProfile(), nullptr) << "goes with the last browser";
}

TEST(ResearchViewBrowser, WebPagesOnly)
{
    BrowserFixture t;
    ResearchBrowser b(3);
    b.resize(600, 400);
    b.show();
    QSignalSpy addresses(&b, &ResearchBrowser::addressChanged);
    ASSERT_TRUE(b.Navigate(t.at("/first")));
    ASSERT_TRUE(waitForTitle(b, QStringLiteral("/first")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.HoldsDocument(); }, 10000));
    ASSERT_FALSE(addresses.isEmpty());
    // addressChanged carries the browser's number, given to its constructor, and then the new
    // address.
    EXPECT_EQ(addresses.last().at(0).toInt(), 3);
    EXPECT_EQ(addresses.last().at(1).toString(), t.at("/first"));

    // Local files, Qt resource addresses, the application's own docstreams address and an empty
    // address are all refused at once with false.
    for (const QString &refused : {QStringLiteral("file:///etc/hostname"), QStringLiteral("qrc:/qtwebchannel/qwebchannel.js"),
                                   QStringLiteral("http://mirevo.invalid/docstreams/1"), QString()})
        EXPECT_FALSE(b.Navigate(refused)) << refused.toStdString();
    // A pop-up opens in the same tab.
    ASSERT_TRUE(b.Navigate(t.at("/popup")));
    // The window opened from script takes over this same browser, so its title and address change
    // here.
    ASSERT_TRUE(waitForTitle(b, QStringLiteral("/opened"))) << b.title().toStdString();
    EXPECT_EQ(b.Address(), t.at("/opened"));
}

TEST(ResearchViewBrowser, HistoryAndFailuresAreTold)
{
    BrowserFixture t;
    ResearchBrowser b(5);
    b.show();
    QSignalSpy history(&b, &ResearchBrowser::historyChanged);
    QSignalSpy failed(&b, &ResearchBrowser::navigationFailed);
    ASSERT_TRUE(b.Navigate(t.at("/one")));
    ASSERT_TRUE(waitForTitle(b, QStringLiteral("/one")));
    ASSERT_TRUE(b.Navigate(t.at("/two")));
    ASSERT_TRUE(waitForTitle(b, QStringLiteral("/two")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.CanGoBack(); }, 5000));
    ASSERT_FALSE(history.isEmpty());
    // historyChanged carries the browser number, whether it can go back and whether it can go
    // forward; after two pages only back is possible.
    EXPECT_EQ(history.last(), (QList<QVariant>{5, true, false}));
    b.back();
    ASSERT_TRUE(waitForTitle(b, QStringLiteral("/one")));
    // The forward state is sent only after the back navigation finishes, so the test waits for
    // that exact signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history.isEmpty() && history.last() == QList<QVariant>{5, false, true}; },
                                5000));
    EXPECT_TRUE(failed.isEmpty());

    // Binding and then closing gives a local port with nobody listening, so connecting to it is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString gone = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
    closed.close();
    // Navigate accepts the address; the failure comes later through navigationFailed, exactly
    // once, with the browser number and the address.
    ASSERT_TRUE(b.Navigate(gone));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 30000));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().at(0).toInt(), 5);
    EXPECT_EQ(failed.first().at(1).toString(), gone);
}

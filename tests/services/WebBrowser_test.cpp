// Opening an address in the user's web browser, or saying that there is
// none (the desktop's opener alone would fail without a word).
#include "services/FoundationFixture.h"
#include "services/WebBrowser.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A browser that writes the address it was given into a file.
QString fakeBrowser(const QString &path, const QString &log)
{
    // The script writes its first argument with printf '%s', which adds no newline; the log path
    // goes inside single quotes in the script.
    writeFile(path, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(log).toUtf8());
    // Only owner read and execute are set, which is enough for the shell to run the script.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST(WebBrowser, OpensInTheBrowserFoundOrSaysThereIsNone)
{
    ScratchDir dir;
    EnvScope env;
    // Clears the variables the host desktop would use, so only the PATH and BROWSER set in each
    // case choose a browser.
    for (const char *name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
        env.set(name, QString());
    const QString empty = dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const QString bin = dir.path() + QStringLiteral("/bin");
    const QString log = dir.file(QStringLiteral("opened.txt"));
    // The alternatives' name is placed in bin, so it is found only in cases whose PATH is bin.
    fakeBrowser(bin + QStringLiteral("/x-www-browser"), log);
    const QString own = fakeBrowser(dir.file(QStringLiteral("own-browser")), log);

    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/usr/share/mirevo/help/index.htm"));
    const QUrl site(QStringLiteral("https://www.example.org/mirevo/support"));
    const struct {
        const char *what;
        QString path, browser;
        QUrl address;
        bool opens;
        QString message;
    } cases[] = {
        {"the alternatives' browser", bin, QString(), page, true, {}},
        {"$BROWSER first", empty, own + QStringLiteral(":nothing"), site, true, {}},
        {"none for a help page", empty, QString(), page, false,
         QStringLiteral("No web browser is set up to open /usr/share/mirevo/help/index.htm")},
        {"none for a web page", empty, QStringLiteral("not-a-program"), site, false,
         QStringLiteral("No web browser is set up to open https://www.example.org/mirevo/support")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        env.set("PATH", c.path);
        env.set("BROWSER", c.browser);
        QString message;
        EXPECT_EQ(OpenInWebBrowser(c.address, &message), c.opens);
        EXPECT_EQ(message, c.message);
        if (c.opens) {
            // The launch returns before the script has run, so this polls for up to 10 s until the
            // log has content, then checks that the address survived unchanged.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(log).size() > 0; }, 10000));
            EXPECT_EQ(QUrl(QString::fromUtf8(readFile(log))), c.address);
        }
    }
}

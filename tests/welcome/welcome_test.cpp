/*
 * Tests the welcome window Twelcomefrm through an Environment whose openUrl, inform and warn
 * callbacks record into an Opened. The window keeps a switch file, wc.txt, in the user data folder
 * in step with its check box. It opens help topics from the help folder and web pages through
 * openUrl, and it warns whenever openUrl reports false. helpFolder points at the shipped share
 * directory, so the real help files are found.
 */
#include "common/TestSupport.h"
#include "services/AppFolders.h"
#include "welcome/Twelcomefrm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirevo::welcome;
using mirevo::test::ScratchDir;

namespace {

// Returns a marker instead of empty bytes, so a failure message tells a missing file apart from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Opened {
    QList<QUrl> urls;
    QStringList informed, warned;
    // This value is what openUrl returns; false makes the window treat the address as one nothing
    // can open.
    bool browser = true; // something can open addresses
};

Twelcomefrm::Environment envFor(const QString &userFolder, Opened &seen)
{
    Twelcomefrm::Environment env;
    env.helpFolder = mirevo::test::shareDir() + QStringLiteral("help/");
    env.userDataFolder = userFolder;
    // The lambdas hold seen by reference, so the Opened must outlive every window built from this
    // Environment.
    env.openUrl = [&seen](const QUrl &u) {
        seen.urls << u;
        return seen.browser;
    };
    env.inform = [&seen](const QString &t) { seen.informed << t; };
    env.warn = [&seen](const QString &t) { seen.warned << t; };
    return env;
}

} // namespace

// The file is rewritten only on a click, and then with CRLF endings: "WC on\n" survives an
// untouched window, while two clicks give "WC off\r\n" and then "WC on\r\n".
TEST(WelcomeCentre, SwitchFileFollowsTheCheckBox)
{
    ScratchDir dir;
    const QString user = dir.path() + u'/';
    const QString wc = user + QStringLiteral("wc.txt");
    Opened seen;
    {
        QFile f(wc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("WC on\n");
    }
    {
        // Closing without touching the box leaves the file as it was.
        Twelcomefrm form(envFor(user, seen));
        // An existing "on" file starts the box checked and enabled.
        EXPECT_TRUE(form.sCheckBox1->isChecked());
        EXPECT_TRUE(form.sCheckBox1->isEnabled());
    }
    EXPECT_EQ(readAll(wc), QByteArray("WC on\n"));

    Twelcomefrm form(envFor(user, seen));
    form.show();
    QTest::mouseClick(form.sCheckBox1, Qt::LeftButton);
    EXPECT_EQ(readAll(wc), QByteArray("WC off\r\n"));
    QTest::mouseClick(form.sCheckBox1, Qt::LeftButton);
    EXPECT_EQ(readAll(wc), QByteArray("WC on\r\n"));
    EXPECT_TRUE(seen.warned.isEmpty());
    EXPECT_TRUE(seen.informed.isEmpty()); // the shipped help is there
    QSignalSpy close(&form, &Twelcomefrm::closeRequested);
    // Each click on sButton1 emits closeRequested once.
    QTest::mouseClick(form.sButton1, Qt::LeftButton);
    EXPECT_EQ(close.count(), 1);
}

// An empty folder path and a folder that does not exist both disable the check box.
TEST(WelcomeCentre, NoUserFolderDisablesTheSwitchAndFailuresAreReported)
{
    Opened seen;
    {
        Twelcomefrm form(envFor(QString(), seen));
        EXPECT_FALSE(form.sCheckBox1->isEnabled());
    }
    {
        Twelcomefrm form(envFor(QStringLiteral("/nonexistent/Tarvol/Mirevo/"), seen));
        EXPECT_FALSE(form.sCheckBox1->isEnabled());
    }
    // This relative check catches a write to a bare "wc.txt", that is, into the working directory,
    // when the folder is empty.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("wc.txt")));

    ScratchDir dir;
    const QString user = dir.path() + u'/';
    Twelcomefrm form(envFor(user, seen));
    form.show();
    // A folder standing where the switch file goes can't be replaced, even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("wc.txt")));
    QTest::mouseClick(form.sCheckBox1, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("wc.txt")).isDir());
    ASSERT_EQ(seen.warned.size(), 1);
    EXPECT_TRUE(seen.warned[0].contains(user + QStringLiteral("wc.txt")));
}

TEST(WelcomeCentre, LinksOpenHelpTopicsAndTutorials)
{
    ScratchDir dir;
    Opened seen;
    Twelcomefrm form(envFor(dir.path() + u'/', seen));
    const QStringList topics{QStringLiteral("Model"), QStringLiteral("additionalhelp"), QStringLiteral("WhatsNew")};
    for (const QString &t : topics) {
        form.ShowHelpTopic(t);
        ASSERT_FALSE(seen.urls.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(seen.urls.last().toLocalFile())) << qPrintable(t);
    }
    // Every link of the window does something.
    const auto labels = form.findChildren<QLabel *>();
    int links = 0;
    for (QLabel *l : labels) {
        if (!l->text().startsWith(QStringLiteral("<a ")))
            continue;
        ++links;
        const int before = seen.urls.size();
        emit l->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(seen.urls.size(), before + 1) << qPrintable(l->text());
    }
    // Thirteen link labels are expected, so adding or removing a link changes this count.
    EXPECT_EQ(links, 13);
    EXPECT_TRUE(seen.urls.contains(SupportPageUrl()));
    EXPECT_EQ(SupportPageUrl().path(), QStringLiteral("/support"));
    EXPECT_TRUE(seen.warned.isEmpty());
}

// With no browser, both the help-file warning and the support-page warning name what could not be
// opened.
TEST(WelcomeCentre, ALinkNothingCanOpenSaysSo)
{
    ScratchDir dir;
    Opened seen;
    seen.browser = false;
    Twelcomefrm form(envFor(dir.path() + u'/', seen));
    form.ShowHelpTopic(QStringLiteral("Model"));
    ASSERT_EQ(seen.warned.size(), 1);
    EXPECT_TRUE(seen.warned[0].contains(form.HelpFilePath + QStringLiteral("Model.htm"))) << qPrintable(seen.warned[0]);
    EXPECT_TRUE(seen.warned[0].startsWith(QStringLiteral("No web browser is set up to open "))) << qPrintable(seen.warned[0]);
    for (QLabel *l : form.findChildren<QLabel *>())
        if (l->text().contains(QStringLiteral("More video tutorials")))
            emit l->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(seen.warned.size(), 2);
    EXPECT_TRUE(seen.warned[1].contains(SupportPageUrl().toString())) << qPrintable(seen.warned[1]);
}

// A missing help folder is reported through inform while the window is being built, and only once.
TEST(WelcomeCentre, MissingHelpIsReportedOnce)
{
    ScratchDir dir;
    Opened seen;
    Twelcomefrm::Environment env = envFor(dir.path() + u'/', seen);
    env.helpFolder = dir.path() + QStringLiteral("/nohelp/");
    Twelcomefrm form(env);
    EXPECT_EQ(seen.informed,
              QStringList{QStringLiteral("Help file was not found. Mirevo might not have installed properly.")});
}

TEST(WelcomeCentre, FindsTheSameUserFolderAsTheMainProgram)
{
    ScratchDir home;
    // Both lookups follow XDG_DATA_HOME. The old value is put back afterwards so that later tests
    // see the real environment.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(Twelcomefrm::defaultEnvironment().userDataFolder, home.path() + QStringLiteral("/Tarvol/Mirevo/"));
    EXPECT_EQ(mirevo::UserDataFolderPath(), home.path() + QStringLiteral("/Tarvol/Mirevo/"));
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

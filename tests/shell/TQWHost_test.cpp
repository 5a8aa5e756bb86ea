/*
 * Tests for the host window, each driven through a StartupHooks set whose lambdas record what the
 * loader calls and in what order. Each test makes FoundationFolders (its own scratch share and
 * user folders), builds a TQWHost on the hooks, and either calls RunLoader directly or waits for
 * the loader to start by itself. Message boxes that RunLoader shows modally are answered by
 * ModalAnswer, which must be made before the call that opens the box. Outcomes are checked through
 * hostMessages, the document tabs, the settings database files and the hook counters.
 */
#include "services/FoundationFixture.h"

#include "services/ConnectivityProbe.h"
#include "services/TextCipher.h"
#include "shell/HelpPages.h"
#include "shell/StartupHooks.h"
#include "shell/SkinManager.h"
#include "shell/TQWHost.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Every entry in hostMessages starts with this prefix: a black circle followed by one space.
const QString Bullet = QString(QChar(0x25CF)) + u' ';

// Answers the next modal message box with the given button and keeps its texts.
struct ModalAnswer {
    // Copies of the answered box's main text, informative text and window title, so a test can
    // check them after the box has closed.
    QString text, informative, title;
    // Set only once a box has been found and answered, so a test can tell that a box was shown.
    bool seen = false;
    // The zero-delay timer fires at the next turn of the event loop, which may be inside the box's
    // own exec while RunLoader is blocked. Because the lambdas capture this, the object must stay
    // alive until the box has been answered.
    explicit ModalAnswer(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(0, [this, button] { poll(button); });
    }
    void poll(QMessageBox::StandardButton button)
    {
        // Polls every 20 ms until the active modal widget is a QMessageBox; any other modal widget
        // is waited out the same way.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, [this, button] { poll(button); });
            return;
        }
        seen = true;
        text = box->text();
        informative = box->informativeText();
        title = box->windowTitle();
        // The box must offer the requested button, because the result of button() is used without
        // a check.
        box->button(button)->click();
    }
};

// The loader sets the cipher pass phrase and the probe host through global setters. Resetting both
// to empty at the end of the test keeps those values out of later tests.
struct ServiceDefaults {
    ~ServiceDefaults()
    {
        SetTextCipherPassPhrase(QString());
        ConnectivityProbe::setHost(QString());
    }
};

} // namespace

TEST(TQWHostStartup, LoaderRunsItsStepsInOrderAndEndsReady)
{
    FoundationFolders f;
    ServiceDefaults defaults;
    // Rows 121 and 122 are the values that TextCipherPassPhrase and ConnectivityProbe::host return
    // after loading.
    writeSettingsDb(f.share + QStringLiteral("qwdefault.set"),
                    {{100, QStringLiteral("1")}, {121, QStringLiteral("another word")},
                     {122, QStringLiteral("127.0.0.1:9")}});
    QStringList calls;
    StartupHooks hooks;
    hooks.loadSettings = [&] {
        // The settings file already exists when loadSettings runs, so putting it in place comes
        // before loading.
        EXPECT_TRUE(QFileInfo::exists(SettingsFile));
        calls << QStringLiteral("settings");
    };
    hooks.applySkin = [&] { calls << QStringLiteral("skin"); };
    hooks.buildStartPageSideBar = [&](TQWHost &host) {
        EXPECT_NE(host.startPageSideBar(), nullptr);
        calls << QStringLiteral("sidebar");
    };
    hooks.registerNamespaceHandler = [&] { calls << QStringLiteral("namespace"); };
    // This step receives a completion callback. Calling it at once here lets the loader reach its
    // end without waiting.
    hooks.detectDictionaries = [&](std::function<void()> done) {
        calls << QStringLiteral("dictionaries");
        done();
    };

    TQWHost host(hooks);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Tarvol Mirevo 2011"));
    EXPECT_EQ(host.documentTabs()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(host.documentTabs()->widget(0), host.startPage());
    // The constructor alone does not load; the loader runs later.
    EXPECT_FALSE(host.isLoaded());

    // The loader starts by itself about 250 ms after the window was made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isLoaded(); }, 5000));
    // Expected step order: settings, skin, sidebar, namespace handler, dictionaries.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("settings"), QStringLiteral("skin"), QStringLiteral("sidebar"),
                                  QStringLiteral("namespace"), QStringLiteral("dictionaries")}));
    EXPECT_EQ(host.hostMessages(),
              (QStringList{Bullet + QStringLiteral("Open blank documents to start a new document"),
                           Bullet + QStringLiteral("Ready!")}));
    EXPECT_EQ(TextCipherPassPhrase(), QStringLiteral("another word"));
    EXPECT_EQ(ConnectivityProbe::host(), QStringLiteral("127.0.0.1:9"));
    EXPECT_TRUE(host.documentTabs()->tabsClosable());
    // The tabs can be closed, but the start page in tab 0 has no close button.
    EXPECT_EQ(host.documentTabs()->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);

    // It runs once.
    host.RunLoader();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 5);
    EXPECT_EQ(host.hostMessages().size(), 2);
}

TEST(TQWHostStartup, MissingSettingsDatabaseComesBackFromTheSpareCopy)
{
    FoundationFolders f;
    ASSERT_TRUE(SetUpAppFolders());
    // With the user's settings file removed, only the spare copy in the share folder can supply
    // it. Reading back row 116 with the value "spare" shows that the copy was made.
    ASSERT_TRUE(QFile::remove(SettingsFile));
    writeSettingsDb(f.share + QStringLiteral("qwd.configbak"), {{116, QStringLiteral("spare")}});

    StartupHooks hooks;
    TQWHost host(hooks);
    host.RunLoader();
    EXPECT_TRUE(host.isLoaded());
    EXPECT_FALSE(host.startupFailed());
    EXPECT_EQ(readSettingsDb(SettingsFile).value(116), QStringLiteral("spare"));
}

TEST(TQWHostStartup, WithoutSettingsOrSpareCopyTheProgramEndsAndCreatesNothing)
{
    FoundationFolders f;
    // With neither file present, the loader stops before loadSettings. It emits terminateRequested
    // once with code 1 and creates no user settings file.
    QFile::remove(f.share + QStringLiteral("qwdefault.set"));
    QFile::remove(f.share + QStringLiteral("qwd.configbak"));
    bool loaded = false;
    StartupHooks hooks;
    hooks.loadSettings = [&] { loaded = true; };

    TQWHost host(hooks);
    QSignalSpy terminate(&host, &TQWHost::terminateRequested);
    host.RunLoader();

    // The message keeps its text and says what is missing where.
    EXPECT_EQ(host.startupFailure(), QStringLiteral("Important data files are missing from the installation. "
                                                    "Please reinstall Tarvol Mirevo.\nThe shared data folder ")
                                         + f.share
                                         + QStringLiteral(" (set by MIREVO_SHARE_DIR) lacks:\n"
                                                          "  qwd.configbak (the spare copy of the default settings)"));
    EXPECT_TRUE(host.startupFailed());
    EXPECT_FALSE(host.isLoaded());
    ASSERT_EQ(terminate.size(), 1);
    EXPECT_EQ(terminate.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(QFileInfo::exists(f.user() + QStringLiteral("qwdefault.set")));
    EXPECT_FALSE(host.hostMessages().contains(Bullet + QStringLiteral("Ready!")));
}

TEST(TQWHostStartup, UnreadableSettingsAreReportedAndStartUpGoesOn)
{
    FoundationFolders f;
    StartupHooks hooks;
    // The throwing hook stands in for a damaged database. The loader shows the error code and text
    // in a box, then still finishes with "Ready!".
    hooks.loadSettings = [] { throw SqliteError(26, QStringLiteral("file is not a database")); };
    TQWHost host(hooks);
    ModalAnswer answer(QMessageBox::Ok);
    host.RunLoader();
    EXPECT_TRUE(answer.seen);
    EXPECT_TRUE(answer.text.contains(QStringLiteral("SQLite Error 26 - file is not a database")))
        << answer.text.toStdString();
    EXPECT_TRUE(host.isLoaded());
    EXPECT_EQ(host.hostMessages().last(), Bullet + QStringLiteral("Ready!"));
}

TEST(TQWHostStartup, NewLanguagePacksOfferTheSettingsPage)
{
    FoundationFolders f;
    // Two new packs give a plural message with the names sorted (Arabic before Dhivehi) and joined
    // by " ,".
    writeFile(f.share + QStringLiteral("dhivehi.lang"), "Dhivehi\n");
    writeFile(f.share + QStringLiteral("arabic.lang"), "Arabic\n");
    int settingsShown = 0;
    StartupHooks hooks;
    hooks.showSettingsPage = [&] { ++settingsShown; };

    {
        TQWHost host(hooks);
        // Answering Yes opens the settings page once and adds two extra messages before "Ready!".
        ModalAnswer answer(QMessageBox::Yes);
        host.RunLoader();
        EXPECT_EQ(answer.title, QStringLiteral("New Language Pack Detected"));
        EXPECT_EQ(answer.text, QStringLiteral("You have recently installed the Arabic ,Dhivehi language packs"));
        EXPECT_EQ(answer.informative, QStringLiteral("Would you like to change your default dictionary now?"));
        EXPECT_EQ(settingsShown, 1);
        EXPECT_EQ(host.hostMessages(),
                  (QStringList{Bullet + QStringLiteral("Open blank documents to start a new document"),
                               Bullet + QStringLiteral("Opening Application Settings"),
                               Bullet + QStringLiteral("You can change the dictionary now"),
                               Bullet + QStringLiteral("Ready!")}));
    }
    {
        // One new pack, answered No; the old ones are not asked about again.
        writeFile(f.share + QStringLiteral("english.lang"), "English\n");
        TQWHost host(hooks);
        // Only the English pack is new, so the text uses the singular "pack". Answering No leaves
        // settingsShown at 1 and adds no messages beyond the usual two.
        ModalAnswer answer(QMessageBox::No);
        host.RunLoader();
        EXPECT_EQ(answer.text, QStringLiteral("You have recently installed the English language pack"));
        EXPECT_EQ(settingsShown, 1);
        EXPECT_EQ(host.hostMessages().size(), 2);
    }
}

TEST(TQWHostStartup, WelcomeCentreStartsOnlyWhenItsSwitchSaysSo)
{
    // The switch file's text is compared after trimming whitespace, and the comparison is
    // case-sensitive. So "  WC on \r\n" starts the program, while "wc on" does not.
    const std::pair<QByteArray, bool> cases[] = {
        {"WC on", true}, {"  WC on \r\n", true}, {"wc on", false}, {"WC off", false},
    };
    for (const auto &[text, starts] : cases) {
        FoundationFolders f;
        writeFile(f.share + QStringLiteral("mirevowelcome"), "#!/bin/sh\ntouch \"$HOME/welcomed\"\n");
        QFile::setPermissions(f.share + QStringLiteral("mirevowelcome"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(SetUpAppFolders());
        writeFile(f.user() + QStringLiteral("wc.txt"), text);
        StartupHooks hooks;
        TQWHost host(hooks);
        // the real program where it starts; where it must not, the start
        // itself is watched (it would make its mark only later)
        QStringList started;
        if (!starts)
            host.startProgram = [&](const QString &program, const QStringList &) {
                started << program;
                return 0;
            };
        host.RunLoader();
        if (starts)
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(f.home + QStringLiteral("/welcomed")); }, 5000));
        else
            EXPECT_EQ(started, QStringList()) << text.toStdString();
    }
}

TEST(TQWHostCommandLine, DocumentsAndTemplatesOpenOnceLoadedEachLineByItself)
{
    FoundationFolders f;
    const QString doc = f.scratch.file(QStringLiteral("My Essay.QWDoc"));
    const QString plate = f.scratch.file(QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8 letter.qwplate"));
    const QString other = f.scratch.file(QStringLiteral("notes.txt"));
    for (const QString &p : {doc, plate, other})
        writeFile(p, "x");
    QList<std::pair<QString, char>> opened;
    StartupHooks hooks;
    hooks.openDocumentTab = [&](const QString &path, char kind, bool recovered) {
        EXPECT_FALSE(recovered);
        opened.append({path, kind});
    };

    TQWHost host(hooks);
    // A path given before loading is held back and opened only once RunLoader has run.
    host.OpenFromCommandLine(doc);
    EXPECT_TRUE(opened.isEmpty()); // waits for the loader
    host.RunLoader();
    ASSERT_EQ(opened.size(), 1);
    // A .QWDoc opens with kind 'e'. In the later call a .qwplate opens with kind 'f'.
    EXPECT_EQ(opened.at(0), std::make_pair(doc, 'e'));

    opened.clear();
    // A text file, a path that does not exist, and an argument with a line break in it all open
    // nothing. Only the plate and the last, plain doc open, in argument order.
    host.QWAppInstanceCmdLineReceived(
        {plate, other, f.scratch.file(QStringLiteral("gone.QWDoc")), doc + u'\n' + plate, doc});
    EXPECT_EQ(opened, (QList<std::pair<QString, char>>{{plate, 'f'}, {doc, 'e'}}));
}

TEST(TQWHostDeferred, EveryRequestRunsOnceWithItsOwnTarget)
{
    FoundationFolders f;
    StartupHooks hooks;
    int refreshed = 0;
    hooks.refreshUnsavedFiles = [&] { ++refreshed; };
    TQWHost host(hooks);
    host.RunLoader();
    // With this flag on, each closed tab also calls refreshUnsavedFiles, giving the count of two
    // checked below.
    host.unsavedFilesItem = true;
    QPointer<QWidget> a = new QWidget, b = new QWidget, c = new QWidget;
    host.documentTabs()->addTab(a, QStringLiteral("a"));
    host.documentTabs()->addTab(b, QStringLiteral("b"));
    host.documentTabs()->addTab(c, QStringLiteral("c"));

    int ran = 0;
    host.CloseTabDeferred(b);
    host.CloseTabDeferred(a);
    host.DeferAction([&] { ++ran; });
    host.DeferAction([&] { ++ran; });
    // Nothing has run yet: four tabs, which are the start page plus a, b and c.
    EXPECT_EQ(host.documentTabs()->count(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, 2000)) << ran;
    // Both deferred closes run, leaving the start page and c; a and b are deleted, so their
    // QPointers become null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.documentTabs()->count() == 2; }, 2000)) << host.documentTabs()->count();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(host.documentTabs()->widget(1), c.data());
    EXPECT_EQ(refreshed, 2);
    // a request made now runs after any repeat of the earlier ones would
    bool later = false;
    // Runs only after the earlier requests; ran staying at 2 shows none of them ran a second time.
    host.DeferAction([&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 2000));
    EXPECT_EQ(ran, 2);
}

TEST(TQWHostTabs, TheSkinReachesEveryPageOfTheHost)
{
    FoundationFolders f;
    StartupHooks hooks;
    TQWHost host(hooks);
    host.show();
    // The new skin's palette must reach the message list's Base colour and the tab widget's Window
    // colour.
    skinManager().setSkin(QStringLiteral("Deep (internal)"), 0, 0);
    QCoreApplication::processEvents(); // the change reaches the widgets through the event loop
    const QColor base = SkinManager::paletteFor(QStringLiteral("Deep (internal)"), 0, 0)->color(QPalette::Base);
    auto *messages = host.findChild<QListWidget *>(QStringLiteral("QWHostMsgs"));
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->palette().color(QPalette::Base), base);
    EXPECT_EQ(host.documentTabs()->palette().color(QPalette::Window),
              SkinManager::paletteFor(QStringLiteral("Deep (internal)"), 0, 0)->color(QPalette::Window));
    // The host's own tabs keep their size.
    EXPECT_GE(host.documentTabs()->tabBar()->tabRect(0).width(), 190);
    // Sets the skin back so that later tests do not start with this one.
    skinManager().setSkin(QStringLiteral("web (internal)"), 0, 0);
}

TEST(TQWHostHelp, F1OpensTheHelpContentsOrSaysWhyNot)
{
    // Read before FoundationFolders changes the environment, so that the real help folder can be
    // linked into the scratch share.
    const QString realShare = shareDir(); // before f points the environment elsewhere
    FoundationFolders f;
    QFile::link(realShare + QStringLiteral("help"), f.share + QStringLiteral("help"));
    StartupHooks hooks;
    InstallHelpHooks(hooks);
    TQWHost host(hooks);
    host.RunLoader();
    host.show();
    EXPECT_EQ(host.helpFile, f.share + QStringLiteral("help/index.htm"));

    // A browser on the path gets the page.
    EnvScope env;
    // Clearing these variables leaves a browser found on PATH as the only way to open the page.
    for (const char *name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID"})
        env.set(name, QString());
    const QString bin = f.scratch.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString opened = f.scratch.path() + QStringLiteral("/opened.txt");
    // The fake browser writes its first argument to opened.txt; the test compares that argument
    // with the help file as a file URL.
    writeFile(bin + QStringLiteral("/x-www-browser"), QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(bin + QStringLiteral("/x-www-browser"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    env.set("PATH", bin);
    QTest::keyClick(&host, Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(opened).size() > 0; }, 10000)) << host.hostMessages().join(u'\n').toStdString();
    EXPECT_EQ(QUrl(QString::fromUtf8(readFile(opened))), QUrl::fromLocalFile(host.helpFile));

    // Nothing on this machine to show it (no browser on the path): said so.
    env.set("PATH", f.scratch.path());
    QTest::keyClick(&host, Qt::Key_F1);
    EXPECT_EQ(host.hostMessages().last(),
              Bullet + QStringLiteral("No web browser is set up to open %1").arg(host.helpFile));
    // A help page that is not there.
    host.helpFile = f.share + QStringLiteral("help/none.htm");
    QTest::keyClick(&host, Qt::Key_F1);
    // Only the start of the message is checked; text may follow the path.
    EXPECT_TRUE(host.hostMessages().last().startsWith(Bullet + QStringLiteral("The help is missing (%1 was not found)")
                                                                   .arg(host.helpFile)))
        << host.hostMessages().last().toStdString();
}

TEST(TQWHostMessages, ALongMessageIsShownWholeNotCutShort)
{
    FoundationFolders f;
    StartupHooks hooks;
    TQWHost host(hooks);
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto *list = host.findChild<QListWidget *>(QStringLiteral("QWHostMsgs"));
    ASSERT_TRUE(list);
    const QString longText = QStringLiteral("Error creating Document from /home/someone/Documents/a folder with a long "
                                            "name/and another one inside it/Report of the year.QWDoc: the file is "
                                            "damaged (database disk image is malformed)");
    // A short message is added first to give a one-line row to compare against.
    host.HostMessage(QStringLiteral("Ready!"));
    host.HostMessage(longText);
    QListWidgetItem *item = list->item(list->count() - 1);
    // The item text carries the bullet, while the tooltip holds the bare message.
    EXPECT_EQ(item->text(), Bullet + longText);
    EXPECT_EQ(item->toolTip(), longText);
    // It takes more than one line's height, and no more than the list's width.
    const QRect shortRect = list->visualItemRect(list->item(list->count() - 2));
    const QRect longRect = list->visualItemRect(item);
    // A height of more than one and a half short rows, with a width no wider than the viewport,
    // means the message wrapped instead of being cut off.
    EXPECT_GT(longRect.height(), shortRect.height() * 3 / 2);
    EXPECT_LE(longRect.width(), list->viewport()->width());
}


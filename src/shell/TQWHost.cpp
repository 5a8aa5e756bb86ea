/*
 * Builds the main window: a tab widget whose tab 0 is the start page, holding the side-bar area, a
 * properties area, a message list and, when help is built, a help box. A single-shot timer starts
 * the loader after construction. The loader sets up the folders and the settings database and
 * calls the feature hooks in a fixed order. Then finishLoader, called directly or by the
 * dictionary-detection callback, marks the host loaded and opens the files queued until then.
 * Document tabs open, close and report saves through the hooks, and an empty hook skips its step.
 */
#include "shell/TQWHost.h"

#include "services/AppFolders.h"
#include "services/CommandLine.h"
#include "services/ConnectivityProbe.h"
#include "services/DesktopAlert.h"
#include "services/Launchers.h"
#include "services/ShareDir.h"
#include "services/SqliteDb.h"
#include "services/TaskDialog.h"
#include "services/settings/SettingsDatabase.h"
#include "services/Tqwresoshare.h"
#include "shell/HelpPages.h"
#include "shell/ProgramStart.h"
#include "shell/StartupHooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace mirevo {

// Set by the first host constructed and cleared only when that host is destroyed; null while no
// host exists.
TQWHost *QWHost = nullptr;

namespace {

// The host's tabs are at least 190 by 22 pixels; a document frame's page
// tabs keep their own size. No style sheet: one would keep the skin's
// palette from the host's pages.
class HostTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Raises a tab's width to at least 190 and its height to at least 22 and keeps a larger
    // natural size: a 120 by 18 hint becomes 190 by 22, and a 250 by 30 hint stays as it is.
    QSize tabSizeHint(int index) const override
    {
        const QSize hint = QTabBar::tabSizeHint(index);
        return {std::max(hint.width(), 190), std::max(hint.height(), 22)};
    }
};

class HostTabWidget : public QTabWidget {
public:
    // Every tab of the host, the start page included, gets HostTabBar's minimum sizes.
    explicit HostTabWidget(QWidget *parent) : QTabWidget(parent) { setTabBar(new HostTabBar(this)); }
};

} // namespace

static const char HelpBoxPrompt[] = "How do I ... ?";

TQWHost::TQWHost(StartupHooks &hooks, QWidget *parent) : QMainWindow(parent), m_hooks(hooks)
{
    if (!QWHost)
        QWHost = this;
    setObjectName(QStringLiteral("QWHost"));
    setWindowTitle(QString::fromLatin1(HostCaption));
    setFont(ControlFont(QStringLiteral("Trebuchet MS")));

    m_qwhostui = new HostTabWidget(this);
    m_qwhostui->setObjectName(QStringLiteral("qwhostui"));
    m_qwhostui->setTabPosition(QTabWidget::South);
    m_qwhostui->setDocumentMode(true);
    setCentralWidget(m_qwhostui);

    m_browsetab = new QWidget;
    m_browsetab->setObjectName(QStringLiteral("browsetab"));
    auto *row = new QHBoxLayout(m_browsetab);
    m_filepal = new QWidget;
    m_filepal->setObjectName(QStringLiteral("filepal"));
    m_filepal->setMinimumWidth(0);
    // Stretch factors 3 and 2 give the side-bar area three fifths of the spare width and the
    // right-hand column two fifths.
    row->addWidget(m_filepal, 3);

    auto *right = new QWidget;
    auto *col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    m_propertiesArea = new QVBoxLayout;
    col->addLayout(m_propertiesArea, 1);
    m_msgs = new QListWidget;
    m_msgs->setObjectName(QStringLiteral("QWHostMsgs"));
    // A long message wraps onto further lines instead of being cut short.
    m_msgs->setWordWrap(true);
    m_msgs->setResizeMode(QListView::Adjust);
    m_msgs->setTextElideMode(Qt::ElideNone);
    m_msgs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msgs->setSelectionMode(QAbstractItemView::NoSelection);
    m_msgs->setFocusPolicy(Qt::NoFocus);
    col->addWidget(m_msgs);
    // The help box is made only when index lookup is built; eventFilter swaps its prompt in and
    // out on focus changes.
    if (m_hooks.showHelpIndex) {
        m_helpbox = new QLineEdit(QString::fromLatin1(HelpBoxPrompt));
        m_helpbox->setObjectName(QStringLiteral("helpbox"));
        m_helpbox->installEventFilter(this);
        connect(m_helpbox, &QLineEdit::returnPressed, this, [this] {
            ShowHelpIndex(m_helpbox->text());
            // Cleared after the lookup; the prompt comes back only when the box loses focus.
            m_helpbox->clear();
        });
        col->addWidget(m_helpbox);
    }
    row->addWidget(right, 2);
    m_qwhostui->addTab(m_browsetab, QStringLiteral("Browse for files and templates"));
    connect(m_qwhostui, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // Index 0 is the start page, which has no close action; every other tab closes through the
        // feature's hook.
        if (index > 0 && m_hooks.closeDocumentTab)
            m_hooks.closeDocumentTab(index);
    });

    // The one-shot loader; later requests each get their own timer.
    QTimer::singleShot(250, this, &TQWHost::qwhostldrTimer);
}

TQWHost::~TQWHost()
{
    // What the window frees itself, in this order; the tabs and their frames
    // go with their owners afterwards.
    templateFolders.clear();
    if (m_hooks.closeBrowseDisks)
        m_hooks.closeBrowseDisks();
    if (m_hooks.freeDictionaries)
        m_hooks.freeDictionaries();
    // Only the host that claimed QWHost clears it.
    if (QWHost == this)
        QWHost = nullptr;
}

void TQWHost::HostMessage(const QString &text)
{
    // Repainting is held off while the item is added, and the list then scrolls so that the newest
    // message sits at the top.
    m_msgs->setUpdatesEnabled(false);
    // Each line starts with a black circle and a space. The tooltip holds the bare text, while
    // hostMessages returns the prefixed text.
    auto *item = new QListWidgetItem(QString(QChar(0x25CF)) + u' ' + text);
    item->setToolTip(text);
    m_msgs->addItem(item);
    m_msgs->setUpdatesEnabled(true);
    m_msgs->scrollToItem(m_msgs->item(m_msgs->count() - 1), QAbstractItemView::PositionAtTop);
}

QStringList TQWHost::hostMessages() const
{
    QStringList lines;
    for (int i = 0; i < m_msgs->count(); ++i)
        lines << m_msgs->item(i)->text();
    return lines;
}

void TQWHost::fail(const QString &message, const QString &details)
{
    // m_failure keeps the message alone, or the message and its details on two lines;
    // terminateRequested is then emitted with 1.
    m_failed = true;
    m_failure = details.isEmpty() ? message : message + u'\n' + details;
    ReportStartupFailure(message, details);
    emit terminateRequested(1);
}

void TQWHost::qwhostldrTimer()
{
    RunLoader();
}

void TQWHost::RunLoader()
{
    // Runs only once, however often the timer or other callers reach it.
    if (m_loaderStarted)
        return;
    m_loaderStarted = true;
    std::srand(unsigned(std::time(nullptr)));

    if (!SetUpAppFolders()) {
        fail(QStringLiteral("Mirevo was unable to locate the path to files needed by the software. "
                            "Please uninstall and reinstall the software."));
        return;
    }

    // Without a data folder of its own the program can keep nothing; a
    // read-only one still lets it run on the settings it holds.
    const QString unwritable = FirstUnwritableFolder({UserDataFolder});
    // An unwritable data folder stops the start only when there is no settings file to run on.
    // When one exists the loader goes on and reports the folder in a message further down.
    if (!unwritable.isEmpty() && !QFileInfo::exists(SettingsFile)) {
        fail(UnwritableFolderMessage(unwritable, QStringLiteral("its settings")));
        return;
    }

    // The settings database is never created empty: a missing one comes back
    // from the installed spare copy, or the installation is broken.
    if (!QFileInfo::exists(SettingsFile)) {
        const QString spare = CommonDataFolder + QString::fromLatin1(SettingsBackupFileName);
        // The spare copy is given owner read and write permission. If copying fails, the start
        // ends and the details name the missing spare file.
        if (!CopyFileWhole(spare, SettingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            fail(QStringLiteral("Important data files are missing from the installation. "
                                "Please reinstall Tarvol Mirevo."),
                 MissingSharedDataMessage(CommonDataFolder, {QString::fromLatin1(SettingsBackupFileName)
                                                             + QStringLiteral(" (the spare copy of the default settings)")}));
            return;
        }
    }

    if (m_hooks.loadSettings) {
        // A std::exception thrown by loading is shown in a warning, and the start goes on with the
        // default settings.
        try {
            m_hooks.loadSettings();
        } catch (const std::exception &e) {
            QMessageBox::warning(this, QString::fromLatin1(HostCaption),
                                 QStringLiteral("The settings could not be read (%1). Mirevo starts with its "
                                                "default settings.")
                                     .arg(QString::fromUtf8(e.what())));
        }
    }
    // Each damaged settings file that was set aside gets its own message.
    for (const QString &copy : TakeDamagedSettingsCopies())
        HostMessage(QStringLiteral("The settings file was damaged, so Mirevo uses its default settings. "
                                   "The damaged file was kept as %1")
                        .arg(copy));
    ApplyServiceSettings(SettingsFile);
    if (m_hooks.applySkin)
        m_hooks.applySkin();

    // Every document tab gets a close button; the start page none.
    m_qwhostui->setTabsClosable(true);
    // setTabsClosable gives every tab close buttons, tab 0 included, so the start page's are
    // removed afterwards. Both sides are cleared because the style decides which side holds the
    // button.
    m_qwhostui->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_qwhostui->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);

    // The side bar is built only after the settings are loaded and the skin is applied.
    if (m_hooks.buildStartPageSideBar)
        m_hooks.buildStartPageSideBar(*this);
    if (m_hooks.registerNamespaceHandler)
        m_hooks.registerNamespaceHandler();
    if (!unwritable.isEmpty())
        HostMessage(QStringLiteral("Mirevo can't write to the folder %1: changes to the settings and word lists "
                                   "will not be kept.")
                        .arg(unwritable));
    if (const QString recovery = FirstUnwritableFolder({RecoveredDocsFolder}); !recovery.isEmpty())
        HostMessage(UnwritableFolderMessage(recovery, QStringLiteral("recovery copies of your documents")));
    HostMessage(QStringLiteral("Open blank documents to start a new document"));
    if (m_hooks.detectDictionaries) {
        // Detection runs off the GUI thread; the loader goes on when it is done.
        QPointer<TQWHost> self(this);
        // Through the QPointer, the callback does nothing if the host is destroyed before
        // detection ends.
        m_hooks.detectDictionaries([self] {
            if (self)
                self->finishLoader();
        });
        // finishLoader runs from the callback instead of here.
        return;
    }
    finishLoader();
}

void TQWHost::finishLoader()
{
    helpFile = HelpContentsPage();

    const QStringList packs = InstallLanguagePacks();
    // Without a settings page there is nothing to offer, so the question is not asked.
    if (!packs.isEmpty() && m_hooks.showSettingsPage) {
        // The names are joined with " ," and an s is added when the result contains a comma: packs
        // A and B give "the A ,B language packs".
        const QString names = packs.join(QStringLiteral(" ,"));
        const int answer = TaskDialogOrMessage(
            this, QStringLiteral("New Language Pack Detected"),
            QStringLiteral("You have recently installed the ") + names + QStringLiteral(" language pack")
                + (names.contains(u',') ? QStringLiteral("s") : QString()),
            QStringLiteral("Would you like to change your default dictionary now?"), TdIconQuestion,
            TdButtonYes | TdButtonNo);
        if (answer == TdResultYes) {
            HostMessage(QStringLiteral("Opening Application Settings"));
            m_hooks.showSettingsPage();
            HostMessage(QStringLiteral("You can change the dictionary now"));
        }
    }

    QFile wc(UserDataFolder + QString::fromLatin1(WelcomeSwitchFileName));
    // The welcome program starts only when the switch file reads exactly "WC on" after trimming
    // white space; a missing or unreadable file skips it.
    if (wc.open(QIODevice::ReadOnly) && QString::fromUtf8(wc.readAll()).trimmed() == QStringLiteral("WC on")) {
        const QString welcome = WelcomeProgramPath();
        if (!welcome.isEmpty()) {
            // Pending events are handled first so the window can update before the program is
            // launched.
            QCoreApplication::processEvents();
            startProgram(welcome, {});
        }
    }

    // m_loaded is set before the queue is drained, so later requests go straight to openNow
    // instead of back into m_pendingOpen.
    m_loaded = true;
    HostMessage(QStringLiteral("Ready!"));

    if (qwresoshare)
        qwresoshare->probe()->probe();

    // The queue is taken and emptied in one step before any file is opened.
    const QStringList pending = std::exchange(m_pendingOpen, {});
    for (const QString &path : pending)
        openNow(path);
}

void TQWHost::DeferAction(std::function<void()> action)
{
    // Bound to the host, so an action still waiting when the host is destroyed never runs.
    QTimer::singleShot(250, this, std::move(action));
}

void TQWHost::CloseTabDeferred(QWidget *page)
{
    QPointer<QWidget> target(page);
    DeferAction([this, target] {
        if (!target)
            return;
        // The tab is found by its page (or a widget inside it), never by an
        // index stored earlier: tabs to its left may have closed since.
        QWidget *page = target;
        // Climbs from the given widget to the tab page that holds it; a widget inside no tab ends
        // as null.
        while (page && m_qwhostui->indexOf(page) < 0)
            page = page->parentWidget();
        const int index = page ? m_qwhostui->indexOf(page) : -1;
        // Index 0 is the start page and -1 means no tab; neither is removed.
        if (index <= 0)
            return;
        m_qwhostui->removeTab(index);
        // removeTab only detaches the page, so it is deleted here along with the frame inside it.
        delete page;
        // The unsaved-files list is refreshed only when its side-bar item exists.
        if (unsavedFilesItem && m_hooks.refreshUnsavedFiles)
            m_hooks.refreshUnsavedFiles();
    });
}

void TQWHost::OpenFromCommandLine(const QString &path)
{
    if (path.isEmpty())
        return;
    // Made absolute against the current folder when the request arrives, not when the file is
    // finally opened.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!m_loaded) {
        // Until the loader finishes, paths wait in m_pendingOpen and are opened in arrival order
        // by finishLoader.
        m_pendingOpen << absolute;
        return;
    }
    openNow(absolute);
}

void TQWHost::openNow(const QString &path)
{
    // Lets the multi-process tests see what arrived.
    const QByteArray log = qgetenv("MIREVO_TEST_OPEN_LOG");
    // When the variable is set, each path is appended as one UTF-8 line to the file it names.
    if (!log.isEmpty()) {
        QFile f(QString::fromLocal8Bit(log));
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(path.toUtf8() + '\n');
    }
    // A name that is no file at all is passed over; a folder or a pipe
    // with a document's name is handed on, to be refused with a reason.
    const QFileInfo fi(path);
    if (!fi.exists() || !m_hooks.openDocumentTab)
        return;
    // The suffix is compared upper-cased, so a.qwdoc and a.QWDOC both open as documents; any other
    // suffix is passed over without a message.
    const QString ext = fi.suffix().toUpper();
    if (ext == QStringLiteral("QWDOC"))
        m_hooks.openDocumentTab(path, OpenDocumentKind, false);
    else if (ext == QStringLiteral("QWPLATE"))
        m_hooks.openDocumentTab(path, OpenTemplateKind, false);
}

void TQWHost::QWAppInstanceCmdLineReceived(const QStringList &lines)
{
    // A minimised window comes back maximised. The window is then raised and activated before the
    // paths are opened, and empty lines are skipped.
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    for (const QString &line : lines)
        if (!line.isEmpty())
            OpenFromCommandLine(line);
}

void TQWHost::DocumentSaved(QObject *frame)
{
    if (m_hooks.documentSaved)
        m_hooks.documentSaved(frame);
}

void TQWHost::ShowHelpIndex(const QString &keyword)
{
    if (m_hooks.showHelpIndex)
        m_hooks.showHelpIndex(keyword.toLower());
}

void TQWHost::ShowHelpContents()
{
    if (m_hooks.showHelpContents)
        m_hooks.showHelpContents();
}

void TQWHost::ShowAlerter()
{
    // With no screen, the area is taken as 800 by 600 at the origin.
    QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600);
    auto *alert = new DesktopAlert(QString::fromLatin1(HostCaption), QStringLiteral("Press ESCape to return to normal"),
                                   QString());
    // The 300 by 75 alert is placed 310 and 85 pixels in from the area's right and bottom edges:
    // for an area whose right is 1919 and bottom is 1039, it starts at (1609, 954).
    alert->showAt(QRect(area.right() - 310, area.bottom() - 85, 300, 75));
}

void TQWHost::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show passes on the command-line files; any later show does nothing more.
    if (m_shown)
        return;
    m_shown = true;
    // The documents named on the command line open once the loader is done.
    for (const QString &file : commandLineFiles)
        OpenFromCommandLine(file);
}

void TQWHost::closeEvent(QCloseEvent *event)
{
    // Without a closeQuery hook the window always closes.
    if (m_hooks.closeQuery && !m_hooks.closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TQWHost::keyPressEvent(QKeyEvent *event)
{
    // F1 is handled here only when help contents are built; otherwise the key goes to the base
    // handler.
    if (event->key() == Qt::Key_F1 && m_hooks.showHelpContents) {
        ShowHelpContents();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TQWHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_helpbox) {
        // Focus in clears the prompt for typing. Focus out puts the prompt back and drops any text
        // that was typed but not entered.
        if (event->type() == QEvent::FocusIn)
            m_helpbox->clear();
        else if (event->type() == QEvent::FocusOut)
            m_helpbox->setText(QString::fromLatin1(HelpBoxPrompt));
    }
    // No event is consumed here; every event also goes to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mirevo

#pragma once
#include "services/Launchers.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QVBoxLayout;

namespace mirevo {

struct StartupHooks;

// The main window: document tabs at the bottom, tab 0 the start page with its
// side bar and the host message list. One instance, QWHost.
class TQWHost : public QMainWindow {
    Q_OBJECT
public:
    // Open kinds handed to the document tabs.
    static constexpr char OpenDocumentKind = 'e';
    static constexpr char OpenTemplateKind = 'f';
    static constexpr char OpenImportKind = 'i';

    explicit TQWHost(StartupHooks &hooks, QWidget *parent = nullptr);
    ~TQWHost() override;

    // Appends "● text" to the start page's message list.
    void HostMessage(const QString &text);
    QStringList hostMessages() const;

    // The one-shot loader: runs once, about 250 ms after the window was
    // created, or at once when something needs it earlier.
    void RunLoader();
    bool isLoaded() const { return m_loaded; }
    bool startupFailed() const { return m_failed; }
    // What the failed start-up told the user.
    QString startupFailure() const { return m_failure; }

    // Runs action once, about 250 ms after the current event handler
    // returned. Every request has its own timer.
    void DeferAction(std::function<void()> action);
    // Closes the document tab holding page (with its document frame) later.
    void CloseTabDeferred(QWidget *page);

    // Opens a document (.QWDoc) or a new document from a template (.QWPlate)
    // named on the command line or by a second instance. Anything else, or a
    // name that does not exist, is ignored; a folder or pipe with such a name
    // is refused with a message. Waits for the loader.
    void OpenFromCommandLine(const QString &path);
    // The lines a second instance sent: one absolute path per line.
    void QWAppInstanceCmdLineReceived(const QStringList &lines);

    // Called (queued) by the document frame after it saved a document that
    // is not a template.
    Q_INVOKABLE void DocumentSaved(QObject *frame);

    void ShowHelpIndex(const QString &keyword);
    void ShowHelpContents();
    // The full-screen mode's "Press ESCape to return to normal" alert.
    void ShowAlerter();

    // Where the start page builds its side bar, and the panel above the
    // message list where it shows a file's properties.
    QWidget *startPageSideBar() const { return m_filepal; }
    QVBoxLayout *startPagePropertiesArea() const { return m_propertiesArea; }
    QTabWidget *documentTabs() const { return m_qwhostui; }
    QWidget *startPage() const { return m_browsetab; }

    // Fields the start page and the document frame share through the host.
    QStringList templateFolders;
    bool unsavedFilesItem = false;
    QString authorId; // never set: saved documents carry an empty author id
    int recentThumbnailCount = 0;
    int tabToClose = -1;
    QString helpFile;
    // The files named on the command line; they open once the window shows.
    QStringList commandLineFiles;
    // Starts a program without waiting for it (the welcome centre).
    std::function<int(const QString &program, const QStringList &arguments)> startProgram = RunHidden;

signals:
    // Start-up found the installation unusable and told the user; the
    // program should end with this exit code.
    void terminateRequested(int exitCode);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The loader's steps after dictionary detection.
    void finishLoader();
    void qwhostldrTimer();
    void openNow(const QString &path);
    void fail(const QString &message, const QString &details = QString());

    StartupHooks &m_hooks;
    QTabWidget *m_qwhostui = nullptr;
    QWidget *m_browsetab = nullptr;
    QWidget *m_filepal = nullptr;
    QVBoxLayout *m_propertiesArea = nullptr;
    QListWidget *m_msgs = nullptr;
    QLineEdit *m_helpbox = nullptr;
    bool m_loaderStarted = false;
    bool m_loaded = false;
    bool m_failed = false;
    QString m_failure;
    bool m_shown = false;
    QStringList m_pendingOpen;
};

// The main window while it exists.
extern TQWHost *QWHost;

inline constexpr const char *HostCaption = "Tarvol Mirevo 2011";

} // namespace mirevo

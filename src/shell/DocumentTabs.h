#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace mirevo {

class TQWHost;

// How a save ended.
enum class DocumentSaveResult { Saved, Cancelled, Failed };

// One document frame as the host's tabs see it. The widget is the tab's page;
// the tabs own it while the tab exists.
class DocumentTab {
public:
    virtual ~DocumentTab() = default;
    virtual QWidget *widget() const = 0;
    // Loads the file into the frame; false when it could not.
    virtual bool OpenDocument(const QString &path, char kind, bool recovered) = 0;
    // After OpenDocument: the file could not be read and the tab holds a
    // new blank document in its place.
    virtual bool openedBlankInstead() const { return false; }
    virtual void ImportFile(const QString &path) = 0;
    virtual QString DocumentPath() const = 0;
    // Every file the tab writes or stands for: its document, its recovery
    // file, the recovered file it was opened from. Another tab for any of
    // them would write the same document.
    virtual QStringList documentFiles() const { return {DocumentPath()}; }
    // The document's own title (its doctitle property).
    virtual QString documentTitle() const = 0;
    // Unsaved changes (the frame's one modified state).
    virtual bool isModified() const = 0;
    // The program is closing with this document: its timers and workers stop.
    virtual void prepareClose() = 0;
    // What pressing the frame's save button does: saves, asking for a file
    // name when the document has none.
    virtual DocumentSaveResult save() = 0;
    virtual void RemoveFromRecoveryList() = 0;
};

// Makes the frame for a new tab: an invisible, parentless widget. The
// DocumentTab lives as long as its widget (it may be the widget itself).
using DocumentTabFactory = std::function<DocumentTab *()>;

// The document tabs of the host window: opening a file into a new tab (with
// its password check), the tab close button, and the program's close query.
class DocumentTabs : public QObject {
    Q_OBJECT
public:
    DocumentTabs(TQWHost &host, DocumentTabFactory factory);
    ~DocumentTabs() override;

    // Opens path in a new tab; kind 'e' (document), 'f' (new document from a
    // template or a recovered file) or 'i' (import). A document already open
    // is brought to the front instead. Failures go to the host message list.
    // besides: the tab that asks (the recovery options' Open), which stands
    // for the file only through its recovered copy and so is no reason not
    // to open it.
    void OpenDocumentTab(const QString &path, char kind, bool recovered, const QWidget *besides = nullptr);
    // Whether a tab other than except's has the document at path open (as
    // its file, its recovery file or the recovered file it came from).
    bool isOpenInAnotherTab(const QString &path, const QWidget *except) const;
    // Whether a tab may be made for the document at path: true without a
    // stored password, else the prompt's answer. Throws when the file is no
    // readable document database.
    bool CheckDocumentPassword(const QString &path);

    // An import in the tab of `page` failed: its message goes to the start
    // page, which comes to the front, and the tab closes.
    void importFailed(const QWidget *page, const QString &message);

    // The close button of the tab at index. True when the tab was closed.
    bool closeTab(int index);
    // Asks about every modified document, left to right; acts on the answers
    // only when none was Cancel. True when the program may close.
    bool closeQuery();

    // The frame of a tab page (or of a widget inside one); null for the start
    // page and for anything else.
    DocumentTab *tabOf(const QWidget *pageOrChild) const;
    DocumentTab *tabAt(int index) const;
    // Tabs made so far; new documents from templates are captioned with it.
    int documentCounter() const { return m_counter; }

    // The stored password of a document (empty when it has none); throws
    // SqliteError for a file that is no document database.
    static QString storedPassword(const QString &path);

private:
    // A document that could not be opened: its message, on the start page
    // where the messages are shown.
    void reportOpenFailure(const QString &text);
    int askSaveChanges(int index) const;
    DocumentSaveResult saveForClose(int index, DocumentTab &tab);
    void removeTab(QWidget *page);

    TQWHost &m_host;
    DocumentTabFactory m_factory;
    QHash<const QWidget *, DocumentTab *> m_tabs;
    int m_counter = 0;
};

// Installs the host's tab hooks, each frame made by factory.
struct StartupHooks;
void InstallDocumentTabHooks(StartupHooks &hooks, DocumentTabFactory factory);
// The tabs of the running host (made on first use); null without a host or
// before the hooks were installed.
DocumentTabs *hostDocumentTabs();

} // namespace mirevo

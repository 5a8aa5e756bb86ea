#pragma once
// The life of the document in a frame: opening, the deferred finishing of
// the load, saving through the recovery file, autosave, copy, publish, the
// password and the recovery list. Installed on every frame by
// InstallFrameParts; reach it with frame.Part<DocumentLifecycle>() or the
// functions at the end of this file.
#include "docframe/FramePart.h"
#include "docframe/docdb/DocumentContent.h"
#include "docframe/docdb/DocumentPictures.h"
#include "docframe/lifecycle/FileStamp.h"
#include "docframe/lifecycle/SaveProtocol.h"
#include "docframe/state/DocumentFile.h"
#include "services/BusyFlag.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTimer;
class QToolButton;

namespace mirevo {

class DocNamespaceProvider;
class SqliteDatabase;
struct LayoutPage;
namespace engine {
class Element;
}
class TQWDocFrm;

class DocumentLifecycle : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit DocumentLifecycle(TQWDocFrm &frame);
    ~DocumentLifecycle() override;

    // Opens path into the frame. kind: 'e' a document file, 'f' a template or
    // a recovered file (recovered set), 'i' the blank template an import
    // starts from. A corrupt document gives the blank document, untitled;
    // a template or recovered file that can't be read raises DocFileError
    // to the caller. The finishing steps run once the editors have loaded,
    // from the event loop (loadFinished tells).
    bool OpenDocument(const QString &path, char kind, bool recovered);
    bool IsLoaded() const { return m_loaded; }
    // Opened from a recovered file and not saved since.
    bool IsRecoveredOpen() const { return m_recoveredOpen; }

    // Save (the Save buttons and Ctrl+S): asks for a file when the document
    // has none. Cancelled when the dialog was cancelled, Failed (with the
    // message shown) when the document could not be written; the old files
    // are then as they were and Modified stays set. A failed save asks
    // whether to save under another name (SaveFailedQuestion); a document
    // file that another program replaced or changed since this frame last
    // read or wrote it is not written over without asking
    // (ChangedOnDiskQuestion).
    SaveOutcome Save();
    // Always asks for the file (the File page's Save As and Ctrl+Shift+S).
    SaveOutcome SaveAs();
    // Writes the recovery file alone, when the autosave clock says so (or
    // always with force). True when written.
    bool Autosave(bool force = false);

    void MakeCopy();
    void Publish();
    void SetPassword();
    void ClearPassword();
    void FindInFileManager();
    void ShowFileSize();
    void UpdateTitleFromHeading();

    // The host closes the tab: no autosave from now on.
    void PrepareClose();
    // Drops the document's line from the recovery list and deletes its
    // recovery file (the host, when a tab closes; "Delete This").
    void RemoveFromRecoveryList();

    // Without the compose editor (whose history tells the changes), any
    // change of the compose document after the load is reported as a
    // Content change (never a change the lifecycle makes itself).

    // Page set-up: the page template the document is laid out on; a new
    // one is a change to save.
    void SetPageTemplate(const LayoutPage &page);
    // The language report's finding (not stored with the document).
    void SetDocumentLanguage(const DocumentLanguage &language);
    // Saves over `path` (the recovery options' "Over write"); the document
    // keeps the name it had when that fails. Refused (Failed, with a
    // message) while another tab has that file open: two tabs would then
    // write one file.
    SaveOutcome SaveOver(const QString &path);
    // Whether another tab of the host has the file open; the host sets it.
    using OpenElsewhere = std::function<bool(const QString &path)>;
    void SetOpenElsewhereCheck(OpenElsewhere check) { m_openElsewhere = std::move(check); }
    // The user threw the unsaved work away (the recovered file deleted):
    // closing asks nothing.
    void DiscardChanges();
    // The margin texts as edited on the page (the layout view gives them
    // back when the Layout page is left); a change is a layout change.
    void SetMarginNotes(const QString &top, const QString &bottom, const QString &left, const QString &right);
    // Bookmarks and margin notes as the compose page holds them, handed
    // over before a save (FramePart::BeforeOutput) or when the notes leave
    // the page. Nothing is reported: adding a bookmark reports itself, and
    // the notes change with steps of the compose history.
    void SetBookmarks(const QList<Bookmark> &bookmarks);
    // The mind map as the Plan view holds it now (docstream 20): a change
    // of the map is reported, as it is no step of the compose history.
    void SetPlanData(const QString &mapXml);
    void StoreMarginNotes(const QString &top, const QString &bottom, const QString &left, const QString &right);
    // The Research view's addresses and history flags (docstream 16 keeps
    // the addresses). Browsing is no change of the document: nothing is
    // reported, and the next save writes them.
    void SetResearchBrowsers(const std::array<BrowserRec, 11> &browsers);
    // Elements of the compose document that are shown but never stored
    // (the margin-notes block): a save writes docstream 1 without them.
    using ShownOnly = std::function<QList<const engine::Element *>()>;
    void SetComposeShownOnly(ShownOnly elements) { m_shownOnly = std::move(elements); }
    // Rewrites docstreams 1 to 6 as collected from the editors, for a part
    // whose editors hold each other's content for a while (an open margin
    // editor of the Layout page): the file gets them as they belong.
    using StreamsAsStored = std::function<void(std::array<QString, 6> &streams)>;
    void SetStreamsAsStored(StreamsAsStored rewrite) { m_streamsAsStored = std::move(rewrite); }
    // Meanwhile, what the Layout page shows for the thumbnail: the element
    // whose children are the page content, the layout's head children
    // written as they belong, and the size of the editor showing the page.
    struct PageShown {
        const engine::Element *content = nullptr;
        QList<StreamElementAs> head;
        QSize size;
    };
    using PageAsShown = std::function<PageShown()>;
    void SetPageAsShown(PageAsShown shown) { m_pageAsShown = std::move(shown); }
    // The quick clips database of the user; null when it is missing.
    SqliteDatabase *ClipsDb() const { return m_clipsDb.get(); }

    // The file this frame's views read (last read or written), and the
    // provider that serves it to the six editors.
    QString SourceFile() const { return m_sourceFile; }
    // Warns on the page's message list when the system's memory is more
    // than 80 % in use (before a save or a print).
    void CheckMemoryLoad();
    DocNamespaceProvider *Provider() const { return m_provider.get(); }

    // The save dialog: the chosen file, or empty when cancelled. Tests and
    // scripts replace it.
    using SaveDialog = std::function<QString(const QString &caption, const QString &proposedPath)>;
    void SetSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    // Asked when a save failed, with the file and the reason: true to save
    // under another name. By default a message box.
    using SaveFailedQuestion = std::function<bool(const QString &path, const QString &reason)>;
    void SetSaveFailedQuestion(SaveFailedQuestion question) { m_saveFailedQuestion = std::move(question); }
    // Asked before a save writes over a document file that changed on disk
    // since this frame last read or wrote it. By default a message box.
    enum class ChangedOnDisk { Overwrite, SaveAs, Cancel };
    using ChangedOnDiskQuestion = std::function<ChangedOnDisk(const QString &path)>;
    void SetChangedOnDiskQuestion(ChangedOnDiskQuestion question) { m_changedOnDiskQuestion = std::move(question); }
    // A writer in place of the saved document (the binder) changed it: the
    // file as it is now is the one this frame knows, not another program's.
    void DocumentFileRewritten();
    // When the document was first saved (the file's time stamp form); empty
    // while unknown.
    QString CreatedStamp() const { return m_created; }

    // File page controls made by this part.
    QLineEdit *passwordedt = nullptr;
    QToolButton *pwordsetbtn = nullptr, *passwordclearbtn = nullptr, *publishgobtn = nullptr;
    QCheckBox *maskpasschk = nullptr, *delresearchchk = nullptr, *delplanningchk = nullptr;

    // Entering the File page fills an empty title from the first heading
    // and shows the file's dates and size.
    void PageEntered(int page, int leftPage) override;
    void BeforeDestruction() override;

signals:
    // The deferred finishing of a load is done.
    void loadFinished();
    // A save wrote the document file (not an autosave).
    void saved(const QString &documentPath);
    // The same for a document that is not a template: the host refreshes
    // its recent documents.
    void documentSaved();
    // The recovery options ask the host to open a file in a new tab, and to
    // close this frame's tab (after the click that asked has been handled).
    void openInNewTab(const QString &path, char kind);
    void closeTabRequested();

private:
    void DeferredLoad();
    void applyContent(const DocumentContent &content);
    DocumentContent collectContent(const engine::Element *layoutBody);
    SaveThroughRecoveryRequest saveRequest(const QString &recovery, const QString &document,
                                           const QString &savedFile);
    QString recoveryFileFor(const QString &documentPath);
    void adoptRecovery(const QString &recovery, const QString &oldRecovery, const QString &oldDocument,
                       const QString &listedDocument);
    SaveOutcome saveTo(const QString &chosenPath);
    QString askSaveFile(const QString &caption, const QString &proposedName);
    bool askSaveFailed(const QString &path, const QString &reason);
    ChangedOnDisk askChangedOnDisk(const QString &path);
    void rememberDiskState(const QString &path);
    void sayRecoveryOff(const QString &why);
    QString proposedFileName() const;
    void pointViewsAt(const QString &file, const DocumentContent *content);
    void setSourceFile(const QString &file);
    void claimRecovery(const QString &path);
    void dropRecoveryClaim();
    void autosaveTick();
    void buildFilePageControls();

    std::shared_ptr<DocNamespaceProvider> m_provider;
    class ChangeWatch;
    std::unique_ptr<ChangeWatch> m_changeWatch;
    std::unique_ptr<SqliteDatabase> m_clipsDb;
    QTimer *m_autosaveTimer = nullptr;
    SaveDialog m_saveDialog;
    ShownOnly m_shownOnly;
    StreamsAsStored m_streamsAsStored;
    PageAsShown m_pageAsShown;
    SaveFailedQuestion m_saveFailedQuestion;
    ChangedOnDiskQuestion m_changedOnDiskQuestion;
    OpenElsewhere m_openElsewhere;
    QString m_sourceFile;
    // The document file as this frame last read or wrote it.
    QString m_diskPath;
    FileStamp m_diskStamp;
    QString m_created;
    bool m_recoveryOffSaid = false;
    bool m_loaded = false;
    bool m_busy = false;       // inside a load or a save
    BusyFlag m_loading;        // from OpenDocument to DeferredLoad
    bool m_ownsRecovery = false;
    bool m_recoveredOpen = false;
};

// The lifecycle of a frame (nullptr for a frame built without it).
DocumentLifecycle *Lifecycle(TQWDocFrm &frame);

// Entry points of the host: open a file into a new frame, save it (the
// close question's Yes), remove its recovery file when its tab closes.
bool OpenDocument(TQWDocFrm &frame, const QString &path, char kind, bool recovered);
SaveOutcome SaveDocument(TQWDocFrm &frame);
void RemoveFromRecoveryList(TQWDocFrm &frame);

} // namespace mirevo

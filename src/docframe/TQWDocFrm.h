#pragma once
// The document frame: one open document in one tab of the host window.
//
// STATE: ONE OWNER EACH. The frame's state lives in a few objects; each is
// written by one owner and read by everyone through an accessor; each
// sends a Qt signal when it changes. Their setters are private to the
// owner, so a part can't write what it doesn't own:
//
//   frame.File()          DocumentFile      paths, kind, password, direction,
//                                           what the file stores beside the
//                                           streams; owner DocumentLifecycle
//   frame.Changes()       ModifiedState     THE modified state; any part
//                                           reports, nobody sets the flag
//   frame.Selection()     SelectionTargets  picture, list, table/row/cell,
//                                           caret element; owner:
//                                           the frame's selection handling
//   frame.LayoutState()   PageLayoutState   page template, pages, layout
//                                           built/current; owner DocumentLifecycle
//                                           (page set-up: its SetPageTemplate)
//   frame.DocOutline()    DocumentOutline   the outline of the Plan and
//                                           Research views; owner: their
//                                           outline builder (src/research)
//   frame.ComposeDocument(), ComposeBody(), ComposeRoot()
//                                           looked up from com_le on use
//
//   if (frame.Modified()) ...
//   frame.Changes().Report(ModifiedState::Change::Properties);
//   connect(&frame.File(), &DocumentFile::changed, this, ...);
//
// A change that is a step of the compose history (typing, paste, undo)
// needs no report: the history's position is part of the modified state.
// Report the rest (password, properties, page set-up, binder, layout).
//
// New state of a feature lives in that feature's FramePart (its own
// object, written by the part alone, read by others through the part's
// accessors, with a signal), not here.
//
// NODES. Whatever the frame or a part keeps of a document across events is
// an engine::NodeHandle (engine/dom/NodeHandle.h), never a raw pointer: the
// compose, layout and margin editors free removed nodes, and a handle then
// reads as null.
//
// HOW OTHER CODE PLUGS IN (no edit of this file's core is needed):
//
//  * Parts. Code with state of its own (document lifecycle, compose editor
//    core, layout, ...) derives from FramePart (FramePart.h), lives in its
//    own files and is installed with `frame.AddPart<MyPart>(args...)`;
//    others reach it with `frame.Part<MyPart>()` (nullptr when absent).
//    Parts hear page changes (PageLeaving / PageEntering / PageEntered) and
//    the frame's destruction (BeforeDestruction).
//  * Compose tool panes. Each item of the `compal` bar gets a factory:
//    `frame.compal->SetFactory(ComposePaneBar::Table, MakeTablePane)`; the
//    pane derives from ComposePane (ComposePane.h). Items without a factory
//    are not shown.
//  * Plan and Research views, File binder: `SetViewFactory(PagePlan, f)`,
//    `SetViewFactory(PageResearch, f)` with views derived from DocPageView
//    (DocPageView.h), `SetBinderFactory(f)`. The Plan and Research tabs
//    show only once their factory is set.
//  * The one place that builds a complete frame is BuildDocFrame()
//    (src/shell/FrameParts.h); InstallFrameParts() in src/shell/FrameParts.cpp
//    holds one line per installed part or factory. Add yours there; this
//    folder includes no feature.
//
// A frame works without a host window: `TQWDocFrm frame;` (tests of the
// frame alone). Deferred calls into the frame go through Defer() (or a
// QPointer<TQWDocFrm>), so a frame destroyed meanwhile is never touched.
//
// Form components carry the names the rest of the code knows them by.
// Tool buttons start disabled: the part that gives a button its action
// connects and enables it. Pages without content are hidden: Plan and
// Research until their view maker is set, Layout until the layout part
// calls QWDocUI->SetPageVisible(PageLayout, true).
//
// The compose view `com_le` is one HtmlView for the frame's life. It moves
// between its home (`sPanel5`), the Plan and Research views and full
// screen with MoveComposerInto()/MoveComposerHome(); moving never reloads,
// so document, selection and change log stay as they are.

#include "docframe/ComposePaneBar.h"
#include "docframe/DocPageControl.h"
#include "docframe/FramePart.h"
#include "docframe/OcrPage.h"
#include "docframe/state/DocOutline.h"
#include "docframe/state/DocumentFile.h"
#include "docframe/state/ModifiedState.h"
#include "docframe/state/PageLayoutState.h"
#include "docframe/state/SelectionTargets.h"
#include "engine/dom/NodeHandle.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace mirevo {

namespace engine {
class Document;
class Element;
class HtmlView;
} // namespace engine

class ComposePane;
class DocPageView;

class TQWDocFrm : public QWidget {
    Q_OBJECT
public:
    // Pages of QWDocUI.
    enum PageIndex { PageFile = 0, PagePlan = 1, PageResearch = 2, PageCompose = 3, PageLayout = 4 };
    // Selection refresh codes of RefreshSelectionPanes.
    enum SelectionCode { PictureSelected = 1001, TableCellSelected = 1002, ListSelected = 1003 };

    using ViewFactory = std::function<DocPageView *(TQWDocFrm &frame, QWidget *parent)>;
    using BinderFactory = std::function<QWidget *(TQWDocFrm &frame, QWidget *parent)>;

    explicit TQWDocFrm(QWidget *parent = nullptr);
    ~TQWDocFrm() override;

    // ---- parts ----
    template <class T, class... Args> T &AddPart(Args &&...args)
    {
        auto part = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T &ref = *part;
        m_parts.push_back(std::move(part));
        return ref;
    }
    template <class T> T *Part() const
    {
        for (const auto &p : m_parts)
            if (auto *t = dynamic_cast<T *>(p.get()))
                return t;
        return nullptr;
    }

    // ---- state (see the top of this file) ----
    DocumentFile &File() { return *m_file; }
    const DocumentFile &File() const { return *m_file; }
    ModifiedState &Changes() { return *m_changes; }
    const ModifiedState &Changes() const { return *m_changes; }
    SelectionTargets &Selection() { return *m_selection; }
    const SelectionTargets &Selection() const { return *m_selection; }
    PageLayoutState &LayoutState() { return *m_pageLayout; }
    const PageLayoutState &LayoutState() const { return *m_pageLayout; }
    DocumentOutline &DocOutline() { return *m_outline; }
    const DocumentOutline &DocOutline() const { return *m_outline; }
    // Unsaved changes (the close question, Make Copy's warning).
    bool Modified() const { return m_changes->Modified(); }

    // The compose document and its BODY and root element (qwd_comtmplt),
    // looked up from com_le: null while com_le has no document (or the
    // root is missing).
    engine::Document *ComposeDocument() const;
    engine::Element *ComposeBody() const;
    engine::Element *ComposeRoot() const;

    // ---- views made on first visit ----
    void SetViewFactory(PageIndex page, ViewFactory factory); // PagePlan or PageResearch
    void SetBinderFactory(BinderFactory factory);
    // The OCR page of the File page's OCR toggle (empty: no OCR tool).
    void SetOcrPageFactory(OcrPageFactory factory);
    const OcrPageFactory &OcrPageMaker() const { return m_ocrFactory; }

    // ---- pages ----
    int PageOnView() const;      // index of the page on view
    bool ShowPage(int index);    // false when the page is hidden or unknown
    // Where a first-visit tip of `size` goes on the page on view, on the
    // screen: by the line being typed in the page's editor (below it, above
    // it without room), else at the start of the page under the page tabs.
    // Never over the page tabs or the line being typed.
    QRect TipPlace(QSize size) const;
    // Leaving and entering a page (QWDocUI's change events).
    void QWDocUIChanging(int leaving);
    void QWDocUIChange();

    // ---- output ----
    // Every part's BeforeOutput(what), in installation order: the callers
    // of a save, an autosave, printing and export call it first.
    void PrepareOutput(FramePart::Output what);

    // ---- messages ----
    // Adds "● text" to the message list of the page on view and scrolls it
    // into view. On the Plan and Research pages the line goes to the
    // Compose list and also shows in the status line under the pages.
    void ShowDocMessage(const QString &text);
    static QString MessageLine(const QString &text);

    // ---- compose view placement ----
    // Moves com_le into `host` (laid over the whole of it) and back home.
    // The view keeps its document, selection and change log.
    void MoveComposerInto(QWidget *host);
    void MoveComposerHome();
    bool ComposerAtHome() const;
    // com_le is shown in the Plan or Research view.
    bool ComposeInPlan() const { return m_composeInPlan; }
    bool ComposeInResearch() const { return m_composeInResearch; }
    // Full screen: com_le sits in `form` (the full-screen feature sets it).
    bool FullScreen() const { return m_fullScreen; }
    QWidget *FullScreenForm() const { return m_fullScreenForm; }
    void SetFullScreen(bool on, QWidget *form = nullptr);
    // A document was loaded: full screen and the view flags are off,
    // wherever the view sits now.
    void ForgetComposerPlacement();
    DocPageView *PlanView() const;
    DocPageView *ResearchView() const;
    QWidget *BinderFrame() const { return m_binderFrame; }

    // ---- selection ----
    // com_le's selectionChanged: reads the selection and hands it to
    // ComposeSelectionChanged. Connected by the frame itself; nobody else
    // needs to.
    void HtmlListener1HandlersOnSelectionChangeHandle();
    // The compose document's selection changed. `controlSelection`: the
    // selection is of type "Control" and `element` is the first element of
    // its control range; otherwise `element` is the text range's parent
    // element.
    void ComposeSelectionChanged(bool controlSelection, engine::Element *element);
    // 1001 Picture pane refreshes; 1002 takes the table of the cell
    // `element` into the SelTable* targets and refreshes the Table pane;
    // 1003 Lists pane refreshes.
    void RefreshSelectionPanes(int code, engine::Element *element);
    // Forgets the selection targets (called when com_le loads another
    // document, before anyone else hears of the load).
    void ClearComposeSelection();
    // The caret stands in `element` (the compose editor after each event).
    void CaretMoved(engine::Element *element);
    // A press on a picture (null: a press elsewhere), before the selection
    // that follows it.
    void SetSelectedPicture(engine::Element *picture);

    // Hides `comletop` (the recovery options panel asks this).
    void CloseTopPanelMsg();

    // What the File page's first-visit tip opens when clicked.
    static QString FileTipTarget;

    // A part that gives a tool button its action marks it; command states
    // never turn on a button that would do nothing.
    static void MarkButtonWired(QToolButton *button);
    static bool ButtonWired(const QToolButton *button);

    // Runs fn on the GUI thread after the current event, unless the frame
    // is gone by then.
    void Defer(std::function<void()> fn);

    // ---- form components ----
    DocPageControl *QWDocUI = nullptr;
    // LayoutP is the sheet of the Layout page (LayoutPage names the page template type).
    QWidget *FileP = nullptr, *PlanP = nullptr, *researchp = nullptr, *ComposeP = nullptr, *LayoutP = nullptr;

    // File page
    QToolBar *sToolBar2 = nullptr;
    QToolButton *filesavebtn = nullptr, *filesaveasbtn = nullptr, *ToolButton12 = nullptr, *Ocrbtn = nullptr;
    QLineEdit *savelocedt = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *titletxt = nullptr, *authortxt = nullptr, *versiontxt = nullptr, *summarytxt = nullptr,
              *keywordstxt = nullptr, *Companytxt = nullptr;
    QLabel *createddatetxt = nullptr, *sizetxt = nullptr, *saveddatetxt = nullptr;
    // The toggle buttons "Export", "Send To", "Password", "Publish" (Tags 1
    // to 4) switch the hidden tabs of sPageControl1 (the second is
    // "sendtab"). A button and its group show once its sheet is asked for
    // with FileActivitySheet; the group opens on its first filled sheet.
    enum class FileActivity { Export = 0, SendTo = 1, Password = 2, Publish = 3 };
    QWidget *FileActivitySheet(FileActivity activity);
    QToolButton *sSpeedButton18 = nullptr, *sSpeedButton19 = nullptr, *sSpeedButton20 = nullptr,
                *sSpeedButton21 = nullptr;
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sPanel3 = nullptr; // the File page's content, under the OCR page while OCR is down
    QGroupBox *bindergroup = nullptr;
    int bindergroupTag = 0; // 1 once the binder is made
    QListWidget *qwdocfilemsgs = nullptr;

    // Compose page
    QToolBar *composertools = nullptr;
    QToolButton *ctsave = nullptr, *ctprint = nullptr, *ctcut = nullptr, *ctcopy = nullptr, *ctpaste = nullptr,
                *ctundo = nullptr, *ctredo = nullptr, *ctimg = nullptr, *ctuolist = nullptr, *cttable = nullptr,
                *ctlangtools = nullptr, *cttypeassist = nullptr, *ctspellhilite = nullptr, *ctmargin = nullptr,
                *ctfullscreenbtn = nullptr;
    QSplitter *composersplit = nullptr; // Panel1 | composertoolspnl
    QWidget *Panel1 = nullptr;
    QWidget *cmpfootpnl = nullptr;      // language-tools bar, hidden until "Tools"
    QWidget *sPanel2 = nullptr;         // bookmark strip
    QWidget *sPanel5 = nullptr;         // editor area: comletop, comletopsplit, com_le
    QWidget *comletop = nullptr;
    QWidget *comletopsplit = nullptr;
    engine::HtmlView *com_le = nullptr;
    QWidget *tasuggestbox = nullptr;
    QWidget *composertoolspnl = nullptr;
    ComposePaneBar *compal = nullptr;
    QListWidget *QWDocMsgs = nullptr;
    QWidget *helpbox = nullptr;

    // Layout page
    // Its tool bar: parts add their buttons (ltundo, ltredo, ltprint, ...).
    QToolBar *layouttools = nullptr;
    QToolButton *ltprint = nullptr, *ltzoom = nullptr, *ltruler = nullptr, *ltstylepage = nullptr;
    // Selection modes (ltselnormal ... ltselsentence one group, ltselblock a
    // toggle) and Clear Format.
    QToolButton *ltselnormal = nullptr, *ltselcharacter = nullptr, *ltselword = nullptr,
                *ltselsentence = nullptr, *ltselblock = nullptr, *clearform = nullptr;
    QWidget *layoutrow = nullptr;  // the desk and what stands beside it
    QScrollArea *pageview = nullptr; // the scrolling desk area
    int pageviewTag = 0;         // 1 once the Layout page was entered (the desk paints from then on)
    engine::HtmlView *lay_le = nullptr;
    engine::HtmlView *style_le = nullptr; // the style page, hidden until shown over lay_le
    QListWidget *qwdoclaymsgs = nullptr;

    // Margin editors and the hidden editor, not on view until their owners place them.
    engine::HtmlView *topmarginle = nullptr, *bottommarginle = nullptr, *leftmarginle = nullptr,
                     *rightmarginle = nullptr, *silentle = nullptr;

    // Shown under the pages while Plan or Research is on view: the newest message.
    QLabel *DocStatusLine = nullptr;
    // The lifecycle's one-shot loader (single-shot, not started).
    QTimer *docldr = nullptr;

signals:
    // After ShowDocMessage added a line (tests and the host's status).
    void DocMessageShown(const QString &line);
    // A word count of the compose text has finished (on the GUI thread):
    // the number of words and the most frequent ones, each followed by a
    // comma (empty for two words or fewer).
    void WordCountReady(int count, const QString &frequentWords);
    void OcrPageFactorySet();

private:
    void buildFilePage();
    void buildComposePage();
    void buildLayoutPage();
    engine::HtmlView *makeEditor(const QString &name, QWidget *parent);
    void enterViewPage(PageIndex page);
    void makeBinder();
    // Entering the File page: the keyboard goes back to the control the
    // writer left there, else to the page's first box to type in that is
    // not a secret field, else nowhere.
    void placeFilePageFocus();
    void tableItemOpening();
    void tableItemClosed();
    void forgetTable();
    QListWidget *messageListOnView() const;

    DocumentFile *m_file;
    ModifiedState *m_changes;
    SelectionTargets *m_selection;
    PageLayoutState *m_pageLayout;
    DocumentOutline *m_outline;
    mutable engine::ElementHandle m_composeRoot;
    bool m_composeInPlan = false;
    bool m_composeInResearch = false;
    bool m_fullScreen = false;
    QPointer<QWidget> m_fullScreenForm;
    QPointer<DocPageView> m_researchView;
    QPointer<DocPageView> m_planView;
    QPointer<QWidget> m_binderFrame;
    QPointer<QWidget> m_fileFocus; // the File page's focused control when it was left
    bool m_composeFocused = false; // the text had the keyboard when the last page was left
    std::vector<std::unique_ptr<FramePart>> m_parts;
    ViewFactory m_planFactory, m_researchFactory;
    BinderFactory m_binderFactory;
    OcrPageFactory m_ocrFactory;
};

} // namespace mirevo

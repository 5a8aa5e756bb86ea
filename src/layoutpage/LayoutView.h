#pragma once
// The Layout page of the document frame: the document as printed pages.
//
// The layout editor (lay_le) holds a copy of the compose content and shows
// one page of it at a time: it is one page of content high, without scroll
// bars, scrolled so that the page's first line is at its top, with a white
// cover (spacer) over what follows the page's last line. Around it the four
// margin editors show the header, footer and side texts of every page. The
// page list comes from the layout's line boxes (Paginator); the navigator
// shows a numbered thumbnail per page and a go-to box.
//
// Entering the page copies the compose content in, leaving it gives the
// layout back (CopyLayoutToCompose); saving on the page gives it back first
// (BeforeOutput). Page-number fields, tables of contents, the body's bottom
// margin and the copies are program writes: a visit without edits changes
// nothing of the document.
//
// Installed from src/shell (InstallFrameParts), after DocumentLifecycle and
// ComposeEditor. Other parts reach it with frame.Part<LayoutView>(); the
// page state it writes (Pages, CurrentPage, LayoutBuilt, LayoutCurrent, the
// layout's sheet) is read through frame.LayoutState().
#include "docframe/FramePart.h"
#include "docframe/docdb/PageTemplateCodec.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/editing/CommandTable.h"
#include "docframe/page/PaperDimension.h"
#include "layoutpage/LayoutFieldIndex.h"
#include "layoutpage/QWDRulerPnl.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QToolBar;
class QToolButton;
class QWheelEvent;

namespace mirevo {

namespace engine {
class Document;
class Element;
class HtmlView;
struct NodeAnchor;
} // namespace engine

class LayoutDesk;
class LayoutUndo;
class MagnifierLens;
class PageNavigator;

class LayoutView : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit LayoutView(TQWDocFrm &frame);
    ~LayoutView() override;

    // What the first-visit tip of the Layout page opens when clicked.
    static QString LayoutTipTarget;

    // ---- the page's operations ----
    // 1 content (later entries), 2 content (first build after a load),
    // 3 page geometry only, 4 re-centre the page on the desk.
    void EnterLayoutView(int mode);
    // Cuts the layout into pages (skipped while the body's scroll height is
    // unchanged) and shows the current page.
    void PaginateLayout();
    // Thumbnails and page count for the pages.
    void BuildPageNavigator();
    // Fills the page-number and page-count fields of the layout and margin
    // documents.
    void UpdatePageNumbers();
    // Shows page index (0-based, brought into range) and marks its thumbnail.
    void GoToPage(int index);
    // A thumbnail was pressed: shows its page and fills the fields.
    void navpageMouseDown(int index);
    // Gives the layout content and the margin texts back to the compose
    // side; the fields get their placeholders back and the contents tables
    // are emptied.
    void CopyLayoutToCompose();
    // Brings layout and compose in step and repaginates (before saving,
    // printing and export).
    void SyncLayoutView();
    void BuildTableOfContents();
    void ClearTableOfContents();
    void NumberTableOfContents();
    // 1-based page of a document offset (layout document coordinates).
    int PageOfOffset(int y) const;

    // ---- page setup ----
    // Makes the page setup the page template and cuts the pages again. A
    // setup that leaves no page is refused with a message and changes
    // nothing (false).
    bool ApplyPageSetup(const tqwpaperdimension &d);

    // ---- margin editors ----
    // The margin text being edited in the layout editor: 0 none, 1 top,
    // 2 bottom, 3 left, 4 right. Meanwhile the margin's editor shows the
    // page content, dimmed, in the content area, and each of the two style
    // sheets holds the other's rules.
    int OpenMarginEditor() const { return m_openMargin; }
    // Opens margin k (1 to 4), closes it when open, switches between top
    // and bottom or left and right; a side margin while the header or
    // footer is open (or the reverse) changes nothing.
    void ToggleMarginEditor(int k);
    // Stretches the document's white cover over its whole height.
    void SizeAlphaCover(engine::Document *doc);
    void topmarginevHandlersOnDblClickHandle() { ToggleMarginEditor(1); }
    void bottommarginevHandlersOnDblClickHandle() { ToggleMarginEditor(2); }
    void leftmarginevHandlersOnDblClickHandle() { ToggleMarginEditor(3); }
    void rightmarginevHandlersOnDblClickHandle() { ToggleMarginEditor(4); }
    engine::HtmlView *MarginEditor(int k) const;
    QWidget *MarginPanel(int k) const;
    QWidget *MarginDragBar(int k) const;

    // ---- layout undo ----
    // The Layout tool bar's Undo and Redo buttons.
    QToolButton *ltundo = nullptr, *ltredo = nullptr;
    LayoutUndo *Undo() const { return m_undo; }
    // Closes the changes since the last step as one step (after a format
    // command, a drag, a border drag).
    void RecordLayoutUndoStep(const QString &caption);
    void ResetLayoutUndo();
    bool CanUndoLayout() const;
    bool CanRedoLayout() const;
    // The Layout tool bar's Undo and Redo (Ctrl+Z, Ctrl+Y): one step, the
    // pages cut again, the palettes read again.
    void ltundoClick();
    void ltredoClick();

    // The page template as the page is built: pixel sizes recomputed from
    // the centimetres at 96 pixels per inch.
    LayoutPage BuildTemplate() const;
    // Body scroll height at the last pagination (-1: none yet).
    int LastScrollHeight() const { return m_lastScrollHeight; }
    // Where the layout document is held (-1 while the view scrolls it).
    int PinnedScrollTop() const { return m_pinnedScrollTop; }

    // ---- the page's pieces ----
    LayoutDesk *Desk() const { return m_desk; }
    PageNavigator *Navigator() const { return m_navigator; }
    MagnifierLens *Magnifier() const { return m_lens; }
    TQWDRulerPnl *Ruler() const { return m_ruler; }

    // ---- handlers ----
    void laylescrolleventsHandlersOnScrollHandle(const QPoint &position);
    // The frame's wheel: over the desk it scrolls the page area one line
    // (sideways with Shift), over the navigator its thumbnails. True when
    // the wheel was taken.
    bool FrameMouseWheel(const QPoint &globalPos, int delta, bool shift);
    void TntFrameResize();
    void layoutrefClick();
    void ltzoomClick(bool down);
    void ltrulerClick(bool down);

    // FramePart
    void PageEntered(int page, int leftPage) override;
    void BeforeOutput(Output what) override;
    void BeforeDestruction() override;

signals:
    // A pagination made a new page list.
    void paginated();
    // The page on view changed (0-based).
    void pageShown(int index);
    // The frame was resized and the page placed again.
    void frameResized();
    // A margin editor opened or closed (the margin now open, 0 for none).
    void marginEditorToggled(int open);
    // The page was entered and its caret placed at the text's start.
    void layoutPageEntered();
    // Undo or redo played a step back: the palettes read the selection again.
    void layoutUndoPlayed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ProgramWrite;
    void enterLayoutPage();
    bool composerReady() const;
    void layoutLoaded();
    void ensureLayoutSheets();
    void fillMarginDocuments();
    void placeEditors(const LayoutPage &t);
    void showPage(int index);
    void placeSpacerFor(int index);
    void pagesFrom(int pageHeight);
    void layoutEdited();
    void layoutSelectionChanged();
    void queueCaretCheck();
    void followCaret();
    void fitComposeToolbar();
    engine::Element *layoutBody() const;
    void openMargin(int k);
    void closeMargin(int k);
    void swapMarginContent(int k);
    void writeStreamsAsClosed(std::array<QString, 6> &streams) const;
    DocumentLifecycle::PageShown pageAsShown() const;
    void showContentSheet(int k);
    // The layout's default rules into every margin document.
    void showDefaultsInMargins();
    // The streams as stored: without the margins' sheets of defaults, and
    // each text in its own document while a margin editor is open.
    void writeStreamsAsStored(std::array<QString, 6> &streams) const;
    void hideHighlightPanel();
    void emptySelections(std::initializer_list<engine::HtmlView *> views);
    void updateUndoButtons();
    QList<engine::Document *> fieldDocuments() const;

    LayoutDesk *m_desk = nullptr;
    PageNavigator *m_navigator = nullptr;
    MagnifierLens *m_lens = nullptr;
    QPointer<TQWDRulerPnl> m_ruler;
    QToolBar *m_composeRow2 = nullptr; // the compose tool bar's second row
    int m_lastScrollHeight = -1;
    int m_pinnedScrollTop = -1;
    bool m_caretCheckQueued = false;
    bool m_editedSinceCheck = false;
    bool m_placingCaret = false;
    // The margin texts (top, bottom, left, right) as written into the
    // margin documents at the last build.
    std::array<QString, 4> m_filledNotes;
    int m_openMargin = 0;
    // The open margin document's body and cover styles before it opened.
    std::array<std::optional<QString>, 2> m_marginStyles;
    // The cover's style when the margin editor last closed, with the page
    // content's layout in that margin document kept aside (by margin).
    std::array<std::optional<QString>, 4> m_keptAlphaStyles;
    // Per margin document: the sheet that gives its text, and the page
    // content while its editor is open, the layout's own default rules (the
    // same node each time, so that a kept layout of the content still
    // matches); never stored.
    std::array<std::shared_ptr<engine::NodeAnchor>, 4> m_contentSheets;
    std::array<QWidget *, 4> m_dragBars{};
    LayoutUndo *m_undo = nullptr;
    std::unique_ptr<engine::CommandTable::Registrations> m_commands;
    LayoutFieldIndex m_fieldIndex;
};

} // namespace mirevo

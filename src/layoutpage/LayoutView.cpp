/*
 * Hosts a document frame's page-layout mode. The compose document's content is copied into a
 * layout editor, cut into pages from its rendered line rectangles, and shown one page at a time by
 * pinning the editor's scroll position and placing the desk's spacer for that page. Four margin
 * editors show notes, and double clicking a margin opens or closes its editor. CopyLayoutToCompose
 * sends the layout body and any edited notes back to the compose document and the lifecycle. The
 * frame's PageLayoutState holds the built and current flags, the pages and the current page, and
 * EnterLayoutView, PaginateLayout, showPage and the navigator all share it. Entry runs
 * EnterLayoutView, then BuildTableOfContents, PaginateLayout, BuildPageNavigator,
 * NumberTableOfContents and ResetLayoutUndo in that order; LayoutUndo keeps the history and also
 * answers the editor's own Undo and Redo commands.
 */
#include "layoutpage/LayoutView.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/LayoutProgramWrite.h"
#include "layoutpage/LayoutUndo.h"
#include "layoutpage/MagnifierLens.h"
#include "layoutpage/PageFields.h"
#include "layoutpage/PageGeometry.h"
#include "layoutpage/PageNavigator.h"
#include "layoutpage/PageSetup.h"
#include "layoutpage/Paginator.h"
#include "layoutpage/QWDRulerPnl.h"
#include "layoutpage/TableOfContents.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace mirevo {

// Target passed to ShowDesktopAlert for the first-visit tip, opened when the tip is clicked.
QString LayoutView::LayoutTipTarget = QStringLiteral("https://www.tarvol.com/mirevo/tutorials/layout-view");

namespace {

// Host width in pixels at or above which the compose tool bar keeps all its actions on one row.
constexpr int WideComposeBar = 1100;
// Fixed height given to each compose tool bar row.
constexpr int ComposeRowHeight = 41;

// Returns null for a null view, so callers only need to check the document.
engine::Document *docOf(const engine::HtmlView *v) { return v ? v->document() : nullptr; }

// Body markup for a margin document: a white cover stretched over the whole body and stacked at
// z-index 2, then a font element with id margincover that holds the note's HTML as given.
// fillMarginDocuments and CopyLayoutToCompose find the note again by that id.
QString coverText(const QString &note)
{
    return QStringLiteral("<div id=alphacover style=\"filter:progid:DXImageTransform.Microsoft.Alpha(style=0,opacity=60); "
                          "position:absolute; width:100%; height:100%; z-index:2; background-color:#ffffff\"></div>"
                          "<font id=margincover>")
           + note + QStringLiteral("</font>");
}

// A hidden view lays out at its new size only once shown: tell it now.
void sizeNow(engine::HtmlView *v, const QSize &size)
{
    // Kept as the old size of the synthetic resize event.
    const QSize old = v->size();
    v->resize(size);
    // A visible view gets its resize through normal event handling; only a hidden view whose
    // viewport still lags its contents rectangle needs the event sent by hand.
    if (!v->isVisible() && v->viewport()->size() != v->contentsRect().size()) {
        // Sent synchronously, so the view lays out at the new size before the caller measures
        // anything.
        QResizeEvent e(size, old);
        QApplication::sendEvent(v, &e);
    }
}

} // namespace

// Parented to the frame, so the frame deletes this view; FramePart gives access to the frame
// through Frame().
LayoutView::LayoutView(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    TQWDocFrm &f = frame;
    m_desk = new LayoutDesk;
    // The desk becomes the page view's scrolled widget, so scrolling the page view moves the whole
    // page.
    f.pageview->setWidget(m_desk);
    m_navigator = new PageNavigator(f.layoutrow);
    m_navigator->setObjectName(QStringLiteral("pagenavigator"));
    // The navigator goes first in the layout row only when that row has a box layout; otherwise it
    // stays an unplaced child of the row.
    if (auto *row = qobject_cast<QBoxLayout *>(f.layoutrow->layout()))
        row->insertWidget(0, m_navigator);

    // The layout editor at pointdot (0, 0) of the content area, the margin
    // editors filling their panels.
    f.lay_le->setParent(m_desk->renderview);
    f.lay_le->move(0, 0);
    f.lay_le->show();
    // Raised after the layout editor is reparented and shown, as placeEditors does again after
    // each placement.
    m_desk->spacer->raise();
    const std::pair<engine::HtmlView *, QWidget *> margins[] = {
        {f.topmarginle, m_desk->headp}, {f.bottommarginle, m_desk->footp},
        {f.leftmarginle, m_desk->leftp}, {f.rightmarginle, m_desk->rightp}};
    for (const auto &[editor, panel] : margins) {
        auto *fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
        editor->setParent(panel);
        editor->setScrollBarsShown(false);
        editor->setFrameShape(QFrame::NoFrame);
        fill->addWidget(editor);
        editor->show();
        // Lets eventFilter swallow clicks and moves on the margins and turn a left double click
        // into ToggleMarginEditor.
        editor->viewport()->installEventFilter(this);
    }
    // Shown along the margin whose text is being edited.
    const char *barNames[] = {"topmargindragbar", "bottommargindragbar", "leftmargindragbar", "rightmargindragbar"};
    // k runs 1 to 4 because MarginPanel and MarginEditor take 1-based margins; 0 is kept for "no
    // margin open" in m_openMargin.
    for (int k = 1; k <= 4; ++k) {
        auto *bar = new QFrame(MarginPanel(k));
        bar->setObjectName(QString::fromLatin1(barNames[k - 1]));
        bar->setFrameShape(QFrame::NoFrame);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(0x87, 0xA7, 0xDC));
        bar->setPalette(pal);
        bar->hide();
        // Stored 0-based, so bar k sits at k - 1.
        m_dragBars[size_t(k - 1)] = bar;
    }
    // The layout's own undo: the editor keeps none of its own.
    f.lay_le->editor()->setHostOwnsUndo(true);
    m_undo = new LayoutUndo(f.lay_le, this);
    ltundo = new QToolButton(f.layouttools);
    ltundo->setObjectName(QStringLiteral("ltundo"));
    ltundo->setText(tr("Undo"));
    ltundo->setToolTip(tr("Undo"));
    ltredo = new QToolButton(f.layouttools);
    ltredo->setObjectName(QStringLiteral("ltredo"));
    ltredo->setText(tr("Redo"));
    ltredo->setToolTip(tr("Redo"));
    {
        const QList<QAction *> acts = f.layouttools->actions();
        // Both buttons go before the first existing action, undo then redo, so they lead the tool
        // bar; on an empty tool bar first is null and they are appended.
        QAction *first = acts.isEmpty() ? nullptr : acts.first();
        f.layouttools->insertWidget(first, ltundo);
        f.layouttools->insertWidget(first, ltredo);
    }
    for (QToolButton *b : {ltundo, ltredo})
        TQWDocFrm::MarkButtonWired(b);
    connect(ltundo, &QToolButton::clicked, this, &LayoutView::ltundoClick);
    connect(ltredo, &QToolButton::clicked, this, &LayoutView::ltredoClick);
    connect(m_undo, &LayoutUndo::undoStateChanged, this, &LayoutView::updateUndoButtons);
    // The editor's Undo and Redo (Ctrl+Z, Ctrl+Y) are the layout's.
    m_commands = std::make_unique<engine::CommandTable::Registrations>(f.lay_le->commands());
    // exec reports whether an undo was possible before it ran, because ltundoClick returns
    // nothing; enabled follows CanUndoLayout. The registrations live in m_commands so
    // BeforeDestruction can release them.
    m_commands->add(QStringLiteral("Undo"), {.exec =
                                                 [this](const QVariant &) {
                                                     const bool could = CanUndoLayout();
                                                     ltundoClick();
                                                     return could;
                                                 },
                                             .enabled = [this] { return CanUndoLayout(); }});
    // Same as Undo, with the redo checks.
    m_commands->add(QStringLiteral("Redo"), {.exec =
                                                 [this](const QVariant &) {
                                                     const bool could = CanRedoLayout();
                                                     ltredoClick();
                                                     return could;
                                                 },
                                             .enabled = [this] { return CanRedoLayout(); }});
    // Sets the initial enabled state; undoStateChanged keeps it current after this.
    updateUndoButtons();
    // What the margin documents hold only for showing is never stored.
    if (DocumentLifecycle *life = Lifecycle(f))
        life->SetStreamsAsStored([this](std::array<QString, 6> &streams) { writeStreamsAsStored(streams); });

    // Each scroll of the layout editor is checked against the pinned page top.
    connect(f.lay_le, &engine::HtmlView::scrolled, this, &LayoutView::laylescrolleventsHandlersOnScrollHandle);
    // A newly loaded layout document drops the whole build state through layoutLoaded.
    connect(f.lay_le, &engine::HtmlView::documentComplete, this, [this] { layoutLoaded(); });
    // Every refresh request from the layout editor is cancelled.
    connect(f.lay_le, &engine::HtmlView::refreshRequested, this, [](bool *cancel) { *cancel = true; });
    connect(f.lay_le, &engine::HtmlView::documentEdited, this, [this] { layoutEdited(); });
    connect(f.lay_le, &engine::HtmlView::selectionChanged, this, [this] { layoutSelectionChanged(); });
    connect(m_desk, &LayoutDesk::deskClicked, this, &LayoutView::layoutrefClick);
    connect(m_navigator, &PageNavigator::thumbnailPressed, this, &LayoutView::navpageMouseDown);
    // GoToPage already marks the thumbnail; the page-number fields are then refilled for the new
    // page.
    connect(m_navigator, &PageNavigator::goToPage, this, [this](int index) {
        GoToPage(index);
        UpdatePageNumbers();
    });

    for (QToolButton *b : {f.ltzoom, f.ltruler}) {
        TQWDocFrm::MarkButtonWired(b);
        b->setEnabled(true);
    }
    // Both are toggle buttons: toggled passes the checked state, which opens or closes the lens or
    // ruler.
    connect(f.ltzoom, &QToolButton::toggled, this, &LayoutView::ltzoomClick);
    connect(f.ltruler, &QToolButton::toggled, this, &LayoutView::ltrulerClick);

    // Resize events from the page view and the compose bar's host reach TntFrameResize; wheel
    // events from these viewports reach FrameMouseWheel.
    f.pageview->installEventFilter(this);
    f.pageview->viewport()->installEventFilter(this);
    f.lay_le->viewport()->installEventFilter(this);
    m_navigator->navbar->viewport()->installEventFilter(this);
    if (QWidget *composeBar = f.composertools->parentWidget())
        composeBar->installEventFilter(this);

    // Makes the layout page available in the frame's page switcher.
    f.QWDocUI->SetPageVisible(TQWDocFrm::PageLayout, true);
}

LayoutView::~LayoutView()
{
    // The frame's editors go back to where the frame made them.
    TQWDocFrm &f = Frame();
    // Null editors are skipped; each remaining editor is hidden and reparented to LayoutP.
    for (engine::HtmlView *v : {f.lay_le, f.topmarginle, f.bottommarginle, f.leftmarginle, f.rightmarginle})
        if (v) {
            v->hide();
            v->setParent(f.LayoutP);
        }
    // The lens is parented to the page view's viewport, not to this view, so it is deleted here;
    // it may still be null.
    delete m_lens;
}

// ---- state ----

engine::Element *LayoutView::layoutBody() const
{
    engine::Document *d = docOf(Frame().lay_le);
    return d ? d->body() : nullptr;
}

// Order is layout, top, left, right, bottom; views without a document are skipped, so the list can
// be shorter than five.
QList<engine::Document *> LayoutView::fieldDocuments() const
{
    const TQWDocFrm &f = Frame();
    QList<engine::Document *> out;
    for (const engine::HtmlView *v : {f.lay_le, f.topmarginle, f.leftmarginle, f.rightmarginle, f.bottommarginle})
        if (engine::Document *d = docOf(v))
            out.append(d);
    return out;
}

bool LayoutView::composerReady() const
{
    const TQWDocFrm &f = Frame();
    // Ready means the compose editor exists, has finished loading and has a compose root.
    return f.com_le && f.com_le->readyState() == engine::HtmlView::Complete && f.ComposeRoot();
}

// Converts the stored page template from centimetres to pixels at 96 pixels per inch, falling back
// to the default pixel sizes when no usable content area remains.
LayoutPage LayoutView::BuildTemplate() const
{
    LayoutPage t = Frame().LayoutState().PageTemplate();
    // A value counts only if it is finite, at least min and below 10000 cm.
    auto finite = [](double v, double min) { return std::isfinite(v) && v >= min && v < 1e4; };
    if (finite(t.HeightCm, 0.01) && finite(t.WidthCm, 0.01) && finite(t.TopCm, 0) && finite(t.BottomCm, 0)
        && finite(t.LeftCm, 0) && finite(t.RightCm, 0)) {
        // About 37.795 pixels per centimetre; for example 29.7 cm gives 1122.52, which rounds to
        // 1123 px, and 2.54 cm gives exactly 96 px.
        const double perCm = 96.0 / 2.54;
        LayoutPage c = t;
        c.TopPx = RoundHalfEven(perCm * t.TopCm);
        c.BottomPx = RoundHalfEven(perCm * t.BottomCm);
        c.PageHeightPx = RoundHalfEven(perCm * t.HeightCm);
        c.LeftPx = RoundHalfEven(perCm * t.LeftCm);
        c.RightPx = RoundHalfEven(perCm * t.RightCm);
        c.PageWidthPx = RoundHalfEven(perCm * t.WidthCm);
        // The converted sizes are used only if they leave at least one pixel of content each way;
        // otherwise the template's stored pixel values stay.
        if (c.PageHeightPx - c.TopPx - c.BottomPx >= 1 && c.PageWidthPx - c.LeftPx - c.RightPx >= 1)
            t = c;
    }
    t.ContentHeightPx = t.PageHeightPx - (t.TopPx + t.BottomPx);
    t.ContentWidthPx = t.PageWidthPx - (t.LeftPx + t.RightPx);
    // If the content is still empty, all eight pixel fields come from the default page; the
    // centimetre fields are left as they were.
    if (t.ContentHeightPx < 1 || t.ContentWidthPx < 1) {
        const LayoutPage d = DefaultLayoutPage();
        for (auto field : {&LayoutPage::TopPx, &LayoutPage::BottomPx, &LayoutPage::LeftPx, &LayoutPage::RightPx,
                           &LayoutPage::PageHeightPx, &LayoutPage::PageWidthPx, &LayoutPage::ContentHeightPx,
                           &LayoutPage::ContentWidthPx})
            t.*field = d.*field;
    }
    return t;
}

void LayoutView::layoutLoaded()
{
    // Another document in the layout editor: nothing of the last build holds.
    PageLayoutState &st = Frame().LayoutState();
    st.SetLayoutBuilt(false);
    st.SetLayoutCurrent(false);
    st.SetPages({});
    st.SetCurrentPage(0);
    st.SetLayoutStyleElement(nullptr);
    // -1 never equals a real scroll height, so the next PaginateLayout cuts pages again; a pinned
    // top of -1 stops the scroll pinning until showPage sets it.
    m_lastScrollHeight = -1;
    m_pinnedScrollTop = -1;
    m_undo->ResetLayoutUndo();
}

// ---- building ----

void LayoutView::ensureLayoutSheets()
{
    engine::Document *doc = docOf(Frame().lay_le);
    if (!doc)
        return;
    // Makes sure the layout document has a head holding the master layout sheet and the defaults
    // sheet, creating only what is missing.
    engine::Element *master = doc->getElementById(u"masterlayoutsheet");
    if (!master || !doc->getElementById(u"qwdefaults")) {
        ProgramWrite pw({doc});
        engine::Element *head = doc->head();
        if (!head) {
            head = doc->createElement(QStringLiteral("head"));
            // A new head becomes the first child of the root element.
            doc->documentElement()->insertBefore(head, doc->documentElement()->firstChild());
        }
        if (!master) {
            master = doc->createElement(QStringLiteral("style"));
            master->setId(QStringLiteral("masterlayoutsheet"));
            head->appendChild(master);
        }
        if (!doc->getElementById(u"qwdefaults")) {
            engine::Element *defaults = doc->createElement(QStringLiteral("style"));
            defaults->setId(QStringLiteral("qwdefaults"));
            defaults->appendChild(doc->createTextNode(DefaultLayoutRules()));
            // Before the master sheet, whose rules win.
            master->parentNode()->insertBefore(defaults, master);
        }
    }
    // The master sheet is recorded even when nothing had to be created.
    Frame().LayoutState().SetLayoutStyleElement(master);
}

void LayoutView::fillMarginDocuments()
{
    TQWDocFrm &f = Frame();
    const DocumentFile &df = f.File();
    const std::pair<engine::HtmlView *, QString> margins[] = {{f.topmarginle, df.TopMarginNote()},
                                                              {f.bottommarginle, df.BottomMarginNote()},
                                                              {f.leftmarginle, df.LeftMarginNote()},
                                                              {f.rightmarginle, df.RightMarginNote()}};
    // Index i matches m_filledNotes and the 0 to 3 indices noteOf uses in CopyLayoutToCompose:
    // top, bottom, left, right.
    for (size_t i = 0; i < std::size(margins); ++i) {
        const auto &[editor, note] = margins[i];
        engine::Document *d = docOf(editor);
        // Cleared first, so a margin without a document or body keeps an empty entry.
        m_filledNotes[i].clear();
        if (!d || !d->body())
            continue;
        ProgramWrite pw({d});
        d->body()->setInnerHTML(coverText(note));
        // Emptied so no old selection spans the replaced content.
        if (engine::Selection *sel = editor->selection())
            sel->empty();
        // The note as the document writes it: a margin that reads the same
        // when the layout is left was not edited.
        if (engine::Element *cover = d->getElementById(u"margincover"))
            m_filledNotes[i] = cover->innerHTML();
    }
}

void LayoutView::placeEditors(const LayoutPage &t)
{
    TQWDocFrm &f = Frame();
    // Geometry at scale 1.0 for the page view's current width; the desk places its panels from it,
    // and the editor takes the content rectangle.
    const PageGeometry g = BuildPageGeometry(t, 1.0, f.pageview->width());
    m_desk->ApplyGeometry(g);
    f.lay_le->move(g.lay_le.topLeft());
    // sizeNow makes a hidden editor lay out at its new size before pagination measures it.
    sizeNow(f.lay_le, g.lay_le.size());
    m_desk->spacer->raise();
}

// mode 4 only recentres an existing layout; 2 is the first build; 1 reloads content from the
// compose document; 3 refreshes the margin defaults. Every mode except 4 then places the editors
// and marks the layout current and built.
void LayoutView::EnterLayoutView(int mode)
{
    TQWDocFrm &f = Frame();
    PageLayoutState &st = f.LayoutState();
    if (mode == 4) {
        if (st.LayoutBuilt())
            m_desk->Recentre(f.pageview->width());
        return;
    }
    bool showTip = false;
    if (mode == 2) {
        st.SetCurrentPage(0);
        ensureLayoutSheets();
        // The tip is shown only on the layout page, with a user data folder set and no layout.mrk
        // file in it.
        showTip = f.PageOnView() == TQWDocFrm::PageLayout && !UserDataFolder.isEmpty()
                  && !QFileInfo::exists(UserDataFolder + QStringLiteral("layout.mrk"));
    }
    if (mode == 1 || mode == 2) {
        engine::Element *body = layoutBody();
        engine::Element *root = f.ComposeRoot();
        if (body && root) {
            {
                ProgramWrite pw({body->ownerDocument()});
                // The layout body gets a copy of the compose root's content.
                body->setInnerHTML(root->innerHTML());
            }
            // The old content is freed before the new one is laid out:
            // freed later, it would take that layout with it.
            body->ownerDocument()->markupServices().releaseNow();
        }
        // The selection's ends would hold the whole new content between
        // them: the caret goes to the start of the text.
        if (engine::Selection *sel = f.lay_le->selection(); sel && body) {
            // The flag tells layoutSelectionChanged to ignore this caret move; the previous value
            // is restored afterwards.
            const bool placing = std::exchange(m_placingCaret, true);
            sel->setCaret(engine::edit::firstPositionIn(body));
            m_placingCaret = placing;
        }
        fillMarginDocuments();
        showDefaultsInMargins();
        if (!f.lay_le->isEditable())
            f.lay_le->setEditable(true);
        // New content: its pages are measured afresh.
        m_lastScrollHeight = -1;
        if (f.PageOnView() == TQWDocFrm::PageLayout)
            f.lay_le->setFocus();
    }
    // New defaults (from the style page) reach the margins too.
    if (mode == 3)
        showDefaultsInMargins();
    // Every mode that gets here places the editors for the current template, so margin changes
    // from page setup take effect.
    placeEditors(BuildTemplate());
    st.SetLayoutCurrent(true);
    st.SetLayoutBuilt(true);
    // The first visit's tip, once the page shows (by its first line).
    if (showTip) {
        // A 330 by 75 pixel tip at the place the frame chooses for it.
        const QRect tip = f.TipPlace(QSize(330, 75));
        ShowDesktopAlert(tip.left(), tip.top(), tip.width(), tip.height(),
                         tr("This is the first time you have visited the Layout View"),
                         tr("Click this message to view a short tutorial video about the Layout View"),
                         LayoutTipTarget, QStringLiteral("layout.mrk"));
    }
}

// Cuts pages when the layout's scroll height has changed, shows the current page and fills its
// numbers, and does nothing while a margin editor is open.
void LayoutView::PaginateLayout()
{
    TQWDocFrm &f = Frame();
    PageLayoutState &st = f.LayoutState();
    engine::Element *body = layoutBody();
    engine::RenderedDocument *r = f.lay_le->rendered();
    // While a margin's text is in the layout editor, the pages stay as
    // they are.
    if (!body || !r || m_openMargin != 0)
        return;
    // Each page holds the template's content height.
    const int h = BuildTemplate().ContentHeightPx;
    // An unchanged height keeps the pages (and the contents' numbers): the
    // page on view is shown again and its fields filled.
    const bool cut = r->scrollHeight(body) != m_lastScrollHeight || st.Pages().isEmpty();
    if (cut)
        pagesFrom(h);
    showPage(st.CurrentPage());
    UpdatePageNumbers();
    if (cut) {
        NumberTableOfContents();
        // Numbers in the contents can move lines: measure once more.
        if (r->scrollHeight(body) != m_lastScrollHeight) {
            pagesFrom(h);
            showPage(st.CurrentPage());
            UpdatePageNumbers();
        }
    }
}

void LayoutView::pagesFrom(int pageHeight)
{
    TQWDocFrm &f = Frame();
    PageLayoutState &st = f.LayoutState();
    engine::Element *body = layoutBody();
    engine::RenderedDocument *r = f.lay_le->rendered();
    // Client rectangles are relative to the viewport; adding the scroll offset turns them into
    // document offsets, so the cut does not depend on the page on view.
    const int scrollY = r->scrollPosition().y();
    QList<QRectF> rects = r->getContentClientRects(body);
    for (QRectF &rect : rects)
        rect.translate(0, scrollY);
    const Pagination p = Paginator::Paginate(Paginator::SpansOf(rects), pageHeight);
    {
        ProgramWrite pw({body->ownerDocument()});
        // The paginator's bottom margin goes on the body, and it is written only when it differs
        // from the current value.
        const QString margin = QString::number(p.bodyMarginBottom) + QStringLiteral("px");
        if (body->style()->getPropertyValue(u"margin-bottom") != margin)
            body->style()->setProperty(u"margin-bottom", margin);
    }
    st.SetPages(p.pages);
    // Keeps the current page within the new page count.
    if (st.CurrentPage() > p.pages.size() - 1)
        st.SetCurrentPage(int(p.pages.size() - 1));
    // Measured after the margin change, so the next comparison sees the height this cut produced.
    m_lastScrollHeight = r->scrollHeight(body);
    emit paginated();
}

void LayoutView::placeSpacerFor(int index)
{
    const QList<LayoutPage> &pages = Frame().LayoutState().Pages();
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= pages.size())
        return;
    const LayoutPage &p = pages.at(index);
    m_desk->PlaceSpacer(p.UsedHeight, p.BottomGap);
}

// Scrolls the page's top into view, places the spacer for it and records it as current, emitting
// pageShown only when the index changes.
void LayoutView::showPage(int index)
{
    TQWDocFrm &f = Frame();
    PageLayoutState &st = f.LayoutState();
    const QList<LayoutPage> &pages = st.Pages();
    if (pages.isEmpty())
        return;
    // Any index is clamped to the existing pages, so showPage(-3) shows the first page.
    index = std::clamp(index, 0, int(pages.size() - 1));
    const int top = pages.at(index).PageTop;
    if (engine::HtmlView *m = MarginEditor(m_openMargin)) {
        // The page content is in the open margin's editor.
        m->scrollTo(0, top);
    } else {
        // The pin is lifted first so the scroll handler does not snap back to the old top, then
        // set to the new top.
        m_pinnedScrollTop = -1;
        f.lay_le->scrollTo(0, top);
        m_pinnedScrollTop = top;
    }
    placeSpacerFor(index);
    const bool changed = st.CurrentPage() != index;
    st.SetCurrentPage(index);
    if (changed)
        emit pageShown(index);
}

void LayoutView::BuildPageNavigator()
{
    const PageLayoutState &st = Frame().LayoutState();
    // The navigator gets the page count and current page from the shared state, and the spacer is
    // placed for that page again.
    m_navigator->Rebuild(int(st.Pages().size()), st.CurrentPage());
    placeSpacerFor(st.CurrentPage());
}

void LayoutView::UpdatePageNumbers()
{
    const PageLayoutState &st = Frame().LayoutState();
    // Fields show 1-based numbers: current page index 2 of five pages fills "3" and "5".
    const QString page = QString::number(st.CurrentPage() + 1);
    const QString count = QString::number(st.Pages().size());
    const QList<engine::Document *> docs = fieldDocuments();
    engine::Document *layout = docOf(Frame().lay_le);
    ProgramWrite pw(docs);
    for (engine::Document *d : docs) {
        // The layout document uses the fields cached in m_fieldIndex; margin documents are
        // searched directly.
        if (d == layout)
            FillPageFields(m_fieldIndex.fields(d), page, count);
        else
            FillPageFields(d, page, count);
    }
}

void LayoutView::GoToPage(int index)
{
    const QList<LayoutPage> &pages = Frame().LayoutState().Pages();
    if (pages.isEmpty())
        return;
    index = std::clamp(index, 0, int(pages.size() - 1));
    showPage(index);
    // Unlike showPage, this also moves the navigator's mark.
    m_navigator->MarkCurrent(index);
}

void LayoutView::navpageMouseDown(int index)
{
    const QList<LayoutPage> &pages = Frame().LayoutState().Pages();
    // The thumbnail's stored PageIndex is shown, and only for an index in range; the numbers are
    // refilled in both cases.
    if (index >= 0 && index < pages.size())
        showPage(pages.at(index).PageIndex);
    UpdatePageNumbers();
}

// Returns a 1-based page number; followCaret subtracts 1 to get the index.
int LayoutView::PageOfOffset(int y) const { return mirevo::PageOfOffset(Frame().LayoutState().Pages(), y); }

// ---- contents ----

void LayoutView::BuildTableOfContents()
{
    engine::Document *d = docOf(Frame().lay_le);
    if (!d)
        return;
    ProgramWrite pw({d});
    // The contents are built from the compose root's headings into the layout document.
    mirevo::BuildTableOfContents(Frame().ComposeRoot(), d);
}

void LayoutView::ClearTableOfContents()
{
    engine::Document *d = docOf(Frame().lay_le);
    if (!d)
        return;
    ProgramWrite pw({d});
    mirevo::ClearTableOfContents(d);
}

void LayoutView::NumberTableOfContents()
{
    engine::Element *body = layoutBody();
    engine::RenderedDocument *r = Frame().lay_le->rendered();
    if (!body || !r)
        return;
    ProgramWrite pw({body->ownerDocument()});
    const QList<engine::Element *> &divs = m_fieldIndex.contentsDivs(body->ownerDocument());
    // Nothing is numbered when the layout has no contents divs.
    if (divs.isEmpty())
        return;
    // Each heading's top comes from the rendered layout, so the numbers match the current page
    // list.
    mirevo::NumberTableOfContents(m_fieldIndex.headings(body), divs, Frame().LayoutState().Pages(),
                                  [r](engine::Element *h) { return HeadingTop(*r, h); });
}

// ---- giving the layout back ----

void LayoutView::CopyLayoutToCompose()
{
    TQWDocFrm &f = Frame();
    // Each document gets its own content back first.
    if (m_openMargin != 0)
        ToggleMarginEditor(m_openMargin);
    engine::Element *body = layoutBody();
    {
        // The contents are cleared and every page field gets its placeholder again before the body
        // is read, so the compose document never stores live numbers.
        const QList<engine::Document *> docs = fieldDocuments();
        ProgramWrite pw(docs);
        if (engine::Document *d = docOf(f.lay_le))
            mirevo::ClearTableOfContents(d);
        for (engine::Document *d : docs)
            FillPageFields(d, PageNumberPlaceholder, PageCountPlaceholder);
    }
    engine::Element *root = f.ComposeRoot();
    if (body && root) {
        // Only an edited layout touches the compose document (one step of
        // its history); a visit without edits leaves it as it was.
        const QString content = body->innerHTML();
        if (root->innerHTML() != content)
            root->setInnerHTML(content);
    }
    const DocumentFile &df = f.File();
    // Returns the stored note unless the margin's cover now holds something other than what
    // fillMarginDocuments put there.
    auto noteOf = [this](engine::HtmlView *v, size_t i, const QString &was) {
        engine::Document *d = docOf(v);
        engine::Element *cover = d ? d->getElementById(u"margincover") : nullptr;
        if (!cover)
            return was;
        const QString now = cover->innerHTML();
        return now == m_filledNotes[i] ? was : now;
    };
    // All four notes go to the lifecycle together, edited or not.
    if (DocumentLifecycle *life = Lifecycle(f))
        life->SetMarginNotes(noteOf(f.topmarginle, 0, df.TopMarginNote()), noteOf(f.bottommarginle, 1, df.BottomMarginNote()),
                             noteOf(f.leftmarginle, 2, df.LeftMarginNote()), noteOf(f.rightmarginle, 3, df.RightMarginNote()));
}

// Brings layout and compose documents into step and rebuilds contents, pages, navigator and
// numbers. The not-ready message does not stop the sync.
void LayoutView::SyncLayoutView()
{
    TQWDocFrm &f = Frame();
    if (!composerReady())
        f.ShowDocMessage(tr("Composer not ready"));
    const PageLayoutState &st = f.LayoutState();
    // Not built: a full first build. On the layout page: its edits go back to compose and the
    // layout content stays. Elsewhere: the layout is reloaded from compose.
    if (!st.LayoutBuilt())
        EnterLayoutView(2);
    else if (f.PageOnView() == TQWDocFrm::PageLayout)
        CopyLayoutToCompose();
    else
        EnterLayoutView(1);
    // The layout goes on showing its contents and page numbers.
    BuildTableOfContents();
    PaginateLayout();
    BuildPageNavigator();
    NumberTableOfContents();
    ResetLayoutUndo();
}

void LayoutView::BeforeOutput(Output what)
{
    TQWDocFrm &f = Frame();
    // Decides how much of the layout is synced before a save, autosave, print or export.
    const bool onPage = f.PageOnView() == TQWDocFrm::PageLayout;
    switch (what) {
    case Output::Save:
        // Off the page the compose document is the master and the stored
        // layout is its content.
        if (onPage)
            SyncLayoutView();
        break;
    case Output::Autosave:
        // The recovery file gets the layout's edits without a rebuild (not
        // while a margin's text is in the layout editor).
        if (onPage && f.LayoutState().LayoutCurrent() && m_openMargin == 0) {
            CopyLayoutToCompose();
            BuildTableOfContents();
            UpdatePageNumbers();
            NumberTableOfContents();
        }
        break;
    case Output::Print:
    // Printing and exporting always use a freshly synced layout, on or off the page.
    case Output::Export:
        SyncLayoutView();
        break;
    }
}

// ---- entering and leaving ----

void LayoutView::enterLayoutPage()
{
    TQWDocFrm &f = Frame();
    if (!composerReady())
        f.ShowDocMessage(tr("Composer not ready"));
    // Cleared here; EnterLayoutView sets it again when it finishes.
    f.LayoutState().SetLayoutCurrent(false);
    // An already built layout only reloads its content (mode 1); otherwise it gets the full first
    // build (mode 2).
    EnterLayoutView(f.LayoutState().LayoutBuilt() ? 1 : 2);
    BuildTableOfContents();
    PaginateLayout();
    BuildPageNavigator();
    NumberTableOfContents();
    ResetLayoutUndo();
    emit layoutPageEntered();
}

void LayoutView::PageEntered(int page, int leftPage)
{
    TQWDocFrm &f = Frame();
    if (page == TQWDocFrm::PageLayout) {
        enterLayoutPage();
        return;
    }
    if (leftPage == TQWDocFrm::PageLayout) {
        // Unchecking the zoom button hides the lens through ltzoomClick.
        if (f.ltzoom->isChecked())
            f.ltzoom->setChecked(false);
        // Whichever page comes next, what was written on the layout goes
        // back to the compose document.
        if (f.LayoutState().LayoutCurrent())
            CopyLayoutToCompose();
    }
    if (page == TQWDocFrm::PageCompose) {
        fitComposeToolbar();
        // The composer takes focus only when the writer comes from the layout page.
        if (leftPage == TQWDocFrm::PageLayout)
            if (auto *editor = f.Part<ComposeEditor>())
                editor->FocusComposer();
    }
}

void LayoutView::BeforeDestruction()
{
    if (m_lens)
        m_lens->hide();
    // The editor's Undo and Redo commands stop calling into this view.
    m_commands.reset();
    m_undo->Stop();
    if (DocumentLifecycle *life = Lifecycle(Frame()))
        life->SetStreamsAsStored(nullptr);
}

// ---- edits on the page ----

void LayoutView::layoutEdited()
{
    // One editing action of the layout editor is one step.
    m_undo->RecordLayoutUndoStep(tr("Typing"));
    // Marks the document modified for a layout change.
    Frame().Changes().Report(ModifiedState::Change::Layout);
    // Tells the queued check that this turn had an edit, so it may repaginate.
    m_editedSinceCheck = true;
    queueCaretCheck();
}

void LayoutView::layoutSelectionChanged()
{
    // The writer moved the caret (keys, clicks): the page on view follows
    // it; the view's own placement at the text's start keeps the page.
    if (!m_placingCaret)
        queueCaretCheck();
}

// Coalesces the caret checks: only one check is pending at a time, and it handles every edit and
// caret move since it was queued.
void LayoutView::queueCaretCheck()
{
    if (m_caretCheckQueued)
        return;
    m_caretCheckQueued = true;
    // After the key (and whatever comes with it): a new scroll height
    // repaginates, or new lines at a page's foot would go under the cover;
    // then the page that holds the caret is shown.
    QTimer::singleShot(0, this, [this] {
        m_caretCheckQueued = false;
        // Read and cleared at once, so edits made after this point queue a new check.
        const bool edited = std::exchange(m_editedSinceCheck, false);
        TQWDocFrm &f = Frame();
        engine::Element *body = layoutBody();
        // No check runs without a built layout or while a margin editor is open.
        if (!body || !f.LayoutState().LayoutBuilt() || !f.lay_le->rendered() || m_openMargin != 0)
            return;
        if (edited && f.lay_le->rendered()->scrollHeight(body) != m_lastScrollHeight) {
            const qsizetype before = f.LayoutState().Pages().size();
            PaginateLayout();
            // The navigator is rebuilt only when the page count changed; otherwise only its mark
            // moves.
            if (f.LayoutState().Pages().size() != before)
                BuildPageNavigator();
            else
                m_navigator->MarkCurrent(f.LayoutState().CurrentPage());
        }
        followCaret();
    });
}

void LayoutView::followCaret()
{
    TQWDocFrm &f = Frame();
    engine::Selection *sel = f.lay_le->selection();
    if (!sel || f.LayoutState().Pages().isEmpty())
        return;
    const QRectF caret = f.lay_le->caretRectAt(sel->focus());
    if (caret.isNull())
        return;
    // Viewport coordinate plus scroll offset gives a document offset: a caret centred at 40 with
    // the view scrolled to 2000 gives 2040, which PageOfOffset maps to a 1-based page.
    const int y = int(std::lround(caret.center().y())) + f.lay_le->scrollPosition().y();
    const int page = PageOfOffset(y) - 1;
    if (page != f.LayoutState().CurrentPage()) {
        GoToPage(page);
        UpdatePageNumbers();
    }
    // The desk scrolls too when the caret's line is outside its window.
    const QRectF shown = f.lay_le->caretRectAt(sel->focus());
    if (!shown.isNull() && f.pageview->widget()) {
        const QPoint at = f.lay_le->viewport()->mapTo(f.pageview->widget(), shown.center().toPoint());
        // Keeps 20 pixels to the sides and half the line height plus 20 above and below the caret
        // in sight.
        f.pageview->ensureVisible(at.x(), at.y(), 20, int(shown.height()) / 2 + 20);
    }
}

// ---- handlers ----

void LayoutView::laylescrolleventsHandlersOnScrollHandle(const QPoint &position)
{
    // Only the view scrolls the layout editor: back to the page on view.
    if (m_pinnedScrollTop >= 0 && (position.y() != m_pinnedScrollTop || position.x() != 0))
        Frame().lay_le->scrollTo(0, m_pinnedScrollTop);
}

// Returns true when the wheel was used: over the visible part of the desk it scrolls the page view
// one step, over the navigator bar it scrolls the thumbnails.
bool LayoutView::FrameMouseWheel(const QPoint &globalPos, int delta, bool shift)
{
    TQWDocFrm &f = Frame();
    const QRect desk(m_desk->mapToGlobal(QPoint(0, 0)), m_desk->size());
    const QRect deskView(f.pageview->viewport()->mapToGlobal(QPoint(0, 0)), f.pageview->viewport()->size());
    // The point must be on the desk and within the page view's viewport, not on a desk part
    // scrolled out of sight.
    if (desk.contains(globalPos) && deskView.contains(globalPos)) {
        QScrollBar *bar = shift ? f.pageview->horizontalScrollBar() : f.pageview->verticalScrollBar();
        // A negative delta (wheel pulled back) steps down or right, a positive one up or left;
        // Shift picks the horizontal bar.
        bar->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    QWidget *nav = m_navigator->navbar;
    if (QRect(nav->mapToGlobal(QPoint(0, 0)), nav->size()).contains(globalPos)) {
        m_navigator->ScrollThumbnails(delta);
        return true;
    }
    // Any other position leaves the event to its widget.
    return false;
}

void LayoutView::TntFrameResize()
{
    TQWDocFrm &f = Frame();
    if (f.LayoutState().LayoutCurrent())
        EnterLayoutView(4);
    if (f.PageOnView() == TQWDocFrm::PageCompose)
        fitComposeToolbar();
    emit frameResized();
}

void LayoutView::layoutrefClick()
{
    // A click on the desk outside the editor clears the layout's selection.
    if (engine::Selection *sel = Frame().lay_le->selection())
        sel->empty();
}

void LayoutView::ltzoomClick(bool down)
{
    if (down) {
        // The lens is created on first use, over the page view's viewport, and kept for later
        // toggles.
        if (!m_lens)
            m_lens = new MagnifierLens(Frame().pageview->viewport());
        m_lens->ShowAtCursor();
    } else if (m_lens) {
        m_lens->hide();
    }
}

void LayoutView::ltrulerClick(bool down)
{
    TQWDocFrm &f = Frame();
    if (down) {
        // A second press while a ruler exists adds nothing.
        if (m_ruler)
            return;
        auto *ruler = new TQWDRulerPnl(m_desk);
        ruler->setObjectName(QStringLiteral("rulerp"));
        // The ruler appears 40 pixels in from the top-left corner of the visible part of the desk.
        ruler->move(f.pageview->horizontalScrollBar()->value() + 40, f.pageview->verticalScrollBar()->value() + 40);
        ruler->show();
        ruler->raise();
        m_ruler = ruler;
    } else if (auto *ruler = m_desk->findChild<TQWDRulerPnl *>(QStringLiteral("rulerp"))) {
        delete ruler;
    }
}

// The compose tool bar: one row at 1100 pixels and wider, else two (what
// does not fit the first row wraps into the second).
void LayoutView::fitComposeToolbar()
{
    TQWDocFrm &f = Frame();
    QToolBar *bar = f.composertools;
    QWidget *host = bar ? bar->parentWidget() : nullptr;
    if (!host)
        return;
    const int width = host->width();
    // All second-row actions first go back to the first row, in order, so each call starts from
    // one full row.
    if (m_composeRow2)
        for (QAction *a : m_composeRow2->actions()) {
            m_composeRow2->removeAction(a);
            bar->addAction(a);
        }
    bar->setFixedHeight(ComposeRowHeight);
    if (width >= WideComposeBar) {
        if (m_composeRow2)
            m_composeRow2->hide();
        return;
    }
    if (!m_composeRow2) {
        m_composeRow2 = new QToolBar(host);
        m_composeRow2->setObjectName(QStringLiteral("composertools2"));
        if (auto *col = qobject_cast<QBoxLayout *>(host->layout()))
            col->insertWidget(col->indexOf(bar) + 1, m_composeRow2);
    }
    // Move the actions that do not fit, in order, to the second row.
    const QList<QAction *> actions = bar->actions();
    // For example, on a 1000 pixel host with no margins, spacing 4 and widgets 80 pixels wide,
    // each needs 84; after eleven, used is 936, the twelfth would reach 1020, so actions from
    // index 11 on move.
    int used = bar->contentsMargins().left() + bar->contentsMargins().right() + 12;
    qsizetype first = actions.size();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QWidget *w = bar->widgetForAction(actions.at(i));
        // Actions without a widget, such as separators, count 8 pixels.
        const int need = w ? w->sizeHint().width() + bar->layout()->spacing() : 8;
        if (used + need > width) {
            // The first action that overflows and every action after it move, so order stays the
            // same across both rows.
            first = i;
            break;
        }
        used += need;
    }
    for (qsizetype i = first; i < actions.size(); ++i) {
        bar->removeAction(actions.at(i));
        m_composeRow2->addAction(actions.at(i));
    }
    m_composeRow2->setFixedHeight(ComposeRowHeight);
    m_composeRow2->show();
}

bool LayoutView::eventFilter(QObject *watched, QEvent *event)
{
    TQWDocFrm &f = Frame();
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(event);
        const QPoint delta = w->angleDelta();
        // A vertical wheel delta wins; a purely horizontal one is used when there is none.
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        if (d != 0 && FrameMouseWheel(w->globalPosition().toPoint(), d, w->modifiers() & Qt::ShiftModifier)) {
            w->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // The margin documents are neither clicked into nor selected; a
        // double click opens or closes the margin's editor.
        for (int k = 1; k <= 4; ++k)
            if (engine::HtmlView *m = MarginEditor(k); m && watched == m->viewport()) {
                if (event->type() == QEvent::MouseButtonDblClick
                    && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                    ToggleMarginEditor(k);
                return true;
            }
        break;
    case QEvent::Resize:
        // The desk and the compose tool bar's panel follow the frame's size.
        if (watched == f.pageview || watched == f.composertools->parentWidget())
            TntFrameResize();
        break;
    default:
        break;
    }
    // Events not consumed above go on to the base filter.
    return QObject::eventFilter(watched, event);
}

// ---- page setup ----

bool LayoutView::ApplyPageSetup(const tqwpaperdimension &d)
{
    TQWDocFrm &f = Frame();
    QString refusal;
    // A non-empty refusal rejects the paper dimensions: the message is shown and nothing changes.
    const LayoutPage t = PageTemplateFor(f.LayoutState().PageTemplate(), d, &refusal);
    if (!refusal.isEmpty()) {
        f.ShowDocMessage(refusal);
        return false;
    }
    // The page content goes back to the layout editor before it is cut.
    if (m_openMargin != 0)
        ToggleMarginEditor(m_openMargin);
    // The template is stored, and the change reported, only when it differs from the current one.
    if (t != f.LayoutState().PageTemplate()) {
        if (DocumentLifecycle *life = Lifecycle(f))
            life->SetPageTemplate(t);
        // Closing asks to save it.
        f.Changes().Report(ModifiedState::Change::Layout);
    }
    // An unbuilt layout picks up the new template on its next build.
    if (!f.LayoutState().LayoutBuilt())
        return true;
    // Updates are paused so the panel does not paint the layout in between sizes.
    m_desk->layoutp->setUpdatesEnabled(false);
    EnterLayoutView(3);
    m_desk->layoutp->setUpdatesEnabled(true);
    // A height that differs from the real one makes PaginateLayout cut pages again for the new
    // content height.
    m_lastScrollHeight = 0;
    PaginateLayout();
    BuildPageNavigator();
    return true;
}

// ---- layout undo ----

void LayoutView::RecordLayoutUndoStep(const QString &caption) { m_undo->RecordLayoutUndoStep(caption); }

void LayoutView::ResetLayoutUndo() { m_undo->ResetLayoutUndo(); }

bool LayoutView::CanUndoLayout() const { return m_undo->CanUndoLayout(); }

bool LayoutView::CanRedoLayout() const { return m_undo->CanRedoLayout(); }

void LayoutView::updateUndoButtons()
{
    // Each button is enabled only while LayoutUndo has a step in that direction.
    ltundo->setEnabled(m_undo->CanUndoLayout());
    ltredo->setEnabled(m_undo->CanRedoLayout());
}

void LayoutView::ltundoClick()
{
    TQWDocFrm &f = Frame();
    const QString caption = m_undo->UndoLayoutStep();
    // An empty caption means no step was undone: no message, no repagination.
    if (!caption.isEmpty()) {
        f.ShowDocMessage(tr("Undoing:") + caption);
        f.Changes().Report(ModifiedState::Change::Layout);
        PaginateLayout();
        BuildPageNavigator();
    }
    // Emitted whether or not a step was played.
    emit layoutUndoPlayed();
}

void LayoutView::ltredoClick()
{
    TQWDocFrm &f = Frame();
    // Redo shows no message; pages are cut again only when a step was replayed.
    if (m_undo->RedoLayoutStep()) {
        f.Changes().Report(ModifiedState::Change::Layout);
        PaginateLayout();
        BuildPageNavigator();
    }
    emit layoutUndoPlayed();
}

} // namespace mirevo

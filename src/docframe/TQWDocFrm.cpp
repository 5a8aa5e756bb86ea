/*
 * Builds the document frame's widgets: the five-page control, the File, Compose and Layout pages,
 * and hidden margin editors. It also runs the page-change sequence between them. Installed parts
 * hear each change through PageLeaving, PageEntering and PageEntered. The frame makes Plan,
 * Research and binder views from factories on first visit and moves the compose view com_le
 * between its home panel and those views. Compose selection changes are sorted into list, table
 * and picture targets and passed to the open pane.
 */
#include "docframe/TQWDocFrm.h"

#include "docframe/CaretLinePlace.h"
#include "docframe/ComposePane.h"
#include "docframe/DocPageControl.h"
#include "docframe/DocPageView.h"
#include "docframe/ListCovers.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Installs a zero-margin, zero-spacing column on w; several callers use it only for that and
// ignore the result.
QVBoxLayout *columnOf(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// Buttons start disabled: the part that gives one its action enables it.
QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &text, bool checkable = false)
{
    // A checkable button is a toggle; the caller decides whether it is. Every button is added
    // through the bar's addWidget.
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(checkable);
    b->setEnabled(false);
    bar->addWidget(b);
    return b;
}

QListWidget *messageList(const QString &name, QWidget *parent)
{
    // Message lists show lines only: no selection, no keyboard focus, and long lines wrap.
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

// A table cell is either TD or TH.
bool isCell(const engine::Element *e) { return e && (e->hasTagName(QLatin1StringView("td")) || e->hasTagName(QLatin1StringView("th"))); }

// The nearest element at or above e that the predicate accepts.
template <class Pred> engine::Element *nearest(engine::Element *e, Pred pred)
{
    // The search starts at e itself; a null e gives null.
    for (; e; e = e->parentElement())
        if (pred(e))
            return e;
    return nullptr;
}

} // namespace

TQWDocFrm::TQWDocFrm(QWidget *parent)
    : QWidget(parent), m_file(new DocumentFile(this)), m_changes(new ModifiedState(this)),
      m_selection(new SelectionTargets(this)), m_pageLayout(new PageLayoutState(this)),
      m_outline(new DocumentOutline(this))
{
    setObjectName(QStringLiteral("_QDoc"));
    auto *outer = columnOf(this);

    // Page indexes follow the order of these AddPage calls; the PageIndex constants used below
    // address them in this order.
    QWDocUI = new DocPageControl(this);
    // Made without a parent; the page control's stack takes them over in AddPage.
    FileP = new QWidget;
    FileP->setObjectName(QStringLiteral("FileP"));
    PlanP = new QWidget;
    PlanP->setObjectName(QStringLiteral("PlanP"));
    researchp = new QWidget;
    researchp->setObjectName(QStringLiteral("researchp"));
    ComposeP = new QWidget;
    ComposeP->setObjectName(QStringLiteral("ComposeP"));
    LayoutP = new QWidget;
    LayoutP->setObjectName(QStringLiteral("LayoutPage"));
    QWDocUI->AddPage(FileP, tr("File"));
    QWDocUI->AddPage(PlanP, tr("Plan"));
    QWDocUI->AddPage(researchp, tr("Research"));
    QWDocUI->AddPage(ComposeP, tr("Compose"));
    QWDocUI->AddPage(LayoutP, tr("Layout"));
    // The Plan and Research sheets get an empty column now, because enterViewPage adds its view
    // through the sheet's layout.
    columnOf(PlanP);
    columnOf(researchp);
    outer->addWidget(QWDocUI, 1);

    // Shown only on the Plan and Research pages, where it repeats the latest document message.
    DocStatusLine = new QLabel(this);
    DocStatusLine->setObjectName(QStringLiteral("DocStatusLine"));
    DocStatusLine->setContentsMargins(6, 2, 6, 2);
    DocStatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DocStatusLine->hide();
    outer->addWidget(DocStatusLine);

    // com_le and compal come from buildComposePage; the loop and connections below need both.
    buildFilePage();
    buildComposePage();
    buildLayoutPage();

    // Parented to the frame itself and kept hidden, outside every page layout.
    topmarginle = makeEditor(QStringLiteral("topmarginle"), this);
    bottommarginle = makeEditor(QStringLiteral("bottommarginle"), this);
    leftmarginle = makeEditor(QStringLiteral("leftmarginle"), this);
    rightmarginle = makeEditor(QStringLiteral("rightmarginle"), this);
    silentle = makeEditor(QStringLiteral("silentle"), this);
    for (auto *e : {topmarginle, bottommarginle, leftmarginle, rightmarginle, silentle})
        e->hide();
    // Whatever the frame and its parts keep of these documents is a
    // NodeHandle: removed nodes may be freed.
    for (auto *e : {com_le, lay_le, topmarginle, bottommarginle, leftmarginle, rightmarginle})
        e->setReleaseRemovedNodes(true);

    // Single-shot; nothing here starts it.
    docldr = new QTimer(this);
    docldr->setObjectName(QStringLiteral("docldr"));
    docldr->setSingleShot(true);

    // Pages without content stay out of reach until their makers arrive.
    QWDocUI->SetPageVisible(PagePlan, false);
    // AddPage made File current. The switch to Compose below runs before the signals are
    // connected, so neither the parts nor the frame's own page steps see it.
    QWDocUI->SetPageVisible(PageResearch, false);
    QWDocUI->SetPageVisible(PageLayout, false);
    QWDocUI->SetCurrentIndex(PageCompose);
    // SetCurrentIndex left the File index in Tag as the page left; the start counts as coming from
    // Compose.
    QWDocUI->Tag = PageCompose;

    connect(QWDocUI, &DocPageControl::Changing, this, &TQWDocFrm::QWDocUIChanging);
    connect(QWDocUI, &DocPageControl::Changed, this, [this] { QWDocUIChange(); });
    // The Table item widens the side panel before its pane is made, and its closing restores the
    // width.
    connect(compal, &ComposePaneBar::ItemOpening, this, [this](int item) {
        if (item == ComposePaneBar::Table)
            tableItemOpening();
    });
    connect(compal, &ComposePaneBar::ItemClosed, this, [this](int item) {
        if (item == ComposePaneBar::Table)
            tableItemClosed();
    });
    // A new compose document: elements of the old one are gone.
    connect(com_le, &engine::HtmlView::documentComplete, this, [this] { ClearComposeSelection(); });
    // Each selection change in the compose view is sorted into list, table and picture targets.
    connect(com_le, &engine::HtmlView::selectionChanged, this,
            &TQWDocFrm::HtmlListener1HandlersOnSelectionChangeHandle);
}

// Runs in a fixed order. Compose goes home, then parts stop their work while every widget still
// exists, then the full-screen form is freed. Panes are freed at once, then the views and binder,
// and last the parts in reverse order.
TQWDocFrm::~TQWDocFrm()
{
    // The compose view goes home first, so that freeing a view or the
    // full-screen form never frees it.
    MoveComposerHome();
    // Cleared only after the compose view is home.
    m_fullScreen = false;
    for (auto &p : m_parts)
        p->BeforeDestruction();
    // A QPointer, so a form that is already gone deletes nothing.
    delete m_fullScreenForm.data();
    compal->CloseAll();
    delete m_planView.data();
    delete m_researchView.data();
    delete m_binderFrame.data();
    // pop_back frees the parts in reverse order of installation. Child widgets are freed later by
    // the QWidget destructor.
    while (!m_parts.empty())
        m_parts.pop_back();
}

engine::HtmlView *TQWDocFrm::makeEditor(const QString &name, QWidget *parent)
{
    auto *v = new engine::HtmlView(parent);
    v->setObjectName(name);
    return v;
}

// The File page has a toolbar on top, Location and Properties on the left, File Activities and the
// binder on the right, and its message list at the bottom.
void TQWDocFrm::buildFilePage()
{
    auto *col = columnOf(FileP);
    sToolBar2 = new QToolBar(FileP);
    sToolBar2->setObjectName(QStringLiteral("sToolBar2"));
    filesavebtn = toolButton(sToolBar2, QStringLiteral("filesavebtn"), tr("Save"));
    filesaveasbtn = toolButton(sToolBar2, QStringLiteral("filesaveasbtn"), tr("Save As..."));
    ToolButton12 = toolButton(sToolBar2, QStringLiteral("ToolButton12"), tr("Make Copy"));
    Ocrbtn = toolButton(sToolBar2, QStringLiteral("Ocrbtn"), tr("OCR"), true);
    col->addWidget(sToolBar2);

    auto *body = new QWidget(FileP);
    body->setObjectName(QStringLiteral("sPanel3"));
    sPanel3 = body;
    auto *grid = new QHBoxLayout(body);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    grid->addLayout(left, 1);
    grid->addLayout(right, 1);

    auto *location = new QGroupBox(tr("Location"), body);
    auto *locRow = new QHBoxLayout(location);
    locRow->addWidget(new QLabel(tr("Saved To:"), location));
    savelocedt = new QLineEdit(location);
    savelocedt->setObjectName(QStringLiteral("savelocedt"));
    // Read-only, so placeFilePageFocus never gives it the keyboard.
    savelocedt->setReadOnly(true);
    locRow->addWidget(savelocedt, 1);
    SpeedButton1 = new QToolButton(location);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("Find"));
    SpeedButton1->setEnabled(false);
    locRow->addWidget(SpeedButton1);
    left->addWidget(location);

    auto *props = new QGroupBox(tr("Properties"), body);
    auto *form = new QFormLayout(props);
    // Each call adds one labelled row to the Properties form and returns the new box.
    auto edit = [&](const char *name, const QString &label) {
        auto *e = new QLineEdit(props);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(label, e);
        return e;
    };
    titletxt = edit("titletxt", tr("Title:"));
    authortxt = edit("authortxt", tr("Author:"));
    versiontxt = edit("versiontxt", tr("Version:"));
    summarytxt = edit("summarytxt", tr("Summary:"));
    keywordstxt = edit("keywordstxt", tr("Keywords:"));
    Companytxt = edit("Companytxt", tr("Company:"));
    auto label = [&](const char *name, const QString &caption) {
        auto *l = new QLabel(props);
        l->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, l);
        return l;
    };
    createddatetxt = label("createddatetxt", tr("Created:"));
    sizetxt = label("sizetxt", tr("Size:"));
    saveddatetxt = label("saveddatetxt", tr("Saved:"));
    left->addWidget(props);
    left->addStretch(1);

    auto *activities = new QGroupBox(tr("File Activities"), body);
    activities->setObjectName(QStringLiteral("fileactivities"));
    // FileActivitySheet shows the group on the first request for a sheet.
    activities->hide(); // shown with its first filled sheet
    auto *actCol = new QVBoxLayout(activities);
    auto *actRow = new QHBoxLayout;
    actCol->addLayout(actRow);
    sPageControl1 = new QTabWidget(activities);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    // The hidden tab bar leaves sheet choice to the four buttons.
    sPageControl1->tabBar()->hide();
    // One toggle group: the button of the sheet on view is down.
    int tab = 0;
    // Tabs 0 to 3 are Export, Send To, Password and Publish; each button's Tag property is its tab
    // plus one, 1 to 4. Auto-exclusive buttons keep one down. Each stays hidden until its sheet is
    // asked for.
    for (auto [button, name, caption] : {std::tuple{&sSpeedButton18, "sSpeedButton18", tr("Export")},
                                         std::tuple{&sSpeedButton19, "sSpeedButton19", tr("Send To")},
                                         std::tuple{&sSpeedButton20, "sSpeedButton20", tr("Password")},
                                         std::tuple{&sSpeedButton21, "sSpeedButton21", tr("Publish")}}) {
        *button = new QToolButton(activities);
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setText(caption);
        (*button)->setProperty("Tag", tab + 1);
        (*button)->setCheckable(true);
        (*button)->setAutoExclusive(true);
        (*button)->hide();
        actRow->addWidget(*button);
        auto *sheet = new QWidget;
        // Assumes FileActivity::SendTo equals the position of "Send To" in this list.
        if (tab == int(FileActivity::SendTo))
            sheet->setObjectName(QStringLiteral("sendtab"));
        columnOf(sheet);
        sPageControl1->addTab(sheet, caption);
        // A button click shows its sheet.
        connect(*button, &QToolButton::clicked, sPageControl1, [this, tab] { sPageControl1->setCurrentIndex(tab); });
        ++tab;
    }
    // The other direction: a sheet change presses its button, so the two stay in step however the
    // sheet was chosen.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        QToolButton *buttons[] = {sSpeedButton18, sSpeedButton19, sSpeedButton20, sSpeedButton21};
        if (i >= 0 && i < 4)
            buttons[i]->setChecked(true);
    });
    // Export is down at start, matching sheet 0.
    sSpeedButton18->setChecked(true);
    actRow->addStretch(1);
    actCol->addWidget(sPageControl1, 1);
    right->addWidget(activities, 1);

    bindergroup = new QGroupBox(tr("File Binder"), body);
    bindergroup->setObjectName(QStringLiteral("bindergroup"));
    columnOf(bindergroup);
    bindergroup->hide(); // shown once a binder maker is set
    right->addWidget(bindergroup, 1);

    col->addWidget(body, 1);
    // A fixed maximum height keeps the list from crowding the page.
    qwdocfilemsgs = messageList(QStringLiteral("qwdocfilemsgs"), FileP);
    qwdocfilemsgs->setMaximumHeight(110);
    col->addWidget(qwdocfilemsgs);
}

// The Compose page has a toolbar over a splitter. Panel1 on the left holds the editor area, and
// composertoolspnl on the right holds the pane bar, messages and help box.
void TQWDocFrm::buildComposePage()
{
    auto *col = columnOf(ComposeP);
    composertools = new QToolBar(ComposeP);
    composertools->setObjectName(QStringLiteral("composertools"));
    ctsave = toolButton(composertools, QStringLiteral("ctsave"), tr("Save"));
    ctprint = toolButton(composertools, QStringLiteral("ctprint"), tr("Print"));
    composertools->addSeparator();
    ctcut = toolButton(composertools, QStringLiteral("ctcut"), tr("Cut"));
    ctcopy = toolButton(composertools, QStringLiteral("ctcopy"), tr("Copy"));
    ctpaste = toolButton(composertools, QStringLiteral("ctpaste"), tr("Paste"));
    composertools->addSeparator();
    ctundo = toolButton(composertools, QStringLiteral("ctundo"), tr("Undo"));
    ctredo = toolButton(composertools, QStringLiteral("ctredo"), tr("Redo"));
    composertools->addSeparator();
    ctimg = toolButton(composertools, QStringLiteral("ctimg"), tr("Picture"));
    ctuolist = toolButton(composertools, QStringLiteral("ctuolist"), tr("List"));
    cttable = toolButton(composertools, QStringLiteral("cttable"), tr("Table"));
    composertools->addSeparator();
    // Tools, Type, Spell and Margins are toggles; Full Screen is a plain button.
    ctlangtools = toolButton(composertools, QStringLiteral("ctlangtools"), tr("Tools"), true);
    cttypeassist = toolButton(composertools, QStringLiteral("cttypeassist"), tr("Type"), true);
    ctspellhilite = toolButton(composertools, QStringLiteral("ctspellhilite"), tr("Spell"), true);
    ctmargin = toolButton(composertools, QStringLiteral("ctmargin"), tr("Margins"), true);
    ctfullscreenbtn = toolButton(composertools, QStringLiteral("ctfullscreenbtn"), tr("Full Screen"));
    col->addWidget(composertools);

    composersplit = new QSplitter(Qt::Horizontal, ComposeP);
    composersplit->setObjectName(QStringLiteral("composersplit"));
    // Neither side can be dragged shut.
    composersplit->setChildrenCollapsible(false);
    col->addWidget(composersplit, 1);

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p1 = columnOf(Panel1);
    // The bookmark strip stands beside the editor area; its buttons are
    // placed by the part that keeps the bookmarks.
    auto *editorRow = new QHBoxLayout;
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(0);
    p1->addLayout(editorRow, 1);
    // The bookmark strip starts hidden.
    sPanel2 = new QWidget(Panel1);
    sPanel2->setObjectName(QStringLiteral("sPanel2"));
    sPanel2->hide();
    editorRow->addWidget(sPanel2);
    // sPanel5 is com_le's home. MoveComposerHome and ComposerAtHome compare com_le's parent
    // against it.
    sPanel5 = new QWidget(Panel1);
    sPanel5->setObjectName(QStringLiteral("sPanel5"));
    auto *p5 = columnOf(sPanel5);
    // The top message panel and its 4-pixel bar start hidden; CloseTopPanelMsg hides them again.
    comletop = new QWidget(sPanel5);
    comletop->setObjectName(QStringLiteral("comletop"));
    columnOf(comletop);
    comletop->hide();
    comletopsplit = new QWidget(sPanel5);
    comletopsplit->setObjectName(QStringLiteral("comletopsplit"));
    comletopsplit->setFixedHeight(4);
    comletopsplit->hide();
    // com_le gets stretch 1, so it takes the panel's spare height.
    com_le = makeEditor(QStringLiteral("com_le"), sPanel5);
    p5->addWidget(comletop);
    p5->addWidget(comletopsplit);
    p5->addWidget(com_le, 1);
    editorRow->addWidget(sPanel5, 1);
    cmpfootpnl = new QWidget(Panel1);
    cmpfootpnl->setObjectName(QStringLiteral("cmpfootpnl"));
    columnOf(cmpfootpnl);
    cmpfootpnl->hide();
    p1->addWidget(cmpfootpnl);
    // Floats over the editor where the caret is; not in the layout.
    tasuggestbox = new QWidget(Panel1);
    tasuggestbox->setObjectName(QStringLiteral("tasuggestbox"));
    tasuggestbox->hide();

    composertoolspnl = new QWidget;
    composertoolspnl->setObjectName(QStringLiteral("composertoolspnl"));
    auto *side = columnOf(composertoolspnl);
    compal = new ComposePaneBar(*this, composertoolspnl);
    side->addWidget(compal, 1);
    QWDocMsgs = messageList(QStringLiteral("QWDocMsgs"), composertoolspnl);
    QWDocMsgs->setMaximumHeight(140);
    side->addWidget(QWDocMsgs);
    helpbox = new QWidget(composertoolspnl);
    helpbox->setObjectName(QStringLiteral("helpbox"));
    columnOf(helpbox);
    helpbox->hide();
    side->addWidget(helpbox);

    composersplit->addWidget(Panel1);
    composersplit->addWidget(composertoolspnl);
    // The editor side takes any extra width; the sizes give the starting split.
    composersplit->setStretchFactor(0, 1);
    composersplit->setStretchFactor(1, 0);
    composersplit->setSizes({600, 240});
}

// The Layout page has a toolbar over the desk scroll area, two hidden editors the layout part
// places, and the message list at the bottom.
void TQWDocFrm::buildLayoutPage()
{
    auto *col = columnOf(LayoutP);
    layouttools = new QToolBar(LayoutP);
    layouttools->setObjectName(QStringLiteral("layouttools"));
    ltprint = toolButton(layouttools, QStringLiteral("ltprint"), tr("Print"));
    ltzoom = toolButton(layouttools, QStringLiteral("ltzoom"), tr("Lens"), true);
    ltruler = toolButton(layouttools, QStringLiteral("ltruler"), tr("Ruler"), true);
    ltstylepage = toolButton(layouttools, QStringLiteral("ltstylepage"), tr("Style Page"), true);
    layouttools->addSeparator();
    // Selection modes: Normal, Character, Word and Sentence are one group
    // (Word down at start), Block is a toggle of its own.
    ltselnormal = toolButton(layouttools, QStringLiteral("ltselnormal"), tr("Normal"), true);
    ltselcharacter = toolButton(layouttools, QStringLiteral("ltselcharacter"), tr("Character"), true);
    ltselword = toolButton(layouttools, QStringLiteral("ltselword"), tr("Word"), true);
    ltselsentence = toolButton(layouttools, QStringLiteral("ltselsentence"), tr("Sentence"), true);
    // Only Word is checked here; nothing below groups the buttons.
    ltselword->setChecked(true);
    ltselblock = toolButton(layouttools, QStringLiteral("ltselblock"), tr("Block"), true);
    clearform = toolButton(layouttools, QStringLiteral("clearform"), tr("Clear Format"));
    // Shown by the part that gives it its action.
    for (QAction *a : layouttools->actions())
        if (layouttools->widgetForAction(a) == ltstylepage)
            a->setVisible(false);
    col->addWidget(layouttools);

    layoutrow = new QWidget(LayoutP);
    layoutrow->setObjectName(QStringLiteral("layoutrow"));
    auto *row = new QHBoxLayout(layoutrow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pageview = new QScrollArea(layoutrow);
    pageview->setObjectName(QStringLiteral("pageview"));
    pageview->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the page widget keeps its own size and the desk scrolls around it.
    pageview->setWidgetResizable(false);
    pageview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette desk = pageview->palette();
    desk.setColor(QPalette::Window, QColor(0xDD, 0xE2, 0xE8));
    pageview->setPalette(desk);
    pageview->viewport()->setPalette(desk);
    // The viewport fills its background with the palette set above.
    pageview->viewport()->setAutoFillBackground(true);
    row->addWidget(pageview, 1);
    col->addWidget(layoutrow, 1);
    // One page of content, placed on the desk by the layout part.
    lay_le = makeEditor(QStringLiteral("lay_le"), LayoutP);
    // A child of LayoutP without a layout slot; the layout part sizes and places it.
    lay_le->setScrollBarsShown(false);
    lay_le->setFrameShape(QFrame::NoFrame);
    lay_le->hide();
    // The style page: samples styled by the style sheet being edited, shown
    // over the layout editor while the Style Page button is down.
    style_le = makeEditor(QStringLiteral("style_le"), LayoutP);
    style_le->setFrameShape(QFrame::NoFrame);
    style_le->hide();
    qwdoclaymsgs = messageList(QStringLiteral("qwdoclaymsgs"), LayoutP);
    qwdoclaymsgs->setMaximumHeight(110);
    col->addWidget(qwdoclaymsgs);
}

// Reveals an activity's button and the group and returns that sheet. Example: Password (2) is
// asked first; the current sheet 0 has a hidden button, so the sheet switches to 2. Export (0) is
// asked later; 0 < 2, so the sheet switches to 0. The lowest revealed sheet ends up shown.
QWidget *TQWDocFrm::FileActivitySheet(FileActivity activity)
{
    QToolButton *buttons[] = {sSpeedButton18, sSpeedButton19, sSpeedButton20, sSpeedButton21};
    const int i = int(activity);
    // Only the four activities are accepted.
    if (i < 0 || i > 3)
        return nullptr;
    buttons[i]->show();
    if (QWidget *group = sPageControl1->parentWidget())
        group->show();
    // The group opens on its first filled sheet.
    const int current = sPageControl1->currentIndex();
    if (current < 0 || i < current || buttons[current]->isHidden())
        sPageControl1->setCurrentIndex(i);
    return sPageControl1->widget(i);
}

// ---- factories ----

void TQWDocFrm::SetViewFactory(PageIndex page, ViewFactory factory)
{
    // Only Plan and Research take a view factory; other pages are ignored.
    if (page == PagePlan)
        m_planFactory = std::move(factory);
    else if (page == PageResearch)
        m_researchFactory = std::move(factory);
    else
        return;
    // Page visibility follows the factory: an empty factory hides the page again, but a view
    // already made stays.
    const bool has = page == PagePlan ? bool(m_planFactory) : bool(m_researchFactory);
    QWDocUI->SetPageVisible(page, has);
}

// The binder group is shown only while a factory is set; makeBinder builds the binder on a File
// visit.
void TQWDocFrm::SetBinderFactory(BinderFactory factory)
{
    m_binderFactory = std::move(factory);
    bindergroup->setVisible(bool(m_binderFactory));
}

// ---- pages ----

int TQWDocFrm::PageOnView() const { return QWDocUI->CurrentIndex(); }

// False for a hidden or out-of-range page.
bool TQWDocFrm::ShowPage(int index) { return QWDocUI->SetCurrentIndex(index); }

// Runs while the old page is still on view.
void TQWDocFrm::QWDocUIChanging(int leaving)
{
    QWDocUI->Tag = leaving;
    // The File page's last focused child, restored by placeFilePageFocus on return.
    m_fileFocus = FileP->focusWidget();
    // The text keeps the keyboard when it goes along into Plan or Research.
    const QWidget *focused = QApplication::focusWidget();
    // Also true when a child of com_le has the keyboard.
    m_composeFocused = focused && (focused == com_le || com_le->isAncestorOf(focused));
    // The layout desk paints nothing until the Layout page was built once.
    if (pageviewTag == 0)
        pageview->setUpdatesEnabled(false);
    // Parts hear the leave last, after the frame's own records.
    for (auto &p : m_parts)
        p->PageLeaving(leaving);
}

// Gives a global rectangle for a tip. On Compose or Layout with a visible editor and valid caret,
// it is placed beside the caret line at the caret's x. Otherwise it sits at the top-left of the
// page sheet or, failing that, of the frame.
QRect TQWDocFrm::TipPlace(QSize size) const
{
    const int page = PageOnView();
    engine::HtmlView *editor = page == PageCompose ? com_le : page == PageLayout ? lay_le : nullptr;
    if (editor && editor->isVisible()) {
        const CaretLine line = CaretLineOf(editor);
        if (line.valid) {
            const QRect place = PlaceBesideLine(editor, line, size, line.caretX);
            // The viewport-local position becomes global; the size stays as given.
            return QRect(editor->viewport()->mapToGlobal(place.topLeft()), size);
        }
    }
    const QWidget *area = QWDocUI ? QWDocUI->Page(page) : nullptr;
    // A hidden or missing sheet falls back to the frame's own origin.
    const QPoint at = area && area->isVisible() ? area->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    return QRect(at, size);
}

// Steps run in order: parts' PageEntering, the first-visit tip, PageLeft for other views, compose
// placement, the binder, File focus, the status line, parts' PageEntered, and the first Layout
// repaint.
void TQWDocFrm::QWDocUIChange()
{
    const int page = PageOnView();
    const int left = QWDocUI->Tag;
    for (auto &p : m_parts)
        p->PageEntering(page, left);

    // As long as file.mrk is missing from a set user data folder, every File visit shows the tip.
    // On File there is no caret editor, so TipPlace puts the 300 by 75 box at FileP's top-left.
    if (page == PageFile && !QFileInfo::exists(UserDataFolder + QStringLiteral("file.mrk"))
        && !UserDataFolder.isEmpty()) {
        const QRect tip = TipPlace(QSize(300, 75));
        ShowDesktopAlert(tip.left(), tip.top(), tip.width(), tip.height(),
                         tr("This is the first time you have visited the File View"),
                         tr("Click this message to view a short tutorial video about the File View"),
                         FileTipTarget, QStringLiteral("file.mrk"));
    }

    // Called on every change to another page, not only when that view's page is left.
    if (m_researchView && page != PageResearch)
        m_researchView->PageLeft();
    if (m_planView && page != PagePlan)
        m_planView->PageLeft();

    // Outside Plan and Research the compose view is at home (unless it is
    // full screen). Where it sits counts, not the flags alone: a load
    // clears the flags wherever the view is.
    if (page != PagePlan && page != PageResearch && !m_fullScreen)
        MoveComposerHome();
    if (page == PagePlan || page == PageResearch)
        enterViewPage(PageIndex(page));
    // Retried on each File visit until a binder has been made.
    if (page == PageFile && bindergroupTag != 1)
        makeBinder();
    if (page == PageFile)
        placeFilePageFocus();

    // Shown only on Plan and Research and cleared elsewhere, so an old line never reappears.
    DocStatusLine->setVisible(page == PagePlan || page == PageResearch);
    if (!DocStatusLine->isVisible())
        DocStatusLine->clear();

    for (auto &p : m_parts)
        p->PageEntered(page, left);
    // Enabled once, after the parts have built the Layout page in PageEntered.
    if (page == PageLayout && pageviewTag == 0) {
        pageview->setUpdatesEnabled(true);
        pageviewTag = 1;
    }
}

namespace {

// A password box, masked or not.
bool isSecretField(const QWidget *w)
{
    // Any echo mode other than Normal, or the sensitive-data hint, counts as secret.
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    return edit && (edit->echoMode() != QLineEdit::Normal || (edit->inputMethodHints() & Qt::ImhSensitiveData));
}

// A box the writer types into: not read-only, not a secret field.
bool takesPageFocus(const QWidget *w)
{
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    // A visible, enabled, tab-reachable line edit that is not read-only or secret.
    return edit && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !edit->isReadOnly()
        && !isSecretField(w);
}

} // namespace

// Acts only when the keyboard is already inside the File page.
void TQWDocFrm::placeFilePageFocus()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !FileP->isAncestorOf(focused))
        return;
    // The control the writer left the page on comes back, unless secret.
    if (focused == m_fileFocus && !isSecretField(focused))
        return;
    // Walks the focus chain from FileP until it comes back around or ends. The first typing box
    // inside the page gets the keyboard.
    for (QWidget *w = FileP->nextInFocusChain(); w && w != FileP; w = w->nextInFocusChain())
        if (FileP->isAncestorOf(w) && takesPageFocus(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    // No suitable box exists, so nothing on the page keeps the keyboard.
    focused->clearFocus();
}

// Parts are asked in installation order.
void TQWDocFrm::PrepareOutput(FramePart::Output what)
{
    for (auto &p : m_parts)
        p->BeforeOutput(what);
}

// On first visit, the view is made from the page's factory and given its fields before InitView.
// Then com_le moves into its ContentPanel, unless full screen.
void TQWDocFrm::enterViewPage(PageIndex page)
{
    const bool plan = page == PagePlan;
    QPointer<DocPageView> &view = plan ? m_planView : m_researchView;
    QWidget *sheet = plan ? PlanP : researchp;
    if (!view) {
        const ViewFactory &factory = plan ? m_planFactory : m_researchFactory;
        if (!factory)
            return;
        DocPageView *v = factory(*this, sheet);
        if (!v)
            return;
        // Kept hidden until it sits in the sheet's layout.
        v->hide();
        if (v->parentWidget() != sheet)
            v->setParent(sheet);
        v->OpenTime = QDateTime::currentDateTime();
        v->DocFrame = this;
        v->IsRtl = m_file->IsRtl();
        v->DocLangCode = m_file->DocLangCode();
        v->InitView();
        QWidget *headings = v->HeadingPanel();
        // A Headings pane is made only for an empty heading panel. It is made straight from the
        // bar's factory, so compal->Pane(Headings) never returns it.
        if (headings && headings->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()
            && compal->HasFactory(ComposePaneBar::Headings)) {
            if (ComposePane *pane = compal->ItemFactory(ComposePaneBar::Headings)(*this, headings)) {
                if (!headings->layout())
                    columnOf(headings);
                headings->layout()->addWidget(pane);
            }
        }
        // The sheet's column comes from the constructor.
        sheet->layout()->addWidget(v);
        v->show();
        // Stored only after success; a factory returning null leaves the page empty and is asked
        // again next visit.
        view = v;
    }
    // Full screen keeps com_le where it is; the view is still made.
    if (m_fullScreen)
        return;
    MoveComposerInto(view->ContentPanel());
    // Restores the keyboard only when com_le had it as the old page was left.
    if (m_composeFocused)
        com_le->setFocus(Qt::OtherFocusReason);
    m_composeInPlan = plan;
    m_composeInResearch = !plan;
    view->RefreshView();
}

void TQWDocFrm::makeBinder()
{
    if (!m_binderFactory)
        return;
    // A null binder leaves bindergroupTag at 0, so the next File visit tries again.
    QWidget *binder = m_binderFactory(*this, bindergroup);
    if (!binder)
        return;
    if (binder->parentWidget() != bindergroup)
        binder->setParent(bindergroup);
    bindergroup->layout()->addWidget(binder);
    binder->show();
    m_binderFrame = binder;
    // Marks the binder as made, which stops further makeBinder calls.
    bindergroupTag = 1;
}

// ---- messages ----

QString TQWDocFrm::MessageLine(const QString &text) { return QStringLiteral("\u25CF ") + text; }

// File and Layout have their own lists; Compose, Plan and Research share QWDocMsgs.
QListWidget *TQWDocFrm::messageListOnView() const
{
    switch (PageOnView()) {
    case PageFile:
        return qwdocfilemsgs;
    case PageLayout:
        return qwdoclaymsgs;
    default:
        return QWDocMsgs;
    }
}

// Each message gets a bullet prefix and is scrolled into view. On Plan and Research it also goes
// to the status line. The signal carries the prefixed line.
void TQWDocFrm::ShowDocMessage(const QString &text)
{
    const QString line = MessageLine(text);
    QListWidget *list = messageListOnView();
    list->addItem(line);
    list->scrollToBottom();
    const int page = PageOnView();
    if (page == PagePlan || page == PageResearch)
        DocStatusLine->setText(line);
    emit DocMessageShown(line);
}

// ---- compose view placement ----

void TQWDocFrm::MoveComposerInto(QWidget *host)
{
    // Does nothing for a null host or one that already holds com_le.
    if (!host || com_le->parentWidget() == host)
        return;
    // Read before reparenting, which takes the keyboard away.
    const bool focused = com_le->hasFocus();
    if (QWidget *old = com_le->parentWidget(); old && old->layout())
        old->layout()->removeWidget(com_le);
    // Reparenting hides the widget, so it is shown again below.
    com_le->setParent(host);
    // A host without a layout gets a column.
    if (!host->layout())
        columnOf(host);
    host->layout()->addWidget(com_le);
    com_le->show();
    if (focused)
        com_le->setFocus();
}

void TQWDocFrm::MoveComposerHome()
{
    // Cleared even when com_le is already home.
    m_composeInPlan = false;
    m_composeInResearch = false;
    if (com_le->parentWidget() == sPanel5)
        return;
    const bool focused = com_le->hasFocus();
    if (QWidget *old = com_le->parentWidget(); old && old->layout())
        old->layout()->removeWidget(com_le);
    com_le->setParent(sPanel5);
    // sPanel5's layout is the column from columnOf, so the cast holds; stretch 1 matches the
    // original build.
    static_cast<QVBoxLayout *>(sPanel5->layout())->addWidget(com_le, 1);
    com_le->show();
    if (focused)
        com_le->setFocus();
}

bool TQWDocFrm::ComposerAtHome() const { return com_le->parentWidget() == sPanel5; }

DocPageView *TQWDocFrm::PlanView() const { return m_planView; }

DocPageView *TQWDocFrm::ResearchView() const { return m_researchView; }

void TQWDocFrm::SetOcrPageFactory(OcrPageFactory factory)
{
    m_ocrFactory = std::move(factory);
    emit OcrPageFactorySet();
}

// Only records the state and the form for the destructor to free; com_le is not moved here.
void TQWDocFrm::SetFullScreen(bool on, QWidget *form)
{
    m_fullScreen = on;
    m_fullScreenForm = on ? form : nullptr;
}

// Clears the full-screen and Research flags; m_composeInPlan and com_le's parent are left as they
// are.
void TQWDocFrm::ForgetComposerPlacement()
{
    m_fullScreen = false;
    m_composeInResearch = false;
}

// ---- compose document objects ----

engine::Document *TQWDocFrm::ComposeDocument() const { return com_le ? com_le->document() : nullptr; }

// Null without a compose document.
engine::Element *TQWDocFrm::ComposeBody() const
{
    engine::Document *doc = ComposeDocument();
    return doc ? doc->body() : nullptr;
}

// The cached root is reused only while it belongs to the current compose document. Otherwise it is
// looked up by id and cached again, even when that gives null.
engine::Element *TQWDocFrm::ComposeRoot() const
{
    engine::Element *root = m_composeRoot.get();
    if (root && root->ownerDocument() == ComposeDocument())
        return root;
    engine::Document *doc = ComposeDocument();
    root = doc ? doc->getElementById(u"qwd_comtmplt") : nullptr;
    m_composeRoot = root;
    return root;
}

// ---- selection ----

void TQWDocFrm::HtmlListener1HandlersOnSelectionChangeHandle()
{
    // A control selection reports its first control, or null when there is none. A text selection
    // reports the range's parent element.
    engine::Selection *selection = com_le->selection();
    if (!selection || !com_le->document())
        return;
    if (selection->kind() == engine::Selection::Control)
        ComposeSelectionChanged(true, selection->controls().value(0));
    else
        ComposeSelectionChanged(false, selection->createRange().parentElement());
}

// A text selection updates only the list and table targets; a control selection updates only the
// picture target.
void TQWDocFrm::ComposeSelectionChanged(bool controlSelection, engine::Element *element)
{
    SelectionTargets &t = *m_selection;
    if (!controlSelection) {
        // The caret may sit in a formatting element inside the list item or
        // the cell: look up the tree, not only at the range's parent.
        engine::Element *item = nearest(element, [](engine::Element *e) { return IsListItem(e); });
        // The target is the list cover. Example: caret in B inside P listitem inside DIV
        // listcover; nearest climbs from B to P, so the list is the DIV.
        if (item) {
            t.set(t.m_selectedList, item->parentElement());
            RefreshSelectionPanes(ListSelected, item->parentElement());
        } else {
            t.set(t.m_selectedList, nullptr);
        }
        // With no cell above the caret, all three table targets are cleared.
        if (engine::Element *cell = nearest(element, isCell))
            RefreshSelectionPanes(TableCellSelected, cell);
        else
            forgetTable();
    } else {
        // A control selection that is not an IMG clears the picture target.
        if (element && element->hasTagName(QLatin1StringView("img"))) {
            t.set(t.m_selectedPicture, element);
            RefreshSelectionPanes(PictureSelected, element);
        } else {
            t.set(t.m_selectedPicture, nullptr);
        }
    }
}

void TQWDocFrm::forgetTable()
{
    SelectionTargets &t = *m_selection;
    t.set(t.m_selTable, nullptr);
    t.set(t.m_selTableRow, nullptr);
    t.set(t.m_selTableCell, nullptr);
}

// Tells the item's pane about a change of selection, but only when that pane is open. Only the
// table case stores targets here; the callers store the picture and list.
void TQWDocFrm::RefreshSelectionPanes(int code, engine::Element *element)
{
    SelectionTargets &t = *m_selection;
    int item = -1;
    switch (code) {
    case PictureSelected:
        item = ComposePaneBar::Picture;
        break;
    case TableCellSelected:
        // A cell with no table clears the table targets instead.
        if (!isCell(element) || !element->table()) {
            forgetTable();
            return;
        }
        t.set(t.m_selTableCell, element);
        // The row is the nearest TR above the cell.
        t.set(t.m_selTableRow, nearest(element->parentElement(),
                                       [](engine::Element *e) { return e->hasTagName(QLatin1StringView("tr")); }));
        t.set(t.m_selTable, element->table());
        item = ComposePaneBar::Table;
        break;
    case ListSelected:
        item = ComposePaneBar::Lists;
        break;
    default:
        return;
    }
    if (ComposePane *pane = compal->Pane(item))
        pane->RefreshSelection(code);
}

// Connected to documentComplete, so no target outlives its document.
void TQWDocFrm::ClearComposeSelection()
{
    SelectionTargets &t = *m_selection;
    forgetTable();
    t.set(t.m_selectedPicture, nullptr);
    t.set(t.m_selectedList, nullptr);
    t.set(t.m_caretElement, nullptr);
}

void TQWDocFrm::CaretMoved(engine::Element *element)
{
    m_selection->set(m_selection->m_caretElement, element);
}

void TQWDocFrm::SetSelectedPicture(engine::Element *picture)
{
    m_selection->set(m_selection->m_selectedPicture, picture);
}

// ---- panes ----

void TQWDocFrm::tableItemOpening()
{
    // Widens the side panel only when it is less than half the editor's width. Example: side 240,
    // editor 600: 480 < 600, so 240 is kept in Tag and wanted = round(600 / 1.7) = 353. With
    // splitter sizes 600 and 240 (total 840), the split becomes 487 and 353.
    const int side = composertoolspnl->width();
    const int editor = com_le->width();
    if (side * 2 >= editor)
        return;
    compal->Tag = side;
    const int wanted = qRound(editor / 1.7);
    QList<int> sizes = composersplit->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    composersplit->setSizes({total - wanted, wanted});
}

// Also runs after a failed Table open, because ItemClosed is emitted then too. A Tag of 0 means
// nothing was widened.
void TQWDocFrm::tableItemClosed()
{
    if (compal->Tag != 0) {
        QList<int> sizes = composersplit->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        composersplit->setSizes({total - compal->Tag, compal->Tag});
    }
    // Cleared so that a later close does not restore an old width.
    compal->Tag = 0;
}

// ---- misc ----

void TQWDocFrm::CloseTopPanelMsg()
{
    comletop->hide();
    comletopsplit->hide();
}

void TQWDocFrm::Defer(std::function<void()> fn)
{
    // Runs fn once control returns to the event loop. With the frame as context, the call is
    // dropped if the frame is destroyed first.
    QTimer::singleShot(0, this, std::move(fn));
}

// A static member, so every frame's first-visit File tip points at the same target.
QString TQWDocFrm::FileTipTarget = QStringLiteral("https://www.tarvol.com/mirevo/tutorials/file-view");

// Records on the button, as a dynamic property, that it has been wired; null buttons are ignored.
void TQWDocFrm::MarkButtonWired(QToolButton *button)
{
    if (button)
        button->setProperty("mirevoWired", true);
}

// False for a null button or one never marked.
bool TQWDocFrm::ButtonWired(const QToolButton *button)
{
    return button && button->property("mirevoWired").toBool();
}

} // namespace mirevo

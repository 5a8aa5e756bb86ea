/*
 * Builds and runs the research page of a document frame: a search row over the service tabs and a
 * gathering area, with the document's outline, messages, help box and part notes below. Each
 * service tab's address and back/forward state live in m_recs, one record per tab in SearchTabs
 * order. The records are taken from the document in InitResearchView, written back through
 * DocumentLifecycle after every change, and reloaded when the document file changes. A tab's
 * browser is created only when the tab is first shown, and then opens the stored address. A search
 * fills every serviced tab's record at once, while a typed address opens only in the tab on view.
 */
#include "research/view/Tqw_researchfrm.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/ViewModules.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "research/browser/ResearchBrowser.h"
#include "research/citations/MendeleyBar.h"
#include "research/collection/CollectionFile.h"
#include "research/collection/CollectionTree.h"
#include "research/messages/ViewMessageList.h"
#include "research/notes/PartNotesPanel.h"
#include "research/outline/DocOutlineBuilder.h"
#include "research/outline/DocOutlineTree.h"
#include "research/summary/SummarizeText.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"
#include "services/WebPageRules.h"
#include "writing/helpbox/HelpBoxPart.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// A layout with no margins, used for every page and column of the form.
QVBoxLayout *column(QWidget *w, int spacing = 2)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// Empty when the view has no document or body. Windows line breaks become "\n" so the text has one
// kind of line break.
QString bodyText(const engine::HtmlView *view)
{
    engine::Document *doc = view->document();
    engine::Element *body = doc ? doc->body() : nullptr;
    if (!body)
        return QString();
    QString text = body->innerText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Does nothing when the view has no document or body yet, so the editor page must be loaded first.
void setBodyText(engine::HtmlView *view, const QString &text)
{
    engine::Document *doc = view->document();
    if (engine::Element *body = doc ? doc->body() : nullptr)
        body->setInnerText(text);
}

// Only marked for translation here, under this class's context; askForFile translates them with
// tr.
const char *const CollectedInfoFilter = QT_TRANSLATE_NOOP("mirevo::Tqw_researchfrm", "Mirevo Collected Info (*.QWInfo)");
const char *const CollectionFileFilter = QT_TRANSLATE_NOOP("mirevo::Tqw_researchfrm", "Mirevo Collection File (*.tmcol)");

} // namespace

// The prompt is real text in the box, not a placeholder, so srchbtnClick and eventFilter compare
// against it to tell the prompt from typed text.
QString Tqw_researchfrm::SearchPrompt() { return tr("Type here to search"); }

QString Tqw_researchfrm::ResearchTipTarget()
{
    // File URL of the help page in the shared data folder; it is the target of the first-visit
    // alert.
    return QUrl::fromLocalFile(CommonDataFolder + QStringLiteral("help/ResearchView.htm")).toString();
}

Tqw_researchfrm::Tqw_researchfrm(QWidget *parent) : DocPageView(parent)
{
    setObjectName(QStringLiteral("qw_researchfrm"));
    // OpenOutside is a replaceable function member; by default it hands the URL to the desktop's
    // handler.
    OpenOutside = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    buildForm();
}

// Gives the player module the chance to free its audio player before the widgets go.
Tqw_researchfrm::~Tqw_researchfrm() { FreeAudioPlayer(); }

// ---- form ----

void Tqw_researchfrm::buildForm()
{
    // The top part holds the search row and the gathering area, and the bottom part holds the
    // document side, sharing height 3:2.
    auto *outer = column(this);
    mainsplit = new QSplitter(Qt::Vertical, this);
    mainsplit->setObjectName(QStringLiteral("mainsplit"));
    mainsplit->setChildrenCollapsible(false);
    outer->addWidget(mainsplit);

    auto *top = new QWidget;
    auto *topCol = column(top);
    topCol->addWidget(buildSearchRow());
    topCol->addWidget(buildGathering(), 1);
    mainsplit->addWidget(top);
    mainsplit->addWidget(buildDocumentSide());
    mainsplit->setStretchFactor(0, 3);
    mainsplit->setStretchFactor(1, 2);
}

QWidget *Tqw_researchfrm::buildSearchRow()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("searchbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    // Starts out showing the prompt as its text; eventFilter clears it on focus.
    srchedit = new QLineEdit(SearchPrompt(), bar);
    srchedit->setObjectName(QStringLiteral("srchedit"));
    srchedit->installEventFilter(this);
    row->addWidget(srchedit, 1);
    auto button = [bar, row](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    srchbtn = button("srchbtn", tr("Search"));
    backbtn = button("backbtn", tr("Back"));
    Forwardbtn = button("Forwardbtn", tr("Forward"));
    openoutbtn = button("openoutbtn", tr("Open Outside"));
    savefilebtn = button("savefilebtn", tr("Save Collection"));
    opensumcolbtn = button("opensumcolbtn", tr("Open Collection"));
    sSpeedButton1 = new QToolButton(bar);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(tr("Advice"));
    sSpeedButton1->setAutoRaise(true);
    row->addWidget(sSpeedButton1);
    // Stays disabled until historyChanged or infowbChange reports a tab's history.
    backbtn->setEnabled(false);
    Forwardbtn->setEnabled(false);

    // Return searches only when the box is not empty; srchbtnClick then also ignores the prompt
    // and blank text.
    connect(srchedit, &QLineEdit::returnPressed, this, [this] {
        if (!srchedit->text().isEmpty())
            srchbtnClick();
    });
    connect(srchbtn, &QPushButton::clicked, this, &Tqw_researchfrm::srchbtnClick);
    connect(backbtn, &QPushButton::clicked, this, &Tqw_researchfrm::backbtnClick);
    connect(Forwardbtn, &QPushButton::clicked, this, &Tqw_researchfrm::ForwardbtnClick);
    connect(openoutbtn, &QPushButton::clicked, this, &Tqw_researchfrm::openoutbtnClick);
    connect(savefilebtn, &QPushButton::clicked, this, &Tqw_researchfrm::savefilebtnClick);
    connect(opensumcolbtn, &QPushButton::clicked, this, &Tqw_researchfrm::opensumcolbtnClick);
    connect(sSpeedButton1, &QToolButton::clicked, this, &Tqw_researchfrm::sSpeedButton1Click);
    return bar;
}

QWidget *Tqw_researchfrm::buildGathering()
{
    gathersplit = new QSplitter(Qt::Horizontal);
    gathersplit->setObjectName(QStringLiteral("gathersplit"));
    gathersplit->setChildrenCollapsible(false);

    // The services: a page per tab; the browser comes on the first visit.
    infowb = new QTabWidget;
    infowb->setObjectName(QStringLiteral("infowb"));
    infowb->setUsesScrollButtons(true);
    // One page per service in SearchTabs order, so a tab index is also an index into SearchTabs,
    // m_recs, m_tabPages and m_browsers.
    for (int tab = 0; tab < SearchTabCount; ++tab) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(SearchTabs[size_t(tab)].browserName) + QStringLiteral("sheet"));
        auto *col = column(page);
        // Index 2 is the Mendeley entry of SearchTabs. The bar goes in first, so the browser that
        // ensureBrowser later inserts at position 0 sits above it.
        if (tab == 2) {
            // The reference-manager bar under the Mendeley tab's browser.
            mendeleybar = new MendeleyBar(page);
            col->addWidget(mendeleybar);
            connect(mendeleybar, &MendeleyBar::message, this, [this](const QString &m) { QWDocMsgs->ShowMessage(m); });
        }
        // Kept so that ensureBrowser can put the browser into its page on the first visit.
        m_tabPages[size_t(tab)] = page;
        infowb->addTab(page, QString::fromLatin1(SearchTabs[size_t(tab)].caption));
    }
    // Added right after the service tabs, so its index is PlayerTabIndex.
    playertab = new QWidget;
    playertab->setObjectName(QStringLiteral("playersheet"));
    auto *playerCol = column(playertab);
    // The player comes from its own module when its tab is first shown.
    m_playerNote = new QLabel(playertab);
    m_playerNote->setAlignment(Qt::AlignCenter);
    m_playerNote->hide();
    playerCol->addWidget(m_playerNote);
    infowb->addTab(playertab, tr("Transcription Player"));
    connect(infowb, &QTabWidget::currentChanged, this, &Tqw_researchfrm::infowbChange);
    gathersplit->addWidget(infowb);

    // The gathering: the collection or a page's text over the summary.
    auto *right = new QWidget;
    auto *rightCol = column(right);
    // Tab 0 is the collection tree and tab 1 the page text; summarizebtnClick picks its source by
    // this index.
    textgathersp = new QTabWidget(right);
    textgathersp->setObjectName(QStringLiteral("textgathersp"));
    Tree1 = new CollectionTree;
    Tree1->setObjectName(QStringLiteral("Tree1"));
    textgathersp->addTab(Tree1, tr("Collected Information for Summarizing"));
    auto *pageText = new QWidget;
    auto *pageCol = column(pageText);
    auto *tools = new QToolBar(pageText);
    cleanloadbtn = new QToolButton(tools);
    cleanloadbtn->setObjectName(QStringLiteral("cleanloadbtn"));
    cleanloadbtn->setText(tr("Extract"));
    cleanloadbtn->setToolTip(tr("Copy the text of the page on view"));
    tools->addWidget(cleanloadbtn);
    pageCol->addWidget(tools);
    collwb = new engine::HtmlView(pageText);
    collwb->setObjectName(QStringLiteral("collwb"));
    pageCol->addWidget(collwb, 1);
    textgathersp->addTab(pageText, tr("Get Page Text"));
    rightCol->addWidget(textgathersp, 3);

    auto *sumRow = new QHBoxLayout;
    sumRow->setContentsMargins(4, 0, 4, 0);
    summarylabel = new QLabel(tr("Summary percent"), right);
    summarylevelbar = new QSlider(Qt::Horizontal, right);
    summarylevelbar->setObjectName(QStringLiteral("summarylevelbar"));
    // Same range that SummarizeText clamps percent to.
    summarylevelbar->setRange(1, 100);
    summarylevelbar->setValue(99);
    summarylabel->setBuddy(summarylevelbar);
    auto *percent = new QLabel(right);
    // Sized for the widest value, "100 %", so the row does not shift as the number changes.
    percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    percent->setText(QStringLiteral("%1 %").arg(summarylevelbar->value()));
    connect(summarylevelbar, &QSlider::valueChanged, percent,
            [percent](int v) { percent->setText(QStringLiteral("%1 %").arg(v)); });
    summarizebtn = new QPushButton(tr("Summarize"), right);
    summarizebtn->setObjectName(QStringLiteral("summarizebtn"));
    sumRow->addWidget(summarylabel);
    sumRow->addWidget(summarylevelbar, 1);
    sumRow->addWidget(percent);
    sumRow->addWidget(summarizebtn);
    rightCol->addLayout(sumRow);
    sumwb = new engine::HtmlView(right);
    sumwb->setObjectName(QStringLiteral("sumwb"));
    rightCol->addWidget(sumwb, 2);
    gathersplit->addWidget(right);
    gathersplit->setStretchFactor(0, 3);
    gathersplit->setStretchFactor(1, 2);

    connect(cleanloadbtn, &QToolButton::clicked, this, &Tqw_researchfrm::cleanloadbtnClick);
    connect(summarizebtn, &QPushButton::clicked, this, &Tqw_researchfrm::summarizebtnClick);
    // The tree's own save and load actions use .QWInfo files without progress messages; the
    // buttons in the search row use .tmcol.
    connect(Tree1->SaveToFileAction, &QAction::triggered, this, &Tqw_researchfrm::SaveToFileClick);
    connect(Tree1->LoadFromFileAction, &QAction::triggered, this, &Tqw_researchfrm::LoadFromFileClick);
    return gathersplit;
}

QWidget *Tqw_researchfrm::buildDocumentSide()
{
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("sSplitter1"));
    split->setChildrenCollapsible(false);
    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("sPanel4"));
    auto *sideCol = column(side);
    headingfrm = new QWidget(side);
    headingfrm->setObjectName(QStringLiteral("headingfrm"));
    sideCol->addWidget(headingfrm);
    docoutlinetree = new DocOutlineTree(side);
    sideCol->addWidget(docoutlinetree, 3);
    QWDocMsgs = new ViewMessageList(side);
    QWDocMsgs->setMaximumHeight(90);
    sideCol->addWidget(QWDocMsgs, 1);
    helpbox = new QLineEdit(side);
    helpbox->setObjectName(QStringLiteral("helpbox"));
    helpbox->setPlaceholderText(tr("How do I ... ?"));
    helpbox->setClearButtonEnabled(true);
    connect(helpbox, &QLineEdit::returnPressed, this, &Tqw_researchfrm::helpboxEntered);
    sideCol->addWidget(helpbox);
    split->addWidget(side);

    PartNotes = new PartNotesPanel(split);
    split->addWidget(PartNotes);
    // The panel's editors are also kept in this view's fields.
    ContentP = PartNotes->ContentP;
    abouttext = PartNotes->abouttext;
    sourceswb = PartNotes->sourceswb;
    noteswb = PartNotes->noteswb;
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The notes side takes all extra width, and the outline side starts at 260.
    split->setSizes({260, 900});
    connect(docoutlinetree, &DocOutlineTree::entryChosen, this, &Tqw_researchfrm::outlineEntryChosen);
    return split;
}

// ---- set-up ----

void Tqw_researchfrm::InitResearchView()
{
    // Needs DocFrame and IsRtl set first. It sets up the editors and reads the services table,
    // then takes the tab records from the document and listens for its changes.
    TQWDocFrm *frame = DocFrame;
    PartNotes->SetFrame(frame);
    PartNotes->InitEditors(IsRtl);
    const QString page = PartNotesPanel::EditorPage(IsRtl);
    // Both views get the editor page and become editable, so extracted text and summaries can be
    // edited, and setBodyText finds a body.
    for (engine::HtmlView *v : {collwb, sumwb}) {
        v->setHtml(page);
        v->setEditable(true);
    }
    docoutlinetree->setLayoutDirection(IsRtl ? Qt::RightToLeft : Qt::LeftToRight);
    mendeleybar->SetFrame(frame, IsRtl);

    // Small screens: the side panel gets a sixth of the width.
    if (QScreen *s = screen(); s && s->geometry().width() <= 1280) {
        const int sixth = s->geometry().width() / 6;
        if (auto *split = findChild<QSplitter *>(QStringLiteral("sSplitter1")))
            split->setSizes({sixth, qMax(sixth, width() - sixth)});
    }

    QString why;
    // When the table can't be read, Load has emptied every tab's line, so searches change no tab.
    if (!m_services.Load(SearchServices::TableFile(), &why)) {
        qWarning("research services: %s", qPrintable(why));
        QWDocMsgs->ShowMessage(tr("The list of search services could not be read"));
    }
    // Lines that were skipped are only logged, not shown in the message list.
    for (const QString &p : m_services.Problems())
        qWarning("research services: %s", qPrintable(p));

    // Without a frame, m_recs keeps its default records and nothing is stored or watched.
    if (frame) {
        m_recs = frame->File().ResearchBrowsers();
        connect(&frame->File(), &DocumentFile::changed, this, &Tqw_researchfrm::documentChanged);
        if (auto *ed = frame->Part<ComposeEditor>())
            connect(ed, &ComposeEditor::commandStatesUpdated, this, &Tqw_researchfrm::commandStatesUpdated);
    }
    // The first tab is the one on view when the form is built.
    showAddress(m_recs[0].address);

    QWDocMsgs->ShowMessage(tr("Select and Drag information"));
    QWDocMsgs->ShowMessage(tr(" to create a collection"));
    QWDocMsgs->ShowMessage(tr("Then use the summarizer"));
    QWDocMsgs->ShowMessage(tr(" to combine them"));

    // The alert shows while "research.mrk" is absent from the user data folder; its name goes
    // along with the alert.
    if (!UserDataFolder.isEmpty() && !QFileInfo::exists(UserDataFolder + QStringLiteral("research.mrk")))
        ShowDesktopAlert(0, 0, 330, 75, tr("This is the first time you have visited the Research View"),
                         tr("Click this message to view a short tutorial video about the Research View"),
                         ResearchTipTarget(), QStringLiteral("research.mrk"));
}

void Tqw_researchfrm::showEvent(QShowEvent *event)
{
    // infowbChange creates browsers only while the view is visible, so the first show creates the
    // browser of the tab on view.
    DocPageView::showEvent(event);
    // The tab on view gets its browser when the page is first shown.
    infowbChange();
}

// ---- the services ----

int Tqw_researchfrm::tabOnView() const { return infowb->currentIndex(); }

ResearchBrowser *Tqw_researchfrm::Browser(int tab) const
{
    // Null for the player tab and for a tab not yet visited.
    return tab >= 0 && tab < SearchTabCount ? m_browsers[size_t(tab)] : nullptr;
}

ResearchBrowser *Tqw_researchfrm::ensureBrowser(int tab)
{
    // Creates the browser once and puts it at the top of its page. The tab index is passed to it,
    // so its signals say which record to update. The browser then opens the address stored for the
    // tab.
    if (tab < 0 || tab >= SearchTabCount)
        return nullptr;
    ResearchBrowser *&b = m_browsers[size_t(tab)];
    if (b)
        return b;
    QWidget *page = m_tabPages[size_t(tab)];
    b = new ResearchBrowser(tab, page);
    b->setObjectName(QLatin1String(SearchTabs[size_t(tab)].browserName));
    static_cast<QVBoxLayout *>(page->layout())->insertWidget(0, b, 1);
    connect(b, &ResearchBrowser::addressChanged, this, &Tqw_researchfrm::addressChanged);
    connect(b, &ResearchBrowser::historyChanged, this, &Tqw_researchfrm::historyChanged);
    connect(b, &ResearchBrowser::navigationFailed, this, [this](int t) { navigationFailed(t); });
    b->Navigate(m_recs[size_t(tab)].address);
    return b;
}

void Tqw_researchfrm::showAddress(const QString &address)
{
    // An empty address shows the prompt, but not while the user is in the box, where the prompt
    // would mix with what they type.
    srchedit->setText(address.isEmpty() && !srchedit->hasFocus() ? SearchPrompt() : address);
}

void Tqw_researchfrm::infowbChange()
{
    // Covers the player tab and the -1 of an empty tab widget: the player has no history, so both
    // buttons go off.
    const int tab = tabOnView();
    if (tab < 0 || tab >= SearchTabCount) {
        backbtn->setEnabled(false);
        Forwardbtn->setEnabled(false);
        if (tab == PlayerTabIndex && isVisible())
            showPlayer();
        return;
    }
    // The record is shown even before a browser exists, so the box and buttons match the stored
    // state.
    if (isVisible())
        ensureBrowser(tab);
    const BrowserRec &rec = m_recs[size_t(tab)];
    showAddress(rec.address);
    backbtn->setEnabled(rec.backEnabled);
    Forwardbtn->setEnabled(rec.forwardEnabled);
}

void Tqw_researchfrm::storeBrowsers()
{
    // Copies every tab's record into the document whenever one changes.
    if (DocFrame)
        if (auto *life = DocFrame->Part<DocumentLifecycle>())
            life->SetResearchBrowsers(m_recs);
}

void Tqw_researchfrm::documentChanged()
{
    // Nothing to do when the file's records equal the view's, such as after this view's own
    // storeBrowsers.
    if (!DocFrame || DocFrame->File().ResearchBrowsers() == m_recs)
        return;
    // Another document came into the frame: its addresses are shown.
    m_recs = DocFrame->File().ResearchBrowsers();
    // Only created browsers whose address differs navigate now; the others open the new address
    // when ensureBrowser creates them.
    for (int tab = 0; tab < SearchTabCount; ++tab)
        if (ResearchBrowser *b = m_browsers[size_t(tab)]; b && b->Address() != m_recs[size_t(tab)].address)
            b->Navigate(m_recs[size_t(tab)].address);
    // Skipped on the player tab, where infowbChange would show the player again.
    if (tabOnView() < SearchTabCount)
        infowbChange();
}

void Tqw_researchfrm::srchbtnClick()
{
    const QString typed = srchedit->text();
    const QString text = typed.trimmed();
    if (text.isEmpty() || typed == SearchPrompt())
        return;
    // Reset so that a failure is reported once for this search, whichever tab fails first.
    m_failureTold = false;
    if (IsTypedAddress(text)) {
        // An address opens in the tab on view alone.
        const int tab = tabOnView();
        ResearchBrowser *b = ensureBrowser(tab);
        const QString url = TypedAddressUrl(text);
        if (!b || url.isEmpty() || !b->Navigate(url))
            QWDocMsgs->ShowMessage(tr("That address can't be opened here"));
        return;
    }
    // Every tab with a service gets its search address in its record, visited or not. Only
    // existing browsers load it now; the others load it when first shown.
    for (int tab = 0; tab < SearchTabCount; ++tab) {
        const QString address = m_services.SearchAddress(tab, typed);
        if (address.isEmpty())
            continue;
        m_recs[size_t(tab)].address = address;
        if (ResearchBrowser *b = m_browsers[size_t(tab)])
            b->Navigate(address);
    }
    storeBrowsers();
}

void Tqw_researchfrm::addressChanged(int tab, const QString &address)
{
    // A repeated report of the same address neither stores nor touches the box.
    BrowserRec &rec = m_recs[size_t(tab)];
    if (rec.address == address)
        return;
    rec.address = address;
    storeBrowsers();
    // Leaves the box alone while the user is typing in it.
    if (tab == tabOnView() && !srchedit->hasFocus())
        showAddress(address);
}

void Tqw_researchfrm::historyChanged(int tab, bool back, bool forward)
{
    // Recorded for every tab, so infowbChange can restore the buttons when that tab comes into
    // view.
    BrowserRec &rec = m_recs[size_t(tab)];
    rec.backEnabled = back;
    rec.forwardEnabled = forward;
    storeBrowsers();
    if (tab == tabOnView()) {
        backbtn->setEnabled(back);
        Forwardbtn->setEnabled(forward);
    }
}

void Tqw_researchfrm::navigationFailed(int)
{
    // The tab shows why; the list tells it once per search.
    if (m_failureTold)
        return;
    m_failureTold = true;
    QWDocMsgs->ShowMessage(tr("Error accessing the Internet"));
}

void Tqw_researchfrm::backbtnClick()
{
    if (ResearchBrowser *b = Browser(tabOnView()))
        b->back();
}

void Tqw_researchfrm::ForwardbtnClick()
{
    if (ResearchBrowser *b = Browser(tabOnView()))
        b->forward();
}

void Tqw_researchfrm::openoutbtnClick()
{
    // A typed address wins; otherwise the tab's stored address is used. On the player tab the URL
    // stays empty and invalid, so nothing opens.
    const QString typed = srchedit->text().trimmed();
    QUrl url;
    if (IsTypedAddress(typed))
        url = QUrl(TypedAddressUrl(typed));
    else if (tabOnView() < SearchTabCount)
        url = QUrl(m_recs[size_t(tabOnView())].address);
    const QString scheme = url.scheme();
    // Only http and https addresses that WebPageMayLoad allows are handed out.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && WebPageMayLoad(url))
        OpenOutside(url);
}

void Tqw_researchfrm::sSpeedButton1Click()
{
    // Opens the local help page at its "searching" anchor.
    QUrl advice = QUrl::fromLocalFile(CommonDataFolder + QStringLiteral("help/ResearchView.htm"));
    advice.setFragment(QStringLiteral("searching"));
    OpenOutside(advice);
}

bool Tqw_researchfrm::eventFilter(QObject *watched, QEvent *event)
{
    // On focus in, the prompt is cleared and all text is selected. The selection is deferred with
    // a zero timer so that it happens after the line edit has handled the focus change itself.
    if (watched == srchedit) {
        if (event->type() == QEvent::FocusIn) {
            if (srchedit->text() == SearchPrompt())
                srchedit->clear();
            QTimer::singleShot(0, srchedit, [e = srchedit] { e->selectAll(); });
        } else if (event->type() == QEvent::FocusOut && srchedit->text().isEmpty()) {
            srchedit->setText(SearchPrompt());
        }
    }
    // The event always goes on to the base class, so the line edit still gets its focus events.
    return DocPageView::eventFilter(watched, event);
}

// ---- page text and summary ----

QString Tqw_researchfrm::SummaryText() const { return bodyText(sumwb); }

QString Tqw_researchfrm::PageTextShown() const { return bodyText(collwb); }

void Tqw_researchfrm::cleanloadbtnClick()
{
    // Needs a visited tab whose browser holds a document.
    ResearchBrowser *b = Browser(tabOnView());
    if (!b || !b->HoldsDocument()) {
        QWDocMsgs->ShowMessage(tr("No page loaded"));
        return;
    }
    // PageText answers later; the guarded pointer drops the text if collwb is gone by then.
    QPointer<engine::HtmlView> target(collwb);
    b->PageText([target](const QString &text) {
        if (target)
            setBodyText(target, text);
    });
}

void Tqw_researchfrm::summarizebtnClick()
{
    // Index 1 is the page text tab; any other index summarizes the collection tree's entries.
    const QString source = textgathersp->currentIndex() == 1 ? bodyText(collwb) : SummarySource(Tree1->Entries());
    // The document's summary words are left out of the counting; without a frame none are.
    const QStringList words = DocFrame ? DocFrame->File().SummaryData() : QStringList();
    const QString summary = source.trimmed().isEmpty() ? QString()
                                                       : SummarizeText(source, summarylevelbar->value(), words);
    // An empty source skips the summarizer. An empty summary, for example from text with fewer
    // than three distinct counted words, gives the error message.
    if (summary.isEmpty()) {
        QWDocMsgs->ShowMessage(tr("Error showing summary"));
        return;
    }
    setBodyText(sumwb, summary);
}

// ---- collection files ----

QString Tqw_researchfrm::askForFile(bool save, const QString &title, bool tmcol)
{
    // When AskForFile is set it answers instead of a dialog. The dialog starts in DocumentsFolder
    // and adds the suffix when none is typed. Empty when cancelled.
    FileQuestion q;
    q.save = save;
    q.title = title;
    q.suffix = tmcol ? QStringLiteral("tmcol") : QStringLiteral("QWInfo");
    q.filter = tr(tmcol ? CollectionFileFilter : CollectedInfoFilter);
    if (AskForFile)
        return AskForFile(q);
    QFileDialog dialog(window(), q.title, DocumentsFolder, q.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(q.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void Tqw_researchfrm::saveCollection(const QString &path, bool told)
{
    // told adds progress messages; a failure is reported either way.
    if (told)
        QWDocMsgs->ShowMessage(tr("Saving ..."));
    QString why;
    if (!CollectionFile::Write(path, Tree1->Entries(), &why)) {
        QWDocMsgs->ShowMessage(tr("The collection could not be saved: %1").arg(why));
        return;
    }
    if (told)
        QWDocMsgs->ShowMessage(tr("Done"));
}

bool Tqw_researchfrm::loadCollection(const QString &path)
{
    QStringList entries;
    QString why;
    // On failure the tree keeps its entries; the reason goes to the log, not the message list.
    if (!CollectionFile::Read(path, entries, &why)) {
        qWarning("collection %s: %s", qPrintable(path), qPrintable(why));
        QWDocMsgs->ShowMessage(tr("Error loading. Possibly not a summary file"));
        return false;
    }
    Tree1->SetEntries(entries);
    return true;
}

void Tqw_researchfrm::SaveToFileClick()
{
    const QString path = askForFile(true, tr("Type a file name to save to"), false);
    if (!path.isEmpty())
        saveCollection(path, false);
}

void Tqw_researchfrm::LoadFromFileClick()
{
    const QString path = askForFile(false, tr("Select a file to open"), false);
    if (!path.isEmpty())
        loadCollection(path);
}

void Tqw_researchfrm::savefilebtnClick()
{
    const QString path = askForFile(true, tr("Save Collection"), true);
    if (!path.isEmpty())
        saveCollection(path, true);
}

void Tqw_researchfrm::opensumcolbtnClick()
{
    const QString path = askForFile(false, tr("Open Collection"), true);
    if (path.isEmpty())
        return;
    QWDocMsgs->ShowMessage(tr("Opening ..."));
    loadCollection(path);
}

// ---- outline and part notes ----

engine::Element *Tqw_researchfrm::caretPart() const
{
    // The outline element that holds the caret, or the caret element itself when none does; null
    // without a frame.
    if (!DocFrame)
        return nullptr;
    engine::Element *caret = DocFrame->Selection().CaretElement();
    engine::Element *part = DocOutlineBuilder::OutlineElementAt(caret);
    return part ? part : caret;
}

bool Tqw_researchfrm::BuildDocumentOutline()
{
    return DocFrame && docoutlinetree->BuildDocumentOutline(*DocFrame, IsRtl);
}

void Tqw_researchfrm::SelectOutlineNode(engine::Element *element) { docoutlinetree->SelectOutlineNode(element); }

void Tqw_researchfrm::LoadPartNotes(engine::Element *element) { PartNotes->LoadPartNotes(element); }

void Tqw_researchfrm::StorePartNotes() { PartNotes->StorePartNotes(); }

void Tqw_researchfrm::RefreshView()
{
    // Unlike commandStatesUpdated, it always selects and loads the caret's part, and remembers
    // that part.
    if (!DocFrame)
        return;
    BuildDocumentOutline();
    engine::Element *part = caretPart();
    m_lastCaretPart = part;
    SelectOutlineNode(part);
    LoadPartNotes(part);
}

void Tqw_researchfrm::commandStatesUpdated()
{
    // Runs only while the research page is on view and visible, since command states change with
    // every edit anywhere.
    if (!DocFrame || DocFrame->PageOnView() != TQWDocFrm::PageResearch || !isVisible())
        return;
    BuildDocumentOutline();
    engine::Element *part = caretPart();
    // A new caret part, or a panel with no part, moves selection and notes to the caret. Otherwise
    // the panel's current part reloads, so a part chosen in the outline stays until the caret
    // enters another part.
    if (m_lastCaretPart.get() != part || !PartNotes->PartElement()) {
        m_lastCaretPart = part;
        SelectOutlineNode(part);
        LoadPartNotes(part);
    } else {
        LoadPartNotes(PartNotes->PartElement());
    }
}

void Tqw_researchfrm::outlineEntryChosen(engine::Element *element)
{
    if (!DocFrame || !element)
        return;
    // The bounding top is relative to the view, so it is added to the scroll position and clamped
    // at 0. At scroll 400 with top -150, the view scrolls to 250.
    engine::HtmlView *le = DocFrame->com_le;
    if (engine::RenderedDocument *r = le ? le->rendered() : nullptr) {
        const QRectF box = r->getBoundingClientRect(element);
        const QPoint at = le->scrollPosition();
        le->scrollTo(at.x(), qMax(0, at.y() + int(box.top())));
    }
    LoadPartNotes(element);
}

void Tqw_researchfrm::PageLeft()
{
    // Notes are stored before the page is left, so edits in the panel are not lost.
    StorePartNotes();
    if (m_player && m_playerModule->playerPageLeft)
        m_playerModule->playerPageLeft(m_player);
}

// ---- the transcription player ----

void Tqw_researchfrm::showPlayer()
{
    // The module is loaded only when no player exists. On failure m_playerModule is reset and the
    // note shows the error, or a default text, so the next show tries again. If makePlayerTab
    // gives null, the module is kept and the next show asks it again.
    if (!m_player) {
        if (!DocFrame)
            return;
        QString error;
        m_playerModule = LoadPlayerModule(&error);
        if (!m_playerModule || !m_playerModule->makePlayerTab) {
            m_playerModule = nullptr;
            m_playerNote->setText(error.isEmpty() ? tr("The transcription player can't be shown") : error);
            m_playerNote->show();
            return;
        }
        m_player = m_playerModule->makePlayerTab(*DocFrame, playertab);
        if (!m_player)
            return;
        m_playerNote->hide();
        playertab->layout()->addWidget(m_player);
        m_player->show();
    }
    // Called on every show, new player or not.
    if (m_playerModule->playerPageShown)
        m_playerModule->playerPageShown(m_player);
}

void Tqw_researchfrm::FreeAudioPlayer()
{
    // Does nothing when no player was ever made.
    if (m_player && m_playerModule->freeAudioPlayer)
        m_playerModule->freeAudioPlayer(m_player);
}

void Tqw_researchfrm::helpboxEntered()
{
    const QString text = helpbox->text().trimmed();
    // Without a frame the text is left in the box.
    if (text.isEmpty() || !DocFrame)
        return;
    helpbox->clear();
    if (auto *help = DocFrame->Part<HelpBoxPart>())
        help->PlayAssistantTour(text);
}

DocPageView *MakeResearchView(TQWDocFrm &, QWidget *parent) { return new Tqw_researchfrm(parent); }

} // namespace mirevo

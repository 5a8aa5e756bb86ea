/*
 * Builds and runs the Plan page: a vertical splitter with the mind map (a flow of tool buttons
 * over a MindMapView) above a horizontal splitter holding the side panel (outline tree, messages,
 * help box) and the part notes. The map is shown by writing its XML into a page file of this
 * view's own and loading that file in the browser. The browser reports the map back through
 * mapShown and mapChanged, which keep m_latestXml and m_knownPlanData in step, and mapChanged
 * hands edits to the document lifecycle. Saving first asks the page for its map by script and then
 * clicks the frame's save button, with a timer as fallback. InitPlanView must follow construction:
 * Browser and m_pageFile are only set there.
 */
#include "research/plan/Tqw_planfrm.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Element.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "research/messages/ViewMessageList.h"
#include "research/mindmap/MindMapText.h"
#include "research/mindmap/MindMapView.h"
#include "research/notes/PartNotesPanel.h"
#include "research/outline/DocOutlineTree.h"
#include "research/plan/ToolFlowLayout.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"
#include "services/FileReplacement.h"
#include "writing/helpbox/HelpBoxPart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Each view writes a page file of its own: two documents' plans never
// share one.
QString newPageFile()
{
    // The serial is shared by all views in the process and the process id tells processes apart;
    // e.g. pid 4120 gives sub-4120-1.htm, then sub-4120-2.htm for the next view.
    static int serial = 0;
    return UserDataFolder + QStringLiteral("wmp/tmb/sub-%1-%2.htm").arg(QCoreApplication::applicationPid()).arg(++serial);
}

// The layout is owned by w, so a caller may drop the result and reach it later through
// w->layout(), as InitPlanView does for sPanel1.
QVBoxLayout *column(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    return l;
}

} // namespace

QString Tqw_planfrm::PlanTipTarget()
{
    return QUrl::fromLocalFile(CommonDataFolder + QStringLiteral("help/PlanView.htm")).toString();
}

Tqw_planfrm::Tqw_planfrm(QWidget *parent) : DocPageView(parent)
{
    setObjectName(QStringLiteral("qw_planfrm"));
    buildForm();
}

Tqw_planfrm::~Tqw_planfrm()
{
    // m_pageFile is only set in InitPlanView; an empty name means no page file was ever written.
    if (!m_pageFile.isEmpty())
        QFile::remove(m_pageFile);
}

QToolButton *Tqw_planfrm::toolButton(const QString &name, const QString &caption, const QString &elementId,
                                     int xOffset)
{
    auto *b = new QToolButton(plantools);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(68);
    m_toolFlow->addWidget(b);
    // A button with no element id, such as Save, gets no click handler here; its caller connects
    // its own.
    if (!elementId.isEmpty()) {
        // The pickers open under the button: x is its left edge in the map.
        connect(b, &QToolButton::clicked, this, [this, b, elementId, xOffset] {
            int x = 0;
            // With xOffset -1 the page gets x = 0; otherwise x is the button's left edge in
            // Browser coordinates plus the offset, never below 0: a button at global x 500 over a
            // browser at global x 120 with offset 10 gives 390.
            if (xOffset >= 0 && Browser)
                x = qMax(0, Browser->mapFromGlobal(b->mapToGlobal(QPoint(0, 0))).x() + xOffset);
            ClickMindMapElement(elementId, x);
        });
    }
    return b;
}

void Tqw_planfrm::buildForm()
{
    auto *outer = column(this);
    sSplitter4 = new QSplitter(Qt::Vertical, this);
    sSplitter4->setObjectName(QStringLiteral("sSplitter4"));
    sSplitter4->setChildrenCollapsible(false);
    outer->addWidget(sSplitter4);

    // The map: its tool bar over the browser.
    sPanel2 = new QWidget;
    sPanel2->setObjectName(QStringLiteral("sPanel2"));
    auto *mapCol = column(sPanel2);
    plantools = new QWidget(sPanel2);
    plantools->setObjectName(QStringLiteral("plantools"));
    m_toolFlow = new ToolFlowLayout(plantools);
    // noX sends no position; left + 10 moves the font, size and shape pickers 10 px right of their
    // button.
    const int left = 0, noX = -1;
    ctzoomout = toolButton(QStringLiteral("ctzoomout"), tr("Zoom -"), QStringLiteral("zoomOut"), noX);
    ctzoomin = toolButton(QStringLiteral("ctzoomin"), tr("Zoom +"), QStringLiteral("zoomIn"), noX);
    ctundo = toolButton(QStringLiteral("ctundo"), tr("Undo"), QStringLiteral("undoEdition"), noX);
    ctredo = toolButton(QStringLiteral("ctredo"), tr("Redo"), QStringLiteral("redoEdition"), noX);
    ctadd = toolButton(QStringLiteral("ctadd"), tr("Add"), QStringLiteral("addTopic"), noX);
    ctdelete = toolButton(QStringLiteral("ctdelete"), tr("Delete"), QStringLiteral("deleteTopic"), noX);
    ctborder = toolButton(QStringLiteral("ctborder"), tr("Border"), QStringLiteral("topicBorder"), left);
    ctcolor = toolButton(QStringLiteral("ctcolor"), tr("Color"), QStringLiteral("topicColor"), left);
    cticon = toolButton(QStringLiteral("cticon"), tr("Icon"), QStringLiteral("topicIcon"), left);
    ctnote = toolButton(QStringLiteral("ctnote"), tr("Note"), QStringLiteral("topicNote"), noX);
    ctlink = toolButton(QStringLiteral("ctlink"), tr("Link"), QStringLiteral("topicLink"), noX);
    ctrelate = toolButton(QStringLiteral("ctrelate"), tr("Relate"), QStringLiteral("topicRelation"), noX);
    ctfont = toolButton(QStringLiteral("ctfont"), tr("Font"), QStringLiteral("fontFamily"), left + 10);
    ctsize = toolButton(QStringLiteral("ctsize"), tr("Size"), QStringLiteral("fontSize"), left + 10);
    ctbold = toolButton(QStringLiteral("ctbold"), tr("Bold"), QStringLiteral("fontBold"), noX);
    ctitalic = toolButton(QStringLiteral("ctitalic"), tr("Italic"), QStringLiteral("fontItalic"), noX);
    cttextcolor = toolButton(QStringLiteral("cttextcolor"), tr("Color"), QStringLiteral("fontColor"), left);
    ctshape = toolButton(QStringLiteral("ctshape"), tr("Shape"), QStringLiteral("topicShape"), left + 10);
    ctsave = toolButton(QStringLiteral("ctsave"), tr("Save"), QString(), noX);
    connect(ctsave, &QToolButton::clicked, this, &Tqw_planfrm::ctsaveClick);
    cttextcolor->setToolTip(tr("Text colour"));
    ctcolor->setToolTip(tr("Topic colour"));
    mapCol->addWidget(plantools);
    sPanel1 = new QWidget(sPanel2);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    // This creates the empty layout that InitPlanView later fills with Browser through
    // sPanel1->layout().
    column(sPanel1);
    mapCol->addWidget(sPanel1, 1);
    sSplitter4->addWidget(sPanel2);

    // Below: the side panel beside the part notes (with the compose view).
    sSplitter1 = new QSplitter(Qt::Horizontal);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    sSplitter1->setChildrenCollapsible(false);
    sPanel4 = new QWidget;
    sPanel4->setObjectName(QStringLiteral("sPanel4"));
    auto *side = column(sPanel4);
    headingfrm = new QWidget(sPanel4);
    headingfrm->setObjectName(QStringLiteral("headingfrm"));
    side->addWidget(headingfrm);
    docoutlinetree = new DocOutlineTree(sPanel4);
    side->addWidget(docoutlinetree, 3);
    QWDocMsgs = new ViewMessageList(sPanel4);
    QWDocMsgs->setMaximumHeight(90);
    side->addWidget(QWDocMsgs, 1);
    helpbox = new QLineEdit(sPanel4);
    helpbox->setObjectName(QStringLiteral("helpbox"));
    helpbox->setPlaceholderText(tr("How do I ... ?"));
    helpbox->setClearButtonEnabled(true);
    connect(helpbox, &QLineEdit::returnPressed, this, &Tqw_planfrm::helpboxEntered);
    side->addWidget(helpbox);
    sSplitter1->addWidget(sPanel4);

    PartNotes = new PartNotesPanel(sSplitter1);
    sSplitter1->addWidget(PartNotes);
    // These alias widgets owned by PartNotes, so ContentPanel and the rest reach them directly.
    ContentP = PartNotes->ContentP;
    abouttext = PartNotes->abouttext;
    sourceswb = PartNotes->sourceswb;
    noteswb = PartNotes->noteswb;
    // The side panel keeps its width as the splitter grows and the notes take the extra space;
    // they start at 260 and 900.
    sSplitter1->setStretchFactor(0, 0);
    sSplitter1->setStretchFactor(1, 1);
    sSplitter1->setSizes({260, 900});
    sSplitter4->addWidget(sSplitter1);
    // Extra height is shared 2 to 3 between the map and the panels below.
    sSplitter4->setStretchFactor(0, 2);
    sSplitter4->setStretchFactor(1, 3);

    connect(docoutlinetree, &DocOutlineTree::entryChosen, this, &Tqw_planfrm::outlineEntryChosen);
    // Dragging the splitter goes through resized, so it may rebuild the page and refits the tool
    // bar like a window resize.
    connect(sSplitter4, &QSplitter::splitterMoved, this, [this] { resized(); });

    // If the page never answers the save script, pressSave runs after 1500 ms.
    m_saveFallback = new QTimer(this);
    m_saveFallback->setSingleShot(true);
    m_saveFallback->setInterval(1500);
    connect(m_saveFallback, &QTimer::timeout, this, &Tqw_planfrm::pressSave);
}

void Tqw_planfrm::InitPlanView()
{
    TQWDocFrm *frame = DocFrame;
    PartNotes->SetFrame(frame);
    PartNotes->InitEditors(IsRtl);
    docoutlinetree->setLayoutDirection(IsRtl ? Qt::RightToLeft : Qt::LeftToRight);

    // Small screens: the map and the side panel get a sixth of the width.
    if (QScreen *s = screen(); s && s->geometry().width() <= 1280) {
        const int sixth = s->geometry().width() / 6;
        sSplitter4->setSizes({sixth, qMax(sixth, height() - sixth)});
        sSplitter1->setSizes({sixth, qMax(sixth, width() - sixth)});
    }

    Browser = new MindMapView(IsRtl, sPanel1);
    Browser->setFocusPolicy(Qt::StrongFocus);
    sPanel1->layout()->addWidget(Browser);
    connect(Browser, &MindMapView::mapShown, this, &Tqw_planfrm::mapShown);
    connect(Browser, &MindMapView::mapXmlChanged, this, &Tqw_planfrm::mapChanged);

    if (frame) {
        // Seeding the known plan data first means a later change signal carrying the same data
        // does not rebuild the page.
        m_knownPlanData = frame->File().PlanData();
        connect(&frame->File(), &DocumentFile::changed, this, &Tqw_planfrm::planDataChanged);
        if (auto *ed = frame->Part<ComposeEditor>())
            connect(ed, &ComposeEditor::commandStatesUpdated, this, &Tqw_planfrm::commandStatesUpdated);
    }
    m_pageFile = newPageFile();
    const QString missing = MindMapView::MissingLibraryFile();
    // With a library file missing, no page is written at all; only the message and the warning are
    // left.
    if (!missing.isEmpty()) {
        qWarning("mind map: %s is missing", qPrintable(missing));
        QWDocMsgs->ShowMessage(tr("There was an error"));
    } else if (!writeAndLoadPage(pageMapXml())) {
        QWDocMsgs->ShowMessage(tr("There was an error"));
    }

    // The tip shows while plan.mrk is absent from the user data folder; with no user data folder
    // it is never shown.
    if (!UserDataFolder.isEmpty() && !QFileInfo::exists(UserDataFolder + QStringLiteral("plan.mrk")))
        ShowDesktopAlert(0, 0, 300, 75, tr("This is the first time you have visited the Plan View"),
                         tr("Click this message to view a short tutorial video about the Plan View"), PlanTipTarget(),
                         QStringLiteral("plan.mrk"));
    placeToolbar();
}

QString Tqw_planfrm::ReadMindMapXml() const
{
    // The page's map wins once one is known; planDataChanged clears it so a new document's plan
    // data is read instead.
    if (!m_latestXml.isEmpty())
        return m_latestXml;
    return DocFrame ? DocFrame->File().PlanData() : QString();
}

// What the page is given: the map as it stands, or a first map named
// after the document.
QString Tqw_planfrm::pageMapXml() const
{
    const QString xml = ReadMindMapXml();
    if (!xml.isEmpty())
        return xml;
    // With no frame or no title field, the first map gets an empty name.
    return DefaultMindMapXml(DocFrame && DocFrame->titletxt ? DocFrame->titletxt->text() : QString());
}

bool Tqw_planfrm::writeAndLoadPage(const QString &mapXml)
{
    QString page;
    // When the XML can't be put into the page, nothing is written and the browser keeps the page
    // it has.
    if (!InjectMindMapXml(mapXml, page))
        return false;
    if (!QDir().mkpath(QFileInfo(m_pageFile).absolutePath()))
        return false;
    FileReplacement out(m_pageFile);
    QString why;
    // The calls stop at the first that fails, and why holds its reason for the warning.
    if (!out.create(&why) || !out.write(page.toUtf8(), &why) || !out.commit(&why)) {
        qWarning("mind map page %s: %s", qPrintable(m_pageFile), qPrintable(why));
        return false;
    }
    if (Browser)
        Browser->LoadPageFile(m_pageFile);
    return true;
}

void Tqw_planfrm::RebuildMindMapPage()
{
    if (!writeAndLoadPage(pageMapXml()))
        QWDocMsgs->ShowMessage(tr("There was an error"));
}

void Tqw_planfrm::ClickMindMapElement(const QString &id, int x)
{
    if (Browser)
        Browser->ClickMindMapElement(id, x);
}

void Tqw_planfrm::mapShown(const QString &xml)
{
    // The first map after a load is the one the page was given: no change.
    m_latestXml = xml;
}

void Tqw_planfrm::mapChanged(const QString &xml)
{
    // Empty maps and repeats of the last one are ignored: after mapShown stores X, a change
    // reporting X does nothing.
    if (xml.isEmpty() || xml == m_latestXml)
        return;
    m_latestXml = xml;
    // Known data is set before SetPlanData, so if that raises the file's changed signal,
    // planDataChanged finds equal data and does not rebuild the page.
    m_knownPlanData = xml;
    if (DocFrame)
        if (auto *life = DocFrame->Part<DocumentLifecycle>())
            life->SetPlanData(xml);
    emit mindMapChanged(xml);
}

void Tqw_planfrm::planDataChanged()
{
    // Data equal to what this view last saw or set is not a change to draw.
    if (!DocFrame || DocFrame->File().PlanData() == m_knownPlanData)
        return;
    // Another document came into the frame: its map is drawn.
    m_knownPlanData = DocFrame->File().PlanData();
    // Clearing the page's map makes pageMapXml read the new plan data instead of the old map.
    m_latestXml.clear();
    RebuildMindMapPage();
}

// ---- outline and part notes ----

engine::Element *Tqw_planfrm::CaretPart() const
{
    if (!DocFrame)
        return nullptr;
    engine::Element *caret = DocFrame->Selection().CaretElement();
    // With no outline entry at or above the caret, the caret element itself is returned, which may
    // be null.
    engine::Element *part = DocOutlineBuilder::OutlineElementAt(caret);
    return part ? part : caret;
}

bool Tqw_planfrm::BuildDocumentOutline()
{
    return DocFrame && docoutlinetree->BuildDocumentOutline(*DocFrame, IsRtl);
}

void Tqw_planfrm::SelectOutlineNode(engine::Element *element) { docoutlinetree->SelectOutlineNode(element); }

void Tqw_planfrm::LoadPartNotes(engine::Element *element) { PartNotes->LoadPartNotes(element); }

void Tqw_planfrm::StorePartNotes() { PartNotes->StorePartNotes(); }

void Tqw_planfrm::RefreshView()
{
    if (!DocFrame)
        return;
    BuildDocumentOutline();
    engine::Element *part = CaretPart();
    // Remembered so commandStatesUpdated can tell whether the caret has moved to another part.
    m_lastCaretPart = part;
    SelectOutlineNode(part);
    LoadPartNotes(part);
}

void Tqw_planfrm::commandStatesUpdated()
{
    // Command states are updated for edits on any page; the outline and notes are only refreshed
    // while the Plan page is on view and visible.
    if (!DocFrame || DocFrame->PageOnView() != TQWDocFrm::PagePlan || !isVisible())
        return;
    BuildDocumentOutline();
    engine::Element *part = CaretPart();
    // Notes are also loaded when the panel holds no part yet, even if the caret part is unchanged.
    if (m_lastCaretPart.get() != part || !PartNotes->PartElement()) {
        // The caret went to another part.
        m_lastCaretPart = part;
        SelectOutlineNode(part);
        LoadPartNotes(part);
    } else {
        // Same part: the notes follow an undo of them.
        LoadPartNotes(PartNotes->PartElement());
    }
}

void Tqw_planfrm::outlineEntryChosen(engine::Element *element)
{
    if (!DocFrame || !element)
        return;
    engine::HtmlView *le = DocFrame->com_le;
    // The compose view scrolls so the element's top meets the view's top: scroll y 400 and box top
    // 120 give 520; results below 0 become 0.
    if (engine::RenderedDocument *r = le ? le->rendered() : nullptr) {
        const QRectF box = r->getBoundingClientRect(element);
        const QPoint at = le->scrollPosition();
        le->scrollTo(at.x(), qMax(0, at.y() + int(box.top())));
    }
    LoadPartNotes(element);
}

void Tqw_planfrm::PageLeft() { StorePartNotes(); }

// ---- save ----

void Tqw_planfrm::ctsaveClick()
{
    // A second click while a save is pending is ignored until pressSave clears the flag.
    if (m_saving)
        return;
    m_saving = true;
    QWDocMsgs->ShowMessage(tr("Saving"));
    StorePartNotes();
    // With no map shown there is nothing to ask the page for, so the save happens at once.
    if (!Browser || !Browser->MapShown()) {
        pressSave();
        return;
    }
    // A topic being typed into is taken first; the page answers with the map.
    QPointer<Tqw_planfrm> self(this);
    Browser->RunScript(QStringLiteral("document.getElementById('saveButton').click();"
                                      "document.getElementById('magic').textContent"),
                       [self](const QVariant &text) {
                           if (!self || !self->m_saving)
                               return;
                           // The page's map goes through mapChanged first, so the plan data is set
                           // before the frame saves.
                           self->mapChanged(MindMapXmlFromText(text.toString()));
                           self->pressSave();
                       });
    // A page that does not answer does not hold the save up.
    m_saveFallback->start();
}

void Tqw_planfrm::pressSave()
{
    // Whichever comes first, the page's answer or the timer, saves; the other then finds m_saving
    // false.
    m_saveFallback->stop();
    if (!m_saving)
        return;
    m_saving = false;
    if (!DocFrame || !DocFrame->filesavebtn)
        return;
    DocFrame->filesavebtn->click();
    // If the document is still modified after the click, "Saved" is not shown.
    if (!DocFrame->Modified())
        QWDocMsgs->ShowMessage(tr("Saved"));
}

// ---- resizing ----

void Tqw_planfrm::placeToolbar()
{
    // Widths above 1338 give one 41 px row, anything else two rows of 82 px; a width of exactly
    // 1338 gets two.
    const bool oneRow = plantools->width() > OneRowMinWidth;
    plantools->setFixedHeight(oneRow ? OneRowHeight : TwoRowHeight);
}

void Tqw_planfrm::resized()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A resize more than half a second after the one before draws the map
    // afresh, from the map as it stands.
    if (Ready && Browser && LastResize.isValid() && LastResize.msecsTo(now) > 500)
        RebuildMindMapPage();
    LastResize = now;
    placeToolbar();
}

void Tqw_planfrm::resizeEvent(QResizeEvent *event)
{
    DocPageView::resizeEvent(event);
    resized();
}

void Tqw_planfrm::showEvent(QShowEvent *event)
{
    DocPageView::showEvent(event);
    // Only the first show queues the split; the zero-delay timer waits until the splitter has its
    // height: h 700 gives 280 and 420.
    if (!Ready) {
        // Once laid out, the map takes two fifths of the page (a small
        // screen gave it a sixth of its width).
        QTimer::singleShot(0, this, [this] {
            const QScreen *s = screen();
            const int h = sSplitter4->height();
            // On screens 1280 wide or less, the sixth set in InitPlanView stays.
            if (h > 0 && (!s || s->geometry().width() > 1280))
                sSplitter4->setSizes({h * 2 / 5, h - h * 2 / 5});
        });
    }
    Ready = true;
}

void Tqw_planfrm::helpboxEntered()
{
    // Blank text leaves the box as it is; otherwise the box is cleared before the tour plays.
    const QString text = helpbox->text().trimmed();
    if (text.isEmpty() || !DocFrame)
        return;
    helpbox->clear();
    if (auto *help = DocFrame->Part<HelpBoxPart>())
        help->PlayAssistantTour(text);
}

DocPageView *MakePlanView(TQWDocFrm &, QWidget *parent) { return new Tqw_planfrm(parent); }

} // namespace mirevo

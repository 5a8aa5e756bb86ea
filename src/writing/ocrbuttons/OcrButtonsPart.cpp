/*
 * Adds the OCR tool's buttons to the frame's second toolbar and, while the frame's OCR toggle is
 * down, puts an OCR page in place of the File page's content. The constructor builds every button
 * once, hidden. factoryChanged shows and connects the toggle once the frame has a page factory,
 * OcrbtnClick makes the page when the toggle goes down, and release deletes it when the toggle
 * comes up, on destruction or in BeforeDestruction. Each button calls a member of the page held in
 * m_page, which is null while no page is open, so clicks then do nothing. While the page reports
 * busy, every button and both region-file actions are disabled.
 */
#include "writing/ocrbuttons/OcrButtonsPart.h"

#include "docframe/OcrPage.h"
#include "docframe/TQWDocFrm.h"
#include "services/AppFolders.h"
#include "services/DesktopAlert.h"
#include "services/TessdataFolder.h"
#include "services/thaana/ThaanaText.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace mirevo {

namespace {
// Link target handed to the first-visit desktop alert in OcrbtnClick.
const QString TipTarget = QStringLiteral("https://www.tarvol.com/mirevo/tutorials/ocr-tool");
}

// Filter shared by the open and save dialogs of the default AskFile.
QString OcrButtonsPart::RegionFilter() { return tr("Tarvol Mirevo OCR Regions (*.QWRgn)"); }

// OcrbtnClick appends the language's ISO code and ".traineddata" straight to this, so the folder
// it returns has to end with a separator.
QString OcrButtonsPart::OcrDataFolder()
{
    return TessdataFolder();
}

OcrButtonsPart::OcrButtonsPart(TQWDocFrm &frame, AskFile askFile) : FramePart(frame), m_askFile(std::move(askFile))
{
    // An empty AskFile, which is the default argument, is replaced by one that runs the file
    // dialogs; a caller can pass its own to answer without dialogs.
    if (!m_askFile)
        m_askFile = [this](bool save) {
            QWidget *parent = &Frame();
            QString path = save ? QFileDialog::getSaveFileName(parent, tr("Save to Region File"), DocumentsFolder,
                                                               RegionFilter())
                                : QFileDialog::getOpenFileName(parent, tr("Open Region File"), DocumentsFolder,
                                                               RegionFilter());
            // Only a save path gets the extension, and the check ignores case: "notes" becomes
            // "notes.QWRgn" while "a.qwrgn" stays as it is. An empty path (cancel) stays empty, so
            // regionFile stops.
            if (save && !path.isEmpty() && !path.endsWith(QStringLiteral(".QWRgn"), Qt::CaseInsensitive))
                path += QStringLiteral(".QWRgn");
            return path;
        };

    QToolBar *bar = frame.sToolBar2;
    // Without the toolbar or the toggle nothing is built or connected, and factoryChanged, which
    // uses both without checks, is never called.
    if (!bar || !frame.Ocrbtn)
        return;
    // Pan, New Region and Select Region: one of them is down.
    m_modes = new QButtonGroup(this);
    // Exclusive: checking one mode button unchecks the other two.
    m_modes->setExclusive(true);
    struct ButtonDef {
        const char *name;
        const char *caption;
        // A pointer to an argument-less OcrPage member, called on whatever page is current at
        // click time.
        void (OcrPage::*op)();
        bool separatorBefore;
        bool mode; // one of the exclusive mouse modes
    };
    // Table order is bar order; separatorBefore starts the Scan, Pan and Process OCR groups.
    const ButtonDef buttons[] = {
        {"scanbtn", "Scan", &OcrPage::ScanOcrImage, true, false},
        {"openpicbtn", "Open Picture", &OcrPage::OpenOcrImage, false, false},
        {"orientbtn", "Orient", &OcrPage::DeskewOcrImage, false, false},
        {"panbtn", "Pan", &OcrPage::SetPanMode, true, true},
        {"regionbtn", "New Region", &OcrPage::StartRegionMode, false, true},
        {"selectobjectbtn", "Select Region", &OcrPage::SetSelectMode, false, true},
        {"selectallbtn", "Select All", &OcrPage::SelectAllRegions, false, false},
        {"clearregionbtn", "Clear Region", &OcrPage::ClearOcrRegions, false, false},
        {"processocrbtn", "Process OCR", &OcrPage::ProcessOcr, true, false},
    };
    for (const ButtonDef &s : buttons) {
        // Separators go into m_barItems as well, so setButtonsShown hides and shows them together
        // with the buttons.
        if (s.separatorBefore)
            m_barItems << bar->addSeparator();
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(tr(s.caption));
        b->setToolTip(tr(s.caption));
        if (s.mode) {
            b->setCheckable(true);
            m_modes->addButton(b);
        }
        // The member pointer is copied into the lambda because the table element it comes from
        // ends with the constructor.
        const auto op = s.op;
        connect(b, &QToolButton::clicked, this, [this, op] {
            // m_page is a QPointer, so with no page open, or after the page is deleted, a click
            // does nothing.
            if (m_page)
                (m_page->*op)();
        });
        TQWDocFrm::MarkButtonWired(b);
        // addWidget returns the QAction that stands for the button on the bar; setButtonsShown
        // toggles that action's visibility.
        m_barItems << bar->addWidget(b);
        m_buttons << b;
        // Only New Region gets the drop-down with the region-file actions. MenuButtonPopup keeps
        // the main part of the button calling StartRegionMode, while the arrow opens the menu.
        if (qstrcmp(s.name, "regionbtn") == 0) {
            auto *menu = new QMenu(b);
            m_openRegion = menu->addAction(tr("Open Region File"));
            m_openRegion->setObjectName(QStringLiteral("NewRegion1"));
            m_saveRegion = menu->addAction(tr("Save to Region File"));
            m_saveRegion->setObjectName(QStringLiteral("SavetoRegionFile1"));
            connect(m_openRegion, &QAction::triggered, this, [this] { regionFile(false); });
            connect(m_saveRegion, &QAction::triggered, this, [this] { regionFile(true); });
            b->setMenu(menu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    // Everything starts hidden; OcrbtnClick shows the items once a page exists.
    setButtonsShown(false);
    connect(&frame, &TQWDocFrm::OcrPageFactorySet, this, &OcrButtonsPart::factoryChanged);
    // Runs once right away, so a factory set before this part was made is taken into account.
    factoryChanged();
}

OcrButtonsPart::~OcrButtonsPart()
{
    // release returns at once when no page is open, so calling it here after BeforeDestruction
    // does nothing more.
    release();
}

void OcrButtonsPart::BeforeDestruction()
{
    release();
}

QToolButton *OcrButtonsPart::Button(const QString &name) const
{
    // Linear search in bar order; deleted buttons read as null through the QPointer and are
    // skipped.
    for (const auto &b : m_buttons)
        if (b && b->objectName() == name)
            return b;
    return nullptr;
}

void OcrButtonsPart::setButtonsShown(bool shown)
{
    for (QAction *a : m_barItems)
        a->setVisible(shown);
}

void OcrButtonsPart::pageBusy(bool busy)
{
    for (const auto &b : m_buttons)
        if (b)
            b->setEnabled(!busy);
    if (m_openRegion)
        m_openRegion->setEnabled(!busy);
    if (m_saveRegion)
        m_saveRegion->setEnabled(!busy);
}

void OcrButtonsPart::factoryChanged()
{
    TQWDocFrm &f = Frame();
    // The toggle is usable only while the frame has an OCR page factory.
    const bool has = bool(f.OcrPageMaker());
    // The toolbar shows the button through its action.
    for (QAction *a : f.sToolBar2->actions())
        if (f.sToolBar2->widgetForAction(a) == f.Ocrbtn)
            a->setVisible(has);
    f.Ocrbtn->setEnabled(has);
    // m_wired makes sure the toggled connection is made only once, however often the factory is
    // set.
    if (has && !m_wired) {
        m_wired = true;
        connect(f.Ocrbtn, &QToolButton::toggled, this, &OcrButtonsPart::OcrbtnClick);
        TQWDocFrm::MarkButtonWired(f.Ocrbtn);
    }
    // Once the toggle is connected, unchecking it emits toggled(false), so OcrbtnClick runs
    // release and the open page is deleted.
    if (!has && f.Ocrbtn->isChecked())
        f.Ocrbtn->setChecked(false);
}

void OcrButtonsPart::OcrbtnClick(bool down)
{
    // The toggle coming up tears the page down.
    if (!down) {
        release();
        return;
    }
    TQWDocFrm &f = Frame();
    // A second press while a page is open does nothing, and so does a press with no factory or no
    // content panel.
    if (m_page || !f.OcrPageMaker() || !f.sPanel3)
        return;
    QWidget *content = f.sPanel3;
    // The page becomes a sibling of the content panel, in the content panel's parent.
    QWidget *page = content->parentWidget();
    OcrPage *ocr = f.OcrPageMaker()(f, page);
    if (!ocr) {
        f.ShowDocMessage(tr("The OCR tool could not be opened."));
        // Without the blocker, setChecked(false) would emit toggled and run OcrbtnClick again.
        const QSignalBlocker quiet(f.Ocrbtn);
        f.Ocrbtn->setChecked(false);
        return;
    }
    // setChecked emits toggled, not clicked, so the next step only shows Pan as down; it does not
    // call SetPanMode.
    m_page = ocr;
    ocr->setObjectName(QStringLiteral("Tqwfile_ocr"));
    if (QToolButton *pan = Button(QStringLiteral("panbtn")))
        pan->setChecked(true);
    connect(ocr, &OcrPage::BusyChanged, this, &OcrButtonsPart::pageBusy);
    // BusyChanged reports only later changes, so the buttons are set to the page's current state
    // here.
    pageBusy(ocr->Busy());
    // Inserting at the content panel's index with stretch 1 puts the page in its place. If the
    // layout is not a QBoxLayout, the page is not put in any layout.
    if (auto *column = qobject_cast<QBoxLayout *>(page->layout()))
        column->insertWidget(column->indexOf(content), ocr, 1);
    content->hide();
    ocr->show();
    setButtonsShown(true);
    QMargins m = f.sToolBar2->contentsMargins();
    // One extra pixel of left margin while the tool is open; release takes it off again, never
    // going below 0.
    f.sToolBar2->setContentsMargins(m.left() + 1, m.top(), m.right(), m.bottom());
    // Keeps the message widget above the page that was just shown.
    if (f.qwdocfilemsgs)
        f.qwdocfilemsgs->raise();

    const QString language = CapitalizeWords(f.File().DocLangName());
    // Looks for the data file of the document's language: for ISO code "en" the path is
    // OcrDataFolder() + "en.traineddata".
    if (QFileInfo::exists(OcrDataFolder() + f.File().DocLangIso() + QStringLiteral(".traineddata")))
        f.ShowDocMessage(tr("OCR using ") + language);
    else
        f.ShowDocMessage(language + tr(" OCR data files missing"));

    // The first-visit tip appears only when the user data folder is known and it holds no
    // "ocr.mrk"; that marker name is passed along with the alert.
    if (!UserDataFolder.isEmpty() && !QFileInfo::exists(UserDataFolder + QStringLiteral("ocr.mrk"))) {
        // A 300 by 75 tip rectangle, placed by the frame.
        const QRect tip = f.TipPlace(QSize(300, 75));
        ShowDesktopAlert(tip.left(), tip.top(), tip.width(), tip.height(),
                         tr("This is the first time you have visited the OCR Tool"),
                         tr("Click this message to view a short tutorial video about the OCR Tool"), TipTarget,
                         QStringLiteral("ocr.mrk"));
    }
}

void OcrButtonsPart::release()
{
    TQWDocFrm &f = Frame();
    // With no page open there is nothing to undo, which makes repeated calls harmless.
    if (!m_page)
        return;
    OcrPage *page = m_page;
    // m_page is cleared before the delete, so the button lambdas and regionFile see no page from
    // here on.
    m_page = nullptr;
    // The page is taken out of its layout before it is deleted.
    if (page->parentWidget() && page->parentWidget()->layout())
        page->parentWidget()->layout()->removeWidget(page);
    delete page;
    // Re-enables the buttons in case the page was busy when it was closed.
    pageBusy(false);
    if (f.sPanel3)
        f.sPanel3->show();
    setButtonsShown(false);
    if (f.sToolBar2) {
        QMargins m = f.sToolBar2->contentsMargins();
        f.sToolBar2->setContentsMargins(std::max(0, m.left() - 1), m.top(), m.right(), m.bottom());
    }
    // Blocked for the same reason as in OcrbtnClick: toggled(false) would call release again.
    if (f.Ocrbtn && f.Ocrbtn->isChecked()) {
        const QSignalBlocker quiet(f.Ocrbtn);
        f.Ocrbtn->setChecked(false);
    }
}

void OcrButtonsPart::regionFile(bool save)
{
    // The region-file actions act only on an open page.
    if (!m_page)
        return;
    const QString path = m_askFile(save);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    QString error;
    const bool ok = save ? m_page->SaveRegionFile(path, error) : m_page->LoadRegionFile(path, error);
    // A failure shows the page's own error text. When that text is empty, a generic message is
    // used, for example "The region file a.QWRgn could not be saved."
    if (!ok)
        Frame().ShowDocMessage(error.isEmpty() ? tr("The region file %1 could not be %2.")
                                                     .arg(QFileInfo(path).fileName(), save ? tr("saved") : tr("read"))
                                               : error);
}

} // namespace mirevo

/*
 * Runs the OCR page: a hidden progress row with Cancel sits above a picture view, and the page
 * loads or scans a picture, straightens it, orders the marked regions and reads them into the
 * compose editor. Long work runs off the GUI thread, either as QtConcurrent workers or as an
 * OcrRun, and results come back through queued invokeMethod calls or signals. The entry points
 * that start work return early while m_busy is set. Each job ends by hiding the progress row,
 * clearing busy and emitting its done signal. Each scan or recognition run gets a fresh shared
 * cancel flag, so a worker keeps the flag of its own job even after the member is replaced.
 */
#include "ocr/Tqwfile_ocr.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "ocr/Deskew.h"
#include "ocr/LatinOcr.h"
#include "ocr/OcrPictureFiles.h"
#include "ocr/OcrPictureView.h"
#include "ocr/OcrRun.h"
#include "services/AppFolders.h"
#include "services/TessdataFolder.h"
#include "services/thaana/ThaanaText.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

namespace mirevo {

// Hooks left empty fall back to dialogs, so callers such as tests can supply their own answers
// instead.
Tqwfile_ocr::Tqwfile_ocr(TQWDocFrm &frame, QWidget *parent, Hooks hooks)
    : OcrPage(parent), m_frame(frame), m_hooks(std::move(hooks)),
      m_cancelFlag(std::make_shared<std::atomic_bool>(false))
{
    if (!m_hooks.askPicture)
        m_hooks.askPicture = [this] {
            return QFileDialog::getOpenFileName(this, tr("Open Picture"), PicturesFolder,
                                                OcrPictureFilters().join(QStringLiteral(";;")));
        };
    if (!m_hooks.chooseScanner)
        m_hooks.chooseScanner = [this](const QList<ScannerDevice> &devices) {
            // Each entry reads "label (name)". The chosen text is mapped back with indexOf, so two
            // identical entries both resolve to the first one. A cancelled dialog gives -1.
            QStringList labels;
            for (const ScannerDevice &d : devices)
                labels << QStringLiteral("%1 (%2)").arg(d.label, d.name);
            bool ok = false;
            const QString pick = QInputDialog::getItem(this, tr("Scan"), tr("Scanner:"), labels, 0, false, &ok);
            return ok ? int(labels.indexOf(pick)) : -1;
        };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("ocrprogress"));
    auto *row = new QHBoxLayout(m_progress);
    row->setContentsMargins(4, 2, 4, 2);
    m_progressText = new QLabel(m_progress);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setMaximumWidth(240);
    m_cancel = new QPushButton(tr("Cancel"), m_progress);
    m_cancel->setObjectName(QStringLiteral("ocrcancelbtn"));
    row->addWidget(m_progressText, 1);
    row->addWidget(m_progressBar);
    row->addWidget(m_cancel);
    // The row stays hidden until showProgress and is hidden again by each job's end.
    m_progress->hide();
    connect(m_cancel, &QPushButton::clicked, this, &Tqwfile_ocr::cancelWork);
    column->addWidget(m_progress);

    ImageEnVect1 = new OcrPictureView(this);
    column->addWidget(ImageEnVect1, 1);

    // Undo and redo of region edits while the keyboard is on the page.
    QAction *undo = ImageEnVect1->undoStack()->createUndoAction(this);
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    QAction *redo = ImageEnVect1->undoStack()->createRedoAction(this);
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(QStringLiteral("Ctrl+Y"))});
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(redo);
}

// The order matters. The flag stops a running scan, the run is deleted, then both futures are
// awaited. Queued calls whose context is this page are dropped by Qt once it is destroyed.
Tqwfile_ocr::~Tqwfile_ocr()
{
    // Workers end before the page goes: they report to it.
    m_cancelFlag->store(true);
    delete m_run;
    m_scanWork.waitForFinished();
    m_deskewWork.waitForFinished();
}

void Tqwfile_ocr::message(const QString &text)
{
    m_frame.ShowDocMessage(text);
}

void Tqwfile_ocr::setBusy(bool busy)
{
    // This skips emitting BusyChanged when the state does not change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit BusyChanged(busy);
}

void Tqwfile_ocr::showProgress(const QString &text, int percent, bool cancellable)
{
    m_progressText->setText(text);
    // A negative percent sets the range to 0..0, which makes the bar an indeterminate busy
    // indicator.
    if (percent < 0) {
        m_progressBar->setRange(0, 0);
    } else {
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(percent);
    }
    m_cancel->setEnabled(cancellable);
    m_progress->show();
}

void Tqwfile_ocr::hideProgress()
{
    m_progress->hide();
}

void Tqwfile_ocr::cancelWork()
{
    // The flag reaches a running scan. m_runCancelled makes regionRead drop readings that arrive
    // after the press.
    m_cancelFlag->store(true);
    if (m_run) {
        m_runCancelled = true;
        m_run->cancel();
    }
    // Disabling the button makes a second press do nothing until the next showProgress.
    m_cancel->setEnabled(false);
}

// ---- pictures ----

bool Tqwfile_ocr::LoadOcrPicture(const QString &path)
{
    QString why;
    // On failure the view keeps its current picture and the reason is shown with the bare file
    // name.
    const QImage picture = ReadOcrPicture(path, &why);
    if (picture.isNull()) {
        message(tr("Cannot open %1: %2").arg(QFileInfo(path).fileName(), why));
        return false;
    }
    ImageEnVect1->setPicture(picture);
    return true;
}

void Tqwfile_ocr::OpenOcrImage()
{
    if (m_busy)
        return;
    const QString path = m_hooks.askPicture();
    if (path.isEmpty())
        return;
    message(tr("Loading image for OCR"));
    // Loading neither sets busy nor straightens. The picture is shown as read.
    if (!LoadOcrPicture(path))
        return;
    message(tr("Mark the regions for OCR"));
    message(tr("and press Process"));
}

void Tqwfile_ocr::ScanOcrImage()
{
    if (m_busy)
        return;
    setBusy(true);
    // A fresh flag means a cancel from an earlier job cannot stop this scan.
    m_cancelFlag = std::make_shared<std::atomic_bool>(false);
    showProgress(tr("Looking for scanners ..."), -1, false);
    // Listing may take a while (network scanners) and cannot be stopped:
    // it touches nothing of the page, which need not wait for it.
    auto *watch = new QFutureWatcher<QPair<QList<ScannerDevice>, QString>>(this);
    connect(watch, &QFutureWatcherBase::finished, this, [this, watch] {
        watch->deleteLater();
        const auto [devices, why] = watch->result();
        // With exactly one device, pick stays 0 and the scan starts without asking. With two
        // devices and a cancelled chooser, pick is -1 and the job ends with ScanDone.
        int pick = 0;
        if (devices.isEmpty()) {
            message(why.isEmpty() ? tr("No scanner was found") : tr("No scanner was found: %1").arg(why));
            pick = -1;
        } else if (devices.size() > 1) {
            pick = m_hooks.chooseScanner(devices);
        }
        // This also rejects an index the chooser hook returns beyond the list.
        if (pick < 0 || pick >= int(devices.size())) {
            hideProgress();
            setBusy(false);
            emit ScanDone();
            return;
        }
        scanWith(devices.at(pick));
    });
    watch->setFuture(QtConcurrent::run([] {
        QString why;
        QList<ScannerDevice> devices = ListScanners(&why);
        return qMakePair(devices, why);
    }));
}

void Tqwfile_ocr::scanWith(const ScannerDevice &device)
{
    showProgress(tr("Scanning ..."), 0, true);
    // The worker holds its own copy of the shared pointer, so the flag stays alive and stays this
    // scan's even if m_cancelFlag is replaced.
    const std::shared_ptr<std::atomic_bool> cancel = m_cancelFlag;
    // The destructor waits for this worker, so it may report to the page.
    m_scanWork = QtConcurrent::run([this, device, cancel] {
        const ScanOutcome outcome = ScanPage(
            device.name,
            [this](int percent) {
                // ScanPage calls progress on the worker, so the bar update is posted to the GUI
                // thread.
                QMetaObject::invokeMethod(this, [this, percent] { m_progressBar->setValue(percent); },
                                          Qt::QueuedConnection);
            },
            *cancel);
        QMetaObject::invokeMethod(this, [this, outcome] { scanFinished(outcome); }, Qt::QueuedConnection);
    });
}

void Tqwfile_ocr::scanFinished(const ScanOutcome &outcome)
{
    auto done = [this] {
        hideProgress();
        setBusy(false);
        emit ScanDone();
    };
    if (outcome.cancelled) {
        message(tr("Scanning cancelled"));
        done();
        return;
    }
    if (outcome.picture.isNull()) {
        message(tr("Scanning failed: %1").arg(outcome.error));
        done();
        return;
    }
    // Busy stays set through straightening. Because then() runs before DeskewDone is emitted,
    // ScanDone comes first.
    ImageEnVect1->setPicture(NormalizeOcrPicture(outcome.picture));
    message(tr("Detecting skew..."));
    deskew([this, done] {
        message(tr("Mark the regions for OCR"));
        message(tr("and press Process"));
        done();
    });
}

void Tqwfile_ocr::DeskewOcrImage()
{
    if (m_busy)
        return;
    if (ImageEnVect1->picture().isNull()) {
        message(tr("Open or scan a page first"));
        return;
    }
    setBusy(true);
    // Straightening alone emits only DeskewDone, never ScanDone.
    deskew([this] {
        hideProgress();
        setBusy(false);
    });
}

void Tqwfile_ocr::deskew(std::function<void()> then)
{
    showProgress(tr("Straightening the page ..."), -1, false);
    // The worker reads this copy, so region edits made meanwhile do not touch its input. It cannot
    // be cancelled, and the destructor waits for it.
    const QImage page = ImageEnVect1->picture();
    m_deskewWork = QtConcurrent::run([this, page, then = std::move(then)] {
        const double angle = DetectSkewAngle(page);
        const QImage straight = RotatePage(page, angle);
        QMetaObject::invokeMethod(
            this,
            [this, angle, straight, then] {
                // An angle of exactly 0 leaves the view's picture in place. The message is still
                // shown.
                if (angle != 0.0)
                    ImageEnVect1->setPicture(straight);
                message(SkewCorrectedMessage(angle));
                then();
                emit DeskewDone();
            },
            Qt::QueuedConnection);
    });
}

// ---- regions ----

void Tqwfile_ocr::SetPanMode()
{
    ImageEnVect1->setMode(OcrPictureView::Mode::Pan);
}

void Tqwfile_ocr::StartRegionMode()
{
    ImageEnVect1->setMode(OcrPictureView::Mode::NewRegion);
}

void Tqwfile_ocr::SetSelectMode()
{
    ImageEnVect1->setMode(OcrPictureView::Mode::Select);
}

void Tqwfile_ocr::SelectAllRegions()
{
    ImageEnVect1->selectAll();
}

// After deletion the order is rebuilt so RegionRects and RegionOrder only number the remaining
// regions.
void Tqwfile_ocr::ClearOcrRegions()
{
    if (m_busy)
        return;
    ImageEnVect1->deleteSelected();
    OrderOcrRegions();
}

int Tqwfile_ocr::OcrRegionCount() const
{
    return ImageEnVect1->regionCount();
}

void Tqwfile_ocr::OrderOcrRegions()
{
    RegionRects.clear();
    const QList<QRect> regions = ImageEnVect1->regions();
    // Region numbers are the view's list indices. The order follows the document's writing
    // direction and the picture size.
    for (int i = 0; i < int(regions.size()); ++i)
        RegionRects.append(RegionRectOf(regions.at(i), i));
    const QImage &picture = ImageEnVect1->picture();
    RegionOrder = OrderRegionRects(RegionRects, frame().File().IsRtl(), picture.width(), picture.height());
}

QRect Tqwfile_ocr::RegionOnPicture(int number) const
{
    const QList<QRect> regions = ImageEnVect1->regions();
    if (number < 0 || number >= int(regions.size()))
        return {};
    // For example, a 50x50 region at (-10,-10) on a 100x100 picture becomes 40x40 at (0,0). A
    // region wholly outside gives an empty rect.
    return regions.at(number).intersected(ImageEnVect1->picture().rect());
}

QImage Tqwfile_ocr::CopyRegionBitmap(int number) const
{
    const QRect r = RegionOnPicture(number);
    return r.isEmpty() ? QImage() : ImageEnVect1->picture().copy(r);
}

bool Tqwfile_ocr::LoadRegionFile(const QString &path, QString &error)
{
    const std::optional<QList<QRect>> regions = LoadRegionFileFrom(path, &error);
    if (!regions)
        return false;
    ImageEnVect1->setRegions(*regions, tr("Open Region File"));
    return true;
}

bool Tqwfile_ocr::SaveRegionFile(const QString &path, QString &error)
{
    return SaveRegionFileTo(path, ImageEnVect1->regions(), &error);
}

// ---- Process OCR ----

void Tqwfile_ocr::ProcessOcr()
{
    if (m_busy)
        return;
    // The region count is checked before the picture, so with neither present the writer is asked
    // for regions first.
    if (OcrRegionCount() == 0) {
        message(tr("Mark regions for OCR"));
        return;
    }
    if (ImageEnVect1->picture().isNull()) {
        message(tr("Open or scan a page first"));
        return;
    }
    OrderOcrRegions();
    RegionRecognizer recognizer;
    // Right-to-left documents use the Thaana recognizer. Others use the Latin program and need the
    // language's data file.
    if (frame().File().IsRtl()) {
        QString error;
        recognizer = ThaanaRecognizer(error);
        if (!recognizer) {
            message(error);
            return;
        }
    } else {
        LatinOcrSetup setup;
        setup.program = LatinOcrProgram();
        setup.language = LatinOcrLanguage(frame().File().DocLangName());
        setup.languageName = CapitalizeWords(frame().File().DocLangName());
        setup.dataFolder = TessdataFolder();
        // The path is plain concatenation, so dataFolder must end with a separator.
        if (!QFileInfo::exists(setup.dataFolder + setup.language + QStringLiteral(".traineddata"))) {
            message(MissingLanguageDataMessage(setup));
            return;
        }
        recognizer = LatinRecognizer(setup);
    }

    // The worker cuts the regions out of the picture as it is now (a
    // shared copy: opening or straightening another page later leaves it).
    QList<QRect> pieces;
    // Pieces follow reading order. Messages number regions from 1.
    for (int number : RegionOrder) {
        const QRect r = RegionOnPicture(number);
        if (r.isEmpty())
            message(tr("Region %1 lies outside the picture and is skipped").arg(number + 1));
        else
            pieces << r;
    }
    // Regions that OrderOcrRegions left out of RegionOrder are reported the same way.
    for (const RegionRect &r : RegionRects)
        if (!RegionOrder.contains(r.number))
            message(tr("Region %1 lies outside the picture and is skipped").arg(r.number + 1));
    // When nothing is left to read, the run ends at once, busy is never set, and OcrDone reports
    // not cancelled.
    if (pieces.isEmpty()) {
        message(tr("OCR Complete."));
        emit OcrDone(false);
        return;
    }

    // Per-run state is reset here so the newline rule and late-reading filtering start fresh.
    m_runCancelled = false;
    m_insertedThisRun = false;
    m_cancelFlag = std::make_shared<std::atomic_bool>(false);
    setBusy(true);
    showProgress(QString(), 0, true);
    m_run = new OcrRun(ImageEnVect1->picture(), pieces, recognizer, this);
    connect(m_run, &OcrRun::regionStarted, this, [this](int position, int count) {
        const QString text = tr("Recognizing region %1 of %2 ...").arg(position + 1).arg(count);
        message(text);
        // For example, position 1 of 4 shows "region 2 of 4" at 25%.
        showProgress(text, position * 100 / count, true);
    });
    connect(m_run, &OcrRun::regionRead, this, &Tqwfile_ocr::regionRead);
    connect(m_run, &OcrRun::finished, this, [this](bool cancelled) {
        // m_run is cleared before anything else can check it. deleteLater avoids deleting the run
        // from inside its own signal.
        m_run->deleteLater();
        m_run = nullptr;
        hideProgress();
        setBusy(false);
        // A run counts as cancelled if OcrRun reports it or the page's Cancel was pressed.
        message(cancelled || m_runCancelled ? tr("OCR cancelled.") : tr("OCR Complete."));
        emit OcrDone(cancelled || m_runCancelled);
    });
    m_run->start();
}

void Tqwfile_ocr::regionRead(int position, int count, const RegionReading &reading)
{
    if (m_runCancelled)
        return;
    // A finished reading moves the bar to its end share. For example, position 1 of 4 gives 50%.
    m_progressBar->setValue((position + 1) * 100 / count);
    for (const QString &line : reading.messages)
        message(line);
    if (!reading.text.isEmpty())
        insertRegionText(reading.text);
}

void Tqwfile_ocr::insertRegionText(const QString &text)
{
    ComposeEditor *editor = frame().Part<ComposeEditor>();
    // Without a compose editor the text is dropped silently.
    if (!editor)
        return;
    // Each region its own line and its own undo step.
    const QString piece = m_insertedThisRun ? QStringLiteral("\n") + text : text;
    {
        // The braces close the bracket right after the insert, before the flag changes.
        ComposeEditor::UndoBracket step(*editor, tr("OCR"));
        editor->InsertPlainText(piece);
    }
    m_insertedThisRun = true;
}

OcrPage *MakeOcrPage(TQWDocFrm &frame, QWidget *parent)
{
    // The default hooks apply here, so the page shows real dialogs.
    return new Tqwfile_ocr(frame, parent);
}

} // namespace mirevo

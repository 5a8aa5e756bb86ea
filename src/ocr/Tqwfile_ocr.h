#pragma once
#include "docframe/OcrPage.h"
#include "ocr/OcrRegions.h"
#include "ocr/OcrRoutes.h"
#include "ocr/SaneScanner.h"

#include <QFuture>
#include <QImage>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mirevo {

class OcrPictureView;
class OcrRun;
class TQWDocFrm;

// The OCR page: one picture view on which the writer opens or scans a
// page, straightens it, marks rectangular regions and has them read into
// the compose text at the caret, in reading order, each region one undo
// step. Scanning, straightening and recognition run on workers; the page
// shows their progress with a Cancel and reports busy meanwhile, so the
// document frame keeps the OCR buttons off.
class Tqwfile_ocr : public OcrPage {
    Q_OBJECT
public:
    // What asks the writer; the defaults show dialogs.
    struct Hooks {
        // A picture file to open; empty when the writer cancels.
        std::function<QString()> askPicture;
        // Which of several scanners: its index, -1 when the writer cancels.
        std::function<int(const QList<ScannerDevice> &)> chooseScanner;
    };

    Tqwfile_ocr(TQWDocFrm &frame, QWidget *parent, Hooks hooks = {});
    ~Tqwfile_ocr() override;

    // ---- the OCR buttons ----
    void ScanOcrImage() override;
    void OpenOcrImage() override;
    void DeskewOcrImage() override;
    void SetPanMode() override;
    void StartRegionMode() override;
    void SetSelectMode() override;
    void SelectAllRegions() override;
    void ClearOcrRegions() override;
    void ProcessOcr() override;
    bool LoadRegionFile(const QString &path, QString &error) override;
    bool SaveRegionFile(const QString &path, QString &error) override;
    bool Busy() const override { return m_busy; }

    // ---- Process OCR's steps ----
    int OcrRegionCount() const;
    // Rebuilds RegionRects and RegionOrder.
    void OrderOcrRegions();
    // The part of the region that lies on the picture (empty when none).
    QRect RegionOnPicture(int number) const;
    // The region's pixels of the picture, clipped to the picture (null
    // when nothing of it lies on the picture).
    QImage CopyRegionBitmap(int number) const;
    ta RegionRects;
    ti RegionOrder;

    // Loads a picture file into the view: false with the message shown
    // when it cannot be read (the view keeps what it had).
    bool LoadOcrPicture(const QString &path);

    OcrPictureView *ImageEnVect1 = nullptr;

signals:
    // A scan, a straightening or a recognition run has ended (tests and
    // the benchmarks wait for these).
    void ScanDone();
    void DeskewDone();
    void OcrDone(bool cancelled);

private:
    TQWDocFrm &frame() const { return m_frame; }
    void message(const QString &text);
    void setBusy(bool busy);
    void showProgress(const QString &text, int percent, bool cancellable);
    void hideProgress();
    void cancelWork();
    void scanWith(const ScannerDevice &device);
    void scanFinished(const ScanOutcome &outcome);
    // Straightens the picture on a worker; then(...) follows on the GUI thread.
    void deskew(std::function<void()> then);
    void regionRead(int position, int count, const RegionReading &reading);
    void insertRegionText(const QString &text);

    TQWDocFrm &m_frame;
    Hooks m_hooks;
    bool m_busy = false;
    QWidget *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancel = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancelFlag;
    QFuture<void> m_scanWork;
    QFuture<void> m_deskewWork;
    QPointer<OcrRun> m_run;
    bool m_runCancelled = false;
    bool m_insertedThisRun = false;
};

// The factory the document frame's OCR toggle uses.
OcrPage *MakeOcrPage(TQWDocFrm &frame, QWidget *parent);

} // namespace mirevo

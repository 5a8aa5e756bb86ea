#pragma once
#include "ocr/OcrRoutes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>

#include <atomic>
#include <memory>

class QThread;

namespace mirevo {

// One press of Process OCR: the regions of the page picture as it was when
// the run started, cut out and read one after the other on a worker
// thread, in the order given.
// What the worker finds comes back through the signals, on the thread that
// made the run, in that order. Destroying the run cancels it and waits for
// the worker to end.
class OcrRun : public QObject {
    Q_OBJECT
public:
    // regions lie on the picture (clipped, not empty).
    OcrRun(const QImage &picture, QList<QRect> regions, RegionRecognizer recognizer, QObject *parent = nullptr);
    ~OcrRun() override;

    void start();
    // Stops the run: the outside program is stopped, no later region is
    // read and finished(true) follows.
    void cancel();
    bool isRunning() const { return m_running; }
    int count() const { return int(m_regions.size()); }

signals:
    // position counts from 0.
    void regionStarted(int position, int count);
    void regionRead(int position, int count, const mirevo::RegionReading &reading);
    void finished(bool cancelled);

private:
    QImage m_picture; // shared with the view's until either changes
    QList<QRect> m_regions;
    RegionRecognizer m_recognizer;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QThread *m_thread = nullptr;
    bool m_running = false;
};

} // namespace mirevo

/*
 * Runs a recogniser over each region of a picture on one worker thread and reports back through
 * queued calls. start gives the thread its own copies of the picture, regions and recogniser, plus
 * the shared cancel flag. The worker posts regionStarted and regionRead for each region and
 * finished last, all delivered on this object's thread. cancel only sets the flag; the destructor
 * sets it and then waits for the thread.
 */
#include "ocr/OcrRun.h"

#include <QThread>

namespace mirevo {

OcrRun::OcrRun(const QImage &picture, QList<QRect> regions, RegionRecognizer recognizer, QObject *parent)
    : QObject(parent), m_picture(picture), m_regions(std::move(regions)), m_recognizer(std::move(recognizer)),
      m_cancel(std::make_shared<std::atomic_bool>(false))
{
}

OcrRun::~OcrRun()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

void OcrRun::start()
{
    // A second start, or one with an empty recogniser, does nothing; a run is never restarted,
    // since m_thread stays set after the worker ends.
    if (m_thread || !m_recognizer)
        return;
    m_running = true;
    // The worker reads only its own copies and the cancel flag; what it
    // finds is queued to this object, which the destructor keeps alive
    // until the worker has ended.
    m_thread = QThread::create([this, picture = m_picture, regions = m_regions, recognizer = m_recognizer,
                                cancel = m_cancel] {
        const int n = int(regions.size());
        bool stopped = false;
        for (int i = 0; i < n; ++i) {
            if (cancel->load()) {
                stopped = true;
                break;
            }
            QMetaObject::invokeMethod(this, [this, i, n] { emit regionStarted(i, n); }, Qt::QueuedConnection);
            // Each region is cut out of the picture as its own image before it is read.
            const RegionReading reading = recognizer(picture.copy(regions.at(i)), *cancel);
            // A region read after cancel is dropped rather than reported, and finished then
            // reports stopped.
            if (reading.cancelled || cancel->load()) {
                stopped = true;
                break;
            }
            QMetaObject::invokeMethod(this, [this, i, n, reading] { emit regionRead(i, n, reading); },
                                      Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this,
            [this, stopped] {
                // m_running is cleared only here, on the object's thread, so isRunning stays true
                // until finished is delivered.
                m_running = false;
                emit finished(stopped);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

void OcrRun::cancel()
{
    m_cancel->store(true);
}

} // namespace mirevo

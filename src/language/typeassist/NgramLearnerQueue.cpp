#include "language/typeassist/NgramLearnerQueue.h"

#include "language/typeassist/NgramLearner.h"
#include "language/typeassist/TypeAssistFiles.h"

#include <QPointer>

namespace mirevo {

NgramLearnerQueue::NgramLearnerQueue(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

NgramLearnerQueue::~NgramLearnerQueue()
{
    m_pool.waitForDone();
}

quint64 NgramLearnerQueue::Learn(const QString &ngramsPath, const QString &text, bool rtl)
{
    const quint64 run = ++m_lastRun;
    ++m_pending;
    m_pool.start([this, run, path = ngramsPath, text = QString(text), rtl] {
        bool learnt = false;
        QString error;
        try {
            learnt = patenglearnthrdExecute(path, text, rtl).learnt;
        } catch (const SqliteError &e) {
            error = TypeAssistFiles::CannotOpenMessage(e.message());
        }
        --m_pending;
        // The queue outlives the run (its destructor waits), so this is safe;
        // the queued call is dropped if the queue is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, run, learnt, error] {
                emit LearnFinished(run, learnt, error);
            },
            Qt::QueuedConnection);
    });
    return run;
}

void NgramLearnerQueue::WaitForDone()
{
    m_pool.waitForDone();
}

} // namespace mirevo

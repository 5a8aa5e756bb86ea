#pragma once
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>

namespace mirevo {

// Runs learner runs one after another on a thread of its own, in the order
// they were asked for. A run holds only copies (text, file, direction), so a
// frame may close while its run goes on; the owner of the queue (the
// program) waits for it before exiting. Results come back on the queue's
// thread through LearnFinished.
class NgramLearnerQueue : public QObject
{
    Q_OBJECT
public:
    explicit NgramLearnerQueue(QObject *parent = nullptr);
    ~NgramLearnerQueue() override;  // waits for the runs

    // Queues the learning of text into the .ngrams file at path; returns the
    // run's number.
    quint64 Learn(const QString &ngramsPath, const QString &text, bool rtl);
    bool Running() const { return m_pending.load() > 0; }
    void WaitForDone();

signals:
    // error: empty on success, else "Type assist files cannot be opened: ...".
    void LearnFinished(quint64 run, bool learnt, const QString &error);

private:
    QThreadPool m_pool;
    quint64 m_lastRun = 0;
    std::atomic<int> m_pending{0};
};

} // namespace mirevo

#pragma once
#include "docframe/FramePart.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QAction>
#include <QLabel>

namespace mirevo {

// The compose text's word count and its most frequent words. The change
// tracker's idle ticks start a count on a worker when the compose history
// moved since the last count and no count runs; the worker works on a copy
// of the text and the language's summary words, and its result comes back
// to the GUI thread, where the part keeps it, shows it in the compose
// footer and sends the frame's WordCountReady. "Word Count" in the compose
// message list's menu counts at once. Installed after the compose editor.
class WordCountPart : public QObject, public FramePart {
    Q_OBJECT
public:
    explicit WordCountPart(TQWDocFrm &frame);
    ~WordCountPart() override;

    // Results of the last finished count.
    int WordCountValue() const { return m_count; }
    const QString &WordFrequencyText() const { return m_frequent; }
    bool Counting() const { return m_running; }

    // Starts a count when the text changed since the last one and none runs;
    // true when one started. The change tracker calls it once idle.
    bool StartCount();
    // "Word Count" of the message list's menu.
    void WordCount1Click();

    QLabel *FooterLabel() const { return m_footer; }
    QAction *WordCountAction() const { return m_action; }

    void BeforeDestruction() override;

private:
    void trackerTicked(int idleTenths);
    void finished(quint64 run, int count, const QString &frequent);
    void stopWorker();
    quint64 changeCount() const;

    QPointer<QLabel> m_footer;
    QPointer<QAction> m_action;
    std::thread m_worker;
    std::shared_ptr<std::atomic_bool> m_stop;
    bool m_running = false;
    quint64 m_run = 0;
    std::optional<quint64> m_countedAt;
    int m_count = 0;
    QString m_frequent;
};

} // namespace mirevo

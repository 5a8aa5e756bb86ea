#pragma once
#include "engine/editing/ChangeLog.h"

#include <QObject>
#include <QString>

#include <functional>

namespace mirevo {

// Forwards the change notifications of one engine change log to OnNotify.
// The document frame owns two, one for the compose and one for the layout
// document; their notifications drive undo tracking. Registered as the
// log's sink when the log is made (MarkupServices::createChangeLog).
class TChangeSink : public QObject, public engine::ChangeSink {
    Q_OBJECT
public:
    explicit TChangeSink(QObject *owner = nullptr);

    // The class name and its author; writing it changes nothing.
    QString About() const { return m_about; }
    void setAbout(const QString &) {}

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Called once per batch of changes; its result is the answer to the
    // engine. Unset, or while the sink is disabled, the answer is 0 (S_OK)
    // and nothing is called.
    std::function<int()> OnNotify;

    // The notification as the engine's interface has it.
    int Notify();
    // The change log that notified last, for OnNotify to read its records.
    engine::ChangeLog *log() const { return m_log; }

    void changesRecorded(engine::ChangeLog *log) override;

private:
    QString m_about;
    bool m_enabled = true;
    engine::ChangeLog *m_log = nullptr;
};

} // namespace mirevo

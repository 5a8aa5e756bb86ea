#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <deque>

namespace mirevo::engine {

class ChangeLog;
class MarkupServices;

// Who made the changes of a batch.
enum class ChangeOrigin : quint8 {
    UserEdit = 1,     // an undo unit opened for the user's editing
    Replay = 2,       // MarkupServices::execChange playing a record
    ProgramWrite = 3, // any other change (DOM calls outside an undo unit)
};

// Told once per batch of changes, synchronously, after the batch closed.
// A sink may read the records and may change the document; its changes
// become the next batch, reported after this notification returns.
class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    virtual void changesRecorded(ChangeLog *log) = 0;
};

// The change records of one document, queued for one reader (made by
// MarkupServices::createChangeLog). Each record is a self-contained byte
// string describing one primitive edit both ways (see ChangeRecord.h); give
// it back to MarkupServices::execChange to replay it forward or backward.
class ChangeLog {
public:
    ~ChangeLog();
    ChangeLog(const ChangeLog &) = delete;
    ChangeLog &operator=(const ChangeLog &) = delete;

    // Reads the next record into buffer. When bufferSize is smaller than
    // the record, nothing is consumed and the record's size is returned (a
    // one-byte probe gives the size); otherwise the record is copied,
    // consumed, and its size returned. 0: no record is waiting.
    qsizetype getNextChange(char *buffer, qsizetype bufferSize);
    // The same in one call; empty when no record is waiting.
    QByteArray takeNextChange();
    qsizetype waitingCount() const { return qsizetype(m_queue.size()); }
    // Origin of the batch last reported to the sink.
    ChangeOrigin lastBatchOrigin() const { return m_lastOrigin; }

    ChangeSink *sink() const { return m_sink; }
    // A disabled log keeps nothing and tells nobody.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

private:
    friend class MarkupServices;
    friend class ChangeRecorder;
    ChangeLog(MarkupServices *services, ChangeSink *sink) : m_services(services), m_sink(sink) {}
    MarkupServices *m_services;
    ChangeSink *m_sink;
    std::deque<QByteArray> m_queue;
    ChangeOrigin m_lastOrigin = ChangeOrigin::ProgramWrite;
    bool m_enabled = true;
};

} // namespace mirevo::engine

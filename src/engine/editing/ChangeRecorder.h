#pragma once

#include "engine/editing/ChangeLog.h"
#include "engine/editing/ChangeRecord.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <deque>
#include <vector>

namespace mirevo::engine {

class Document;
class Node;
struct MutationRecord;

// Turns a document's mutations into batches of change records and hands
// them to the change logs. Rules (checked by checkRules, which the tests
// run after every step):
//
//  B1 A batch is open while an undo unit or a compound DOM change is open
//     (m_depth counts both); a mutation reported with nothing open is a
//     batch of its own.
//  B2 The batch's origin is that of whoever opened it first; records carry
//     it. Replay is the origin only of batches execChange opened.
//  B3 A mutation is recorded into the open batch at the moment it happens,
//     so each record's paths describe the tree just before (backward) and
//     just after (forward) that one edit; replaying records one by one in
//     reverse order therefore meets each in the state it describes.
//  B4 When the depth returns to 0, a batch holding records is queued for
//     delivery; an empty batch vanishes.
//  B5 Delivery appends every record of the batch to each enabled log, in
//     order, then tells each log's sink once. Deliveries never nest: a batch
//     closed while sinks are being told waits in the queue and is delivered
//     after them, as the next batch.
//  B6 While recording is suspended, mutations are not recorded (they still
//     move pointers); the batch still opens and closes.
//  B7 A reload drops the open batch's records: they describe a tree that is
//     gone.
//  B8 A node taken out and put back by the next mutation is recorded as one
//     move (no copy of its content); the removal is settled (recorded) at
//     the latest when the batch closes.
//  B9 With no log attached nothing is encoded (no cost), but a change still
//     counts for "undo" (user changes since load).
class ChangeRecorder {
public:
    explicit ChangeRecorder(Document *document) : m_document(document) {}
    ~ChangeRecorder();

    void open(ChangeOrigin origin);
    void close();
    int depth() const { return m_depth; }
    ChangeOrigin origin() const { return m_origin; }

    void mutated(const MutationRecord &record);
    // A record made by the editing layer itself (selection records).
    void add(QByteArray record);
    void reloaded();
    // `root` passes to another document: a pending removal of it is
    // written now, while its nodes are still this document's.
    void nodesLeaving(const Node *root);

    void suspend() { ++m_suspended; }
    void resume() { if (m_suspended > 0) --m_suspended; }
    bool isRecording() const { return m_suspended == 0; }
    bool wantsRecords() const { return m_suspended == 0 && !m_logs.empty(); }

    bool changedSinceLoad() const { return m_changedSinceLoad; }

    ChangeLog *createLog(class MarkupServices *services, ChangeSink *sink);
    void forget(ChangeLog *log);
    void detachLogs();

    bool checkRules(QString *why) const;
    ChangeRecord::PathCache *pathCache() { return &m_paths; }

private:
    struct Batch {
        ChangeOrigin origin;
        std::vector<QByteArray> records;
    };
    void deliver();
    // A removal waits for the next mutation: when that puts the same node
    // back somewhere, the two become one move record.
    void settleRemoval();
    struct PendingRemoval {
        Node *node = nullptr;
        QVarLengthArray<int, 16> parent;
        int index = 0;
        int countBefore = 0;
        ChangeOrigin origin = ChangeOrigin::ProgramWrite;
    };
    PendingRemoval m_removal;

    Document *m_document;
    int m_depth = 0;
    int m_suspended = 0;
    ChangeOrigin m_origin = ChangeOrigin::ProgramWrite;
    std::vector<QByteArray> m_records;
    bool m_batchChanged = false;
    bool m_changedSinceLoad = false;
    std::deque<Batch> m_waiting;
    bool m_delivering = false;
    std::vector<ChangeLog *> m_logs;
    ChangeRecord::PathCache m_paths;
};

} // namespace mirevo::engine

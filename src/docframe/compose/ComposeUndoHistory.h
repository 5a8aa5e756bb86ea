#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace mirevo {

// One record read from the compose document's change log.
struct tchangerecord {
    int batchPosition = 0; // 1, 2, 3 ... within its notification batch
    QByteArray data;       // the record as the change log gave it
};

// One step of the compose undo history.
struct undolistrec {
    QString caption;
    int batchCount = 0; // batches of the step minus one
    // Positions of the history before and after the step (see position()).
    quint64 before = 0, after = 0;
};

// The compose editor's own undo and redo, kept from the change log's
// records rather than the engine's undo. Batches arrive one notification
// at a time; a step is open from its first batch until CloseUndoStep.
// Undo plays the backward records of the last step; what that playback
// records becomes the redo of the step. Redo works by whole steps and any
// new change clears it.
class ComposeUndoHistory {
public:
    enum class Origin { UserEdit, Replay, ProgramWrite };
    // Plays one record (forward or backward); false when the change log
    // refuses it (its target no longer matches the document).
    using Player = std::function<bool(const QByteArray &record, bool forward)>;
    // Reads whatever the change log recorded and has not been read yet.
    using Drain = std::function<void()>;

    void setPlayer(Player player) { m_player = std::move(player); }
    void setDrain(Drain drain) { m_drain = std::move(drain); }

    // One notification batch; empty batches are ignored.
    void recordBatch(const QList<QByteArray> &records, Origin origin);

    // A key typed into the composer.
    void keyTyped(const QString &text);
    // The once-a-second tracker: closes a typing step after 0.3 s of
    // idleness. True when it closed one.
    bool trackerTick(int idleTenths);

    void CloseUndoStep();
    // Closes the pending step first, then undoes the last step. The
    // message is "Undoing:" and the step's caption; empty when nothing
    // was undone.
    QString UndoCompose();
    bool RedoCompose();
    bool CanUndoCompose() const { return !UndoList.empty(); }
    bool CanRedoCompose() const { return !RedoList.empty(); }
    // Undo possible once the pending step is closed.
    bool hasUndoableChanges() const { return !UndoList.empty() || PendingChangeCount > 0; }

    // Counts every recorded batch (the autosave clock's "changed").
    quint64 sequence() const { return m_sequence; }
    // Names the document's state: every new change gives a new position,
    // undo of a step goes back to the position before it, redo to the one
    // after. The frame's modified state compares it with the position at
    // the last save.
    quint64 position() const { return m_position; }

    // Captions of the undo history, oldest first (the Undo History pane).
    QStringList captions() const;
    void clear();

    std::vector<tchangerecord> ComposeChangeRecords;
    std::vector<tchangerecord> ComposeRedoRecords;
    std::vector<undolistrec> UndoList;
    std::vector<undolistrec> RedoList; // mirrors UndoList, newest last
    int PendingChangeCount = 0;
    bool ChangePending = false;
    bool StepClosed = false;
    QString TypedSinceStep;
    QString UndoCaption;

private:
    enum class Playing { None, Undo, Redo };
    bool playBatches(std::vector<tchangerecord> &records, int batches);
    void playbackFailed();

    Player m_player;
    Drain m_drain;
    Playing m_playing = Playing::None;
    int m_batchesDuringPlayback = 0;
    quint64 m_sequence = 0;
    quint64 m_position = 0;
    quint64 m_lastPosition = 0; // the newest position given out
    quint64 m_stepStart = 0;    // position before the pending step
};

} // namespace mirevo

/*
 * Keeps the compose undo history as two record stacks and two step lists. recordBatch files each
 * change-log batch as part of the open step, or, while UndoCompose or RedoCompose is playing
 * records, as material for the opposite direction. CloseUndoStep turns the pending batches into
 * one undolistrec. Undo and redo pop a step, give its records to the player newest first, and
 * depend on the drain reading what the playback produced before the playing state is reset.
 */
#include "docframe/compose/ComposeUndoHistory.h"

namespace mirevo {

void ComposeUndoHistory::recordBatch(const QList<QByteArray> &records, Origin origin)
{
    if (records.isEmpty())
        return;
    ++m_sequence;
    // Only replays that arrive during a playback are diverted; a replay batch at any other time
    // counts as a new change.
    const bool playback = origin == Origin::Replay && m_playing != Playing::None;
    std::vector<tchangerecord> &target =
        playback && m_playing == Playing::Undo ? ComposeRedoRecords : ComposeChangeRecords;
    // Records are numbered 1..n within the batch, so the last one's number is the batch size that
    // playBatches uses to pop exactly this batch.
    int position = 0;
    for (const QByteArray &r : records)
        target.push_back({++position, r});
    if (playback) {
        ++m_batchesDuringPlayback;
        return;
    }
    // A new change: the redo records describe a state that is gone.
    ComposeRedoRecords.clear();
    RedoList.clear();
    // The start is taken only at the step's first batch, so undoing a step of several batches
    // returns to the position before all of them.
    if (PendingChangeCount == 0)
        m_stepStart = m_position;
    m_position = ++m_lastPosition;
    if (PendingChangeCount == 0) {
        // A new step. Edits without a typed character (Enter, Backspace,
        // Delete) would otherwise carry the caption of the step before;
        // a command sets its own caption before closing.
        UndoCaption = (QStringLiteral("Typing ") + TypedSinceStep).trimmed();
    }
    ++PendingChangeCount;
    ChangePending = true;
}

void ComposeUndoHistory::keyTyped(const QString &text)
{
    TypedSinceStep += text;
    UndoCaption = QStringLiteral("Typing ") + TypedSinceStep;
    StepClosed = false;
}

bool ComposeUndoHistory::trackerTick(int idleTenths)
{
    // Example: a tick with idleTenths 2 leaves the step open; 3 or more closes it once, and
    // StepClosed stops later ticks until keyTyped reopens it.
    if (idleTenths < 3 || !ChangePending || StepClosed)
        return false;
    CloseUndoStep();
    ChangePending = false;
    TypedSinceStep.clear();
    return true;
}

void ComposeUndoHistory::CloseUndoStep()
{
    // Draining first brings in batches the log holds but has not yet reported, so they join the
    // step being closed; during playback, playBatches drains instead.
    if (m_drain && m_playing == Playing::None)
        m_drain();
    if (PendingChangeCount <= 0)
        return;
    // Example: three pending batches give batchCount 2, which UndoCompose turns back into 3
    // batches to play.
    UndoList.push_back({UndoCaption, PendingChangeCount - 1, m_stepStart, m_position});
    PendingChangeCount = 0;
    StepClosed = true;
}

bool ComposeUndoHistory::playBatches(std::vector<tchangerecord> &records, int batches)
{
    for (int b = 0; b < batches && !records.empty(); ++b) {
        // Example: a step whose batches held 3 and then 1 records ends in positions ...1,2,3,1;
        // the first pass reads 1 and pops one record, and the second reads 3 and pops three.
        int k = records.back().batchPosition;
        while (k-- > 0 && !records.empty()) {
            const tchangerecord rec = records.back();
            records.pop_back();
            if (!m_player || !m_player(rec.data, false))
                return false;
        }
    }
    // Runs while m_playing is still set, so recordBatch files the batches the playback caused as
    // the other direction's records, not as new changes.
    if (m_drain)
        m_drain();
    return true;
}

void ComposeUndoHistory::playbackFailed()
{
    // The records no longer fit the document: none of them can be trusted,
    // and the document is in a state no position named before.
    m_position = ++m_lastPosition;
    ComposeChangeRecords.clear();
    ComposeRedoRecords.clear();
    UndoList.clear();
    RedoList.clear();
    PendingChangeCount = 0;
}

QString ComposeUndoHistory::UndoCompose()
{
    if (m_playing != Playing::None)
        return {};
    CloseUndoStep();
    if (UndoList.empty())
        return {};
    const undolistrec step = UndoList.back();
    UndoList.pop_back();
    // The step is closed now, as the tracker would have closed it.
    ChangePending = false;
    TypedSinceStep.clear();
    m_playing = Playing::Undo;
    m_batchesDuringPlayback = 0;
    const bool ok = playBatches(ComposeChangeRecords, step.batchCount + 1);
    m_playing = Playing::None;
    if (!ok) {
        playbackFailed();
        return {};
    }
    m_position = step.before;
    // If the playback recorded no batch, the step gets no redo entry.
    if (m_batchesDuringPlayback > 0)
        RedoList.push_back({step.caption, m_batchesDuringPlayback - 1, step.before, step.after});
    return QStringLiteral("Undoing:") + step.caption;
}

bool ComposeUndoHistory::RedoCompose()
{
    if (m_playing != Playing::None || RedoList.empty())
        return false;
    const undolistrec step = RedoList.back();
    RedoList.pop_back();
    m_playing = Playing::Redo;
    m_batchesDuringPlayback = 0;
    const bool ok = playBatches(ComposeRedoRecords, step.batchCount + 1);
    m_playing = Playing::None;
    if (!ok) {
        playbackFailed();
        return false;
    }
    m_position = step.after;
    if (m_batchesDuringPlayback > 0) {
        UndoList.push_back({step.caption, m_batchesDuringPlayback - 1, step.before, step.after});
        StepClosed = true;
    }
    return true;
}

QStringList ComposeUndoHistory::captions() const
{
    QStringList out;
    for (const undolistrec &u : UndoList)
        out.append(u.caption);
    return out;
}

void ComposeUndoHistory::clear()
{
    ComposeChangeRecords.clear();
    ComposeRedoRecords.clear();
    UndoList.clear();
    RedoList.clear();
    PendingChangeCount = 0;
    ChangePending = false;
    StepClosed = false;
    TypedSinceStep.clear();
    UndoCaption.clear();
    m_sequence = m_position = m_lastPosition = m_stepStart = 0;
}

} // namespace mirevo

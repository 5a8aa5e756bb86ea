/*
 * Derives the modified flag from two baselines and a set of reported bits. Modified compares the
 * history's position with the one at the last save, ChangedSinceAutosave compares its count with
 * the one at the last autosave, and Report adds bits that only Saved clears. Every mutator ends in
 * notify, which sends modifiedChanged only when Modified has flipped.
 */
#include "docframe/state/ModifiedState.h"


namespace mirevo {

bool ModifiedState::Modified() const { return m_reported != 0 || position() != m_savedPosition; }

bool ModifiedState::ChangedSinceAutosave() const { return m_reportedSinceAutosave || count() != m_autosavedCount; }

void ModifiedState::Report(Change what)
{
    m_reported |= bit(what);
    m_reportedSinceAutosave = true;
    notify();
}

void ModifiedState::SetEditHistory(const EditHistory *history)
{
    m_history = history;
    EditHistoryRestarted();
}

void ModifiedState::EditHistoryRestarted()
{
    m_savedPosition = position();
    m_autosavedCount = count();
    notify();
}

void ModifiedState::Saved()
{
    m_savedPosition = position();
    m_autosavedCount = count();
    m_reported = 0;
    m_reportedSinceAutosave = false;
    notify();
}

void ModifiedState::Autosaved()
{
    m_autosavedCount = count();
    m_reportedSinceAutosave = false;
    notify();
}

void ModifiedState::Loaded(bool recovered)
{
    // Saved runs first, so the Recovered bit reported next survives and marks the freshly loaded
    // document as modified.
    Saved();
    if (recovered)
        Report(Change::Recovered);
}

void ModifiedState::notify()
{
    const bool now = Modified();
    if (now == m_wasModified)
        return;
    m_wasModified = now;
    emit modifiedChanged(now);
}

} // namespace mirevo

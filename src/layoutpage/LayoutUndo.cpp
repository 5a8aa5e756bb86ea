/*
 * Undo and redo are built from serialized change records drained from the change log. The sink's
 * notification calls RecordLayoutChange, which files each batch as pending, or, while a step is
 * being played, onto the opposite stack under the played caption. UndoLayoutStep and
 * RedoLayoutStep pop a step and replay it in reverse inside one replay unit; the changes that
 * replay logs become the counterpart step. ResetLayoutUndo clears everything and starts a fresh
 * log.
 */
#include "layoutpage/LayoutUndo.h"

#include "engine/dom/Document.h"
#include "engine/editing/ChangeLog.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"

#include <iterator>

namespace mirevo {

LayoutUndo::LayoutUndo(engine::HtmlView *view, QObject *parent) : QObject(parent), m_view(view)
{
    lay_undosink = new TChangeSink(this);
    lay_undosink->setObjectName(QStringLiteral("lay_undosink"));
    lay_undosink->OnNotify = [this] {
        RecordLayoutChange();
        return 0;
    };
}

LayoutUndo::~LayoutUndo() = default;

void LayoutUndo::Stop() { m_log.reset(); }

void LayoutUndo::StartLayoutChangeLog()
{
    // The old log goes first; with no view or document, m_log stays null and later reports are
    // ignored.
    m_log.reset();
    if (engine::Document *doc = m_view ? m_view->document() : nullptr)
        m_log = doc->markupServices().createChangeLog(lay_undosink);
}

void LayoutUndo::RecordLayoutChange()
{
    engine::ChangeLog *log = lay_undosink->log();
    // Reports from any log but the current one are ignored, such as a log dropped by Stop or
    // replaced by StartLayoutChangeLog.
    if (!log || log != m_log.get())
        return;
    Batch batch;
    // Drains until an empty record; a notification with nothing waiting changes nothing.
    for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
        batch.push_back(std::move(r));
    if (batch.empty())
        return;
    const bool couldUndo = CanUndoLayout(), couldRedo = CanRedoLayout();
    switch (m_playing) {
    case Playing::Undo:
        // Each batch reported while undoing opens a redo step carrying the undone step's caption.
        m_redo.push_back({m_playingCaption, {}});
        m_redo.back().batches.push_back(std::move(batch));
        break;
    case Playing::Redo:
        m_undo.push_back({m_playingCaption, {}});
        m_undo.back().batches.push_back(std::move(batch));
        break;
    case Playing::No:
        m_pending.push_back(std::move(batch));
        // A fresh user change makes the redo stack unreachable, so it is dropped.
        m_redo.clear();
        break;
    }
    tell(couldUndo, couldRedo);
}

void LayoutUndo::RecordLayoutUndoStep(const QString &caption)
{
    // Prevents empty steps when steps are closed with no changes between them.
    if (m_pending.empty())
        return;
    const bool couldUndo = CanUndoLayout(), couldRedo = CanRedoLayout();
    m_undo.push_back({caption, std::move(m_pending)});
    // Clears explicitly because a moved-from vector is only valid, not guaranteed empty.
    m_pending.clear();
    tell(couldUndo, couldRedo);
}

void LayoutUndo::play(Step step, Playing as)
{
    engine::Document *doc = m_view ? m_view->document() : nullptr;
    if (!doc || !m_log)
        return;
    engine::MarkupServices &ms = doc->markupServices();
    m_playing = as;
    m_playingCaption = step.caption;
    // Last change first; a record the document no longer matches is
    // dropped and the rest still played.
    ms.beginUndoUnit(engine::ChangeOrigin::Replay);
    // Batches [r1,r2],[r3] replay as r3, r2, r1.
    for (auto b = step.batches.rbegin(); b != step.batches.rend(); ++b)
        for (auto r = b->rbegin(); r != b->rend(); ++r)
            ms.execChange(*r, false);
    ms.endUndoUnit();
    // Reset only after the unit ends, so that batches reported during the replay are routed by
    // m_playing.
    m_playing = Playing::No;
    m_playingCaption.clear();
    engine::MarkupPointer anchor(doc), focus(doc);
    // Puts back the selection the replay recorded, when the services hand one over.
    if (ms.takeRestoredSelection(anchor, focus))
        if (engine::Selection *sel = m_view->selection())
            sel->setPositions({anchor.container(), anchor.offset()}, {focus.container(), focus.offset()});
}

QString LayoutUndo::UndoLayoutStep()
{
    if (!CanUndoLayout())
        return QString();
    // Changes no step closed are a step of their own.
    RecordLayoutUndoStep(tr("Layout Change"));
    const bool couldUndo = CanUndoLayout(), couldRedo = CanRedoLayout();
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // Copied before the step is moved into play.
    const QString caption = step.caption;
    play(std::move(step), Playing::Undo);
    tell(couldUndo, couldRedo);
    return caption;
}

bool LayoutUndo::RedoLayoutStep()
{
    if (m_redo.empty())
        return false;
    const bool couldUndo = CanUndoLayout(), couldRedo = CanRedoLayout();
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    play(std::move(step), Playing::Redo);
    tell(couldUndo, couldRedo);
    return true;
}

void LayoutUndo::ResetLayoutUndo()
{
    const bool couldUndo = CanUndoLayout(), couldRedo = CanRedoLayout();
    m_pending.clear();
    m_undo.clear();
    m_redo.clear();
    m_playing = Playing::No;
    // A new log makes reports from the old one fail the match in RecordLayoutChange.
    StartLayoutChangeLog();
    tell(couldUndo, couldRedo);
}

void LayoutUndo::tell(bool couldUndo, bool couldRedo)
{
    // Emits only on a flip: undo steps going from 3 to 2 stay silent, from 1 to 0 they signal.
    if (couldUndo != CanUndoLayout() || couldRedo != CanRedoLayout())
        emit undoStateChanged();
}

} // namespace mirevo

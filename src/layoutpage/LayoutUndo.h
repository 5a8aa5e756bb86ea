#pragma once
// Undo and redo of the layout document, apart from the compose history.
//
// The layout's change log reports every batch of changes to lay_undosink.
// Batches gather until a step closes them (a format command, a drag, a
// border drag, one editing action of the layout editor); undo plays the
// last step backwards as one batch, which becomes the redo step, and redo
// plays that back the same way into a new undo step. Program writes are
// made with recording suspended and never reach the log. A new change
// drops what could be redone. Nothing of it is saved: ResetLayoutUndo ends
// the history (entering the Layout page, bringing the layout in step,
// opening or closing a margin editor).
#include "panels/changesink/TChangeSink.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace mirevo {

namespace engine {
class ChangeLog;
class Document;
class HtmlView;
} // namespace engine

class LayoutUndo : public QObject {
    Q_OBJECT
public:
    explicit LayoutUndo(engine::HtmlView *view, QObject *parent = nullptr);
    ~LayoutUndo() override;

    TChangeSink *lay_undosink = nullptr;

    // A new change log of the view's document, reporting to lay_undosink.
    void StartLayoutChangeLog();
    // Reads the batch the log reported (lay_undosinkNotify).
    void RecordLayoutChange();
    // Closes the batches recorded since the last step as one step; nothing
    // when none was recorded.
    void RecordLayoutUndoStep(const QString &caption);
    // Plays the last step back; its caption, or empty when there was none.
    QString UndoLayoutStep();
    // Plays the last undone step forward again; false when there was none.
    bool RedoLayoutStep();
    void ResetLayoutUndo();
    bool CanUndoLayout() const { return !m_undo.empty() || !m_pending.empty(); }
    bool CanRedoLayout() const { return !m_redo.empty(); }
    // Batches recorded since the last closed step.
    int LayoutChangeCount() const { return int(m_pending.size()); }
    // Drops the change log (before the view's document goes).
    void Stop();

signals:
    // Undo or redo became possible or impossible.
    void undoStateChanged();

private:
    using Batch = std::vector<QByteArray>;
    struct Step {
        QString caption;
        std::vector<Batch> batches;
    };
    enum class Playing { No, Undo, Redo };
    void play(Step step, Playing as);
    void tell(bool couldUndo, bool couldRedo);

    QPointer<engine::HtmlView> m_view;
    std::unique_ptr<engine::ChangeLog> m_log;
    std::vector<Batch> m_pending;
    std::vector<Step> m_undo, m_redo;
    Playing m_playing = Playing::No;
    QString m_playingCaption;
};

} // namespace mirevo

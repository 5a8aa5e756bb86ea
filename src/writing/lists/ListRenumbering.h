#pragma once
#include "engine/dom/MutationObserver.h"
#include "engine/dom/NodeHandle.h"
#include "engine/editing/ChangeLog.h"

#include <QList>

#include <memory>

namespace mirevo {

namespace engine {
class Document;
}

// Keeps every marker of the compose document right after edits that are
// not list operations: Enter splitting an item, Backspace or Delete joining
// two, cut, paste, a part writing the document. It notes the lists whose
// items came or went (or whose numbering attributes changed) while a batch
// of changes is made, and renumbers them as soon as the batch is closed, in
// a batch of their own that joins the same undo step. Batches played back
// by undo and redo are left as they are.
class ListRenumbering : private engine::MutationObserver, private engine::ChangeSink {
public:
    ListRenumbering() = default;
    ~ListRenumbering() override;
    ListRenumbering(const ListRenumbering &) = delete;
    ListRenumbering &operator=(const ListRenumbering &) = delete;

    // Follows `document` from now on (null: none).
    void attach(engine::Document *document);

    // While one is alive, changes are not noted (the list operations
    // renumber what they change themselves).
    class Pause {
    public:
        explicit Pause(ListRenumbering &r) : m_r(r) { ++m_r.m_paused; }
        ~Pause()
        {
            --m_r.m_paused;
            m_r.m_dirty.clear();
        }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        ListRenumbering &m_r;
    };

    // Lists renumbered since the last call (tests).
    int takeRenumberedCount();

private:
    void documentMutated(const engine::MutationRecord &record) override;
    void documentReloaded() override;
    void changesRecorded(engine::ChangeLog *log) override;
    void note(engine::Element *cover);
    void noteSubtree(engine::Node *node);
    void detach();

    engine::Document *m_document = nullptr;
    // Reads null once m_document is gone: then it must not be touched.
    engine::ElementHandle m_documentElement;
    std::unique_ptr<engine::ChangeLog> m_log;
    QList<engine::ElementHandle> m_dirty;
    int m_paused = 0;
    bool m_renumbering = false;
    int m_renumbered = 0;
};

} // namespace mirevo

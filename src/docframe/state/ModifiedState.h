#pragma once
#include <QObject>

namespace mirevo {

// The one modified state of the document in a frame.
//
// Derived in one place: the compose history's position against its
// position at the last save, plus the changes reported since then that are
// no undo steps (password set or cleared, a property edited, page set-up,
// the binder, the layout). Any part reports such a change with Report();
// no part sets or clears the flag. Only the lifecycle moves the baseline
// (load, save, autosave, a recovered file thrown away) and only the compose
// editor plugs its history in.
//
//   frame.Changes().Report(ModifiedState::Change::Properties);
//   if (frame.Modified()) ...
//   connect(&frame.Changes(), &ModifiedState::modifiedChanged, ...);
class ModifiedState : public QObject {
    Q_OBJECT
public:
    enum class Change {
        Content,    // the compose document changed (only while no history is plugged in)
        Password,   // set or cleared
        Properties, // title, author, ... on the File page
        PageSetup,  // the page template
        Binder,     // a file added to or removed from the binder
        Layout,     // the layout document edited
        Recovered,  // opened from a recovered file: its work is in no document file
        Bookmarks,  // a bookmark added or the bookmarks cleared (no undo step)
        PlanData,   // the Plan view's mind map changed
    };

    // Where the compose history stands: Position() names the document's
    // state (equal after undo back to it), Count() grows with every change.
    class EditHistory {
    public:
        virtual ~EditHistory() = default;
        virtual quint64 EditPosition() const = 0;
        virtual quint64 EditCount() const = 0;
    };

    using QObject::QObject;

    // Unsaved changes: the close question asks, a copy warns.
    bool Modified() const;
    // Unsaved changes besides one kind of report (e.g. edits made after a
    // recovered file was opened, apart from its being recovered).
    bool ModifiedApartFrom(Change what) const
    {
        return (m_reported & ~bit(what)) != 0 || position() != m_savedPosition;
    }
    // Changes the recovery file does not hold yet (the autosave clock).
    bool ChangedSinceAutosave() const;
    // A layout change is among them.
    bool LayoutModified() const { return m_reported & bit(Change::Layout); }
    // A compose history is plugged in (its changes count, not Content reports).
    bool HasEditHistory() const { return m_history != nullptr; }

    // Any part: a change that is no step of the compose history.
    void Report(Change what);

signals:
    // Modified() turned on or off.
    void modifiedChanged(bool modified);

private:
    friend class DocumentLifecycle;
    friend class ComposeEditor;
    friend struct FrameStateTestAccess;

    // The compose editor.
    void SetEditHistory(const EditHistory *history);
    // The history moved (a change, undo, redo).
    void EditsChanged() { notify(); }
    // The history starts anew on the document as it is now.
    void EditHistoryRestarted();
    // The lifecycle: the editors' content is now in the document file, in
    // the recovery file, freshly loaded, or thrown away.
    void Saved();
    void Autosaved();
    void Loaded(bool recovered);
    void Discarded() { Saved(); }

    static unsigned bit(Change c) { return 1u << unsigned(c); }
    quint64 position() const { return m_history ? m_history->EditPosition() : 0; }
    quint64 count() const { return m_history ? m_history->EditCount() : 0; }
    void notify();

    const EditHistory *m_history = nullptr;
    quint64 m_savedPosition = 0;
    quint64 m_autosavedCount = 0;
    unsigned m_reported = 0; // Change bits since the last save
    bool m_reportedSinceAutosave = false;
    bool m_wasModified = false;
};

} // namespace mirevo

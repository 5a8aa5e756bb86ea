#pragma once
#include "docframe/FramePart.h"
#include "docframe/compose/AccentTable.h"
#include "docframe/compose/ComposeUndoHistory.h"
#include "docframe/state/ModifiedState.h"
#include "engine/editing/ChangeLog.h"
#include "engine/editing/CommandTable.h"
#include "engine/editing/EditorEvent.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

namespace mirevo {

namespace engine {
struct DomPosition;
class Document;
class Element;
class HtmlView;
class MarkupPointer;
class MarkupServices;
class TextRange;
} // namespace engine

// The compose editor core of a document frame: the edit designer of
// com_le (key map, accelerators, the hooks that feed the language tools),
// the frame's own undo and redo kept from the compose document's change
// log, the once-a-second change tracker, the Compose toolbar's command
// states, the context menu, and the two insertion paths pastit and
// InsertPlainText. Installed with frame.AddPart<ComposeEditor>().
class ComposeEditor : public QObject,
                      public FramePart,
                      public engine::EditorHooks,
                      public engine::ChangeSink,
                      private ModifiedState::EditHistory {
    Q_OBJECT
public:
    // Context menu tags.
    enum MenuTag {
        TagCut = 100, TagCopy, TagPaste, TagAddToClips, TagDelete, TagSelectAll,
        TagAddToTypeAssist, TagAddToDictionary, TagIgnore, TagSuggestion = 500,
    };
    // Command ids of ExecEditCommand.
    enum EditCommand { CmdDelete = engine::CommandId::Delete, CmdSelectAll = engine::CommandId::SelectAll };

    explicit ComposeEditor(TQWDocFrm &frame);
    ~ComposeEditor() override;

    // What other parts of the frame plug in; each is empty until its part
    // sets it, and the key map then does nothing more for that key.
    struct PartHooks {
        std::function<void()> InsertClipByShortcut;   // Ctrl+Enter, F5
        std::function<void()> AddSelectionToClips;    // F4, menu 103
        std::function<void()> ShowHelpContents;       // F1
        std::function<void()> LeaveFullScreen;        // Esc in full screen
        std::function<void(bool shift)> ChangeListLevel;                  // Tab
        std::function<bool(engine::Element *listItem)> HandleListEnter;   // Enter in a list
        std::function<void()> InputLanguageChanged;
        // Fills and shows the context menu (spelling suggestions first);
        // without it cntxmnu is shown as it is.
        std::function<void(const QPoint &screenPos)> BuildSpellMenu;
        std::function<void()> CopyAsHtml;   // without it the editor's copy
        std::function<void()> PasteSpecial; // without it the editor's paste
        // Type assist: whether it is on, choosing suggestion n with a digit
        // (true when the digit picked one and is no text), and the key press
        // after the engine handled it.
        std::function<bool()> TypeAssistOn;
        std::function<bool(int digit)> ChooseSuggestion;
        std::function<void(int key)> TypeAssistKeyPress;
        // Menu 106: false when the phrase could not be added.
        std::function<bool(const QString &phrase)> AddToTypeAssist;
        // Live spelling: whether it is on, the worker's start, menu 107/108/500.
        std::function<bool()> LiveSpellOn;
        std::function<void()> StartSpeller;
        std::function<void(const QString &word)> AddToDictionary;
        std::function<void(const QString &word)> IgnoreSpelling;
        std::function<void(int misspelling, const QString &word)> ReplaceMisspelling;
        // The Undo History pane, when open.
        std::function<void()> UndoHistoryReload;
    } hooks;

    // ---- edit designer (EditorHooks) ----
    bool preHandle(engine::EditorEvent &event) override { return com_le_emPreHandle(event) != 0; }
    void postNotify(const engine::EditorEvent &event) override { com_le_emPostEditorNotify(event); }
    bool translateAccelerator(engine::EditorEvent &event) override { return com_le_emTranslateAccelerator(event) != 0; }
    int com_le_emPreHandle(engine::EditorEvent &event);
    void com_le_emPostEditorNotify(const engine::EditorEvent &event);
    int com_le_emTranslateAccelerator(engine::EditorEvent &event);

    // ---- change log and undo ----
    void changesRecorded(engine::ChangeLog *log) override { com_undosinkNotify(log); }
    void com_undosinkNotify(engine::ChangeLog *log);
    // (Re)starts recording on com_le's current document; the history
    // starts empty.
    void StartChangeTracking();
    void Com_UndoTrackTimer();
    QTimer *Com_UndoTrack() const { return m_undoTrack; }
    // Closes the pending step (the Undo History pane follows).
    void CloseUndoStep();
    // Closes the pending step under a caption of its own (a pane's command:
    // "Insert Table", "Update Table").
    void CloseUndoStep(const QString &caption) { closeCommandStep(caption); }
    void UndoCompose();
    void RedoCompose();
    bool CanUndoCompose() const { return m_history.CanUndoCompose(); }
    bool CanRedoCompose() const { return m_history.CanRedoCompose(); }
    // Entries of the Undo History pane, oldest first.
    QStringList UndoHistory() const { return m_history.captions(); }
    const ComposeUndoHistory &history() const { return m_history; }
    // The lifecycle finished loading: the history starts here.
    void DocumentLoaded();

    // ---- toolbar and menu ----
    void ctcutClick();
    void ctcopyClick();
    void ctpasteClick();
    void ctundoClick();
    void ctredoClick();
    void ProcessCntxMnu(QObject *sender);
    QMenu *cntxmnu() const { return m_menu; }
    void UpdateCommandStates();
    // Text outside the compose root belongs to no part of the document:
    // a caret or selection end outside it is brought to its nearest edge.
    // The margin-note boxes, while shown, are writing areas of their own: a
    // selection that starts in one stays in it.
    void KeepSelectionInRoot();
    // The margin-note box (DIV.qwdmargineditbox inside the margin-notes
    // block) holding p, or null.
    static engine::Element *marginNoteBoxOf(const engine::DomPosition &p);
    // Heading kind at the caret for the Headings panes, by the nearest
    // such block around it: H1..H4 1..4, CITE 5, P "bibliograph" 6, the
    // contents cover (DIV with "toc") 0, else 7.
    int CaretHeadingKind() const;

    // ---- insertion and editing ----
    void pastit(const QString &html);
    void InsertPlainText(const QString &text);
    bool ExecEditCommand(int command);
    bool ExecEditCommand(int command, bool value);
    void FocusComposer();
    bool CaretIsRtl();
    void InsertFirstParagraph();
    QString GetComposerSheetRule(short code) const;
    void SetComposerSheetRule(short code, const QString &value);
    QString LastTwoWordsBeforeCaret() const;
    QString LastWordBeforeCaret() const;
    void MoveSelectedText(bool backward);
    void CycleAccent(bool forward);
    void RefreshPrinterName();
    QString DefaultPrinterName() const { return m_defaultPrinterName; }
    // The text a frame keeps for composer code 2004.
    QString KeptComposerText;

    void BeforeDestruction() override;

    // One undo unit of the compose document: everything done while it
    // lives is one batch of the change log, and undo and redo put the
    // selection back as it was before and after it.
    //
    //   ComposeEditor::EditUnit unit(editor);
    //   unit.ms.insertElement(...);
    class EditUnit {
    public:
        explicit EditUnit(const ComposeEditor &editor);
        ~EditUnit();
        EditUnit(const EditUnit &) = delete;
        EditUnit &operator=(const EditUnit &) = delete;

        engine::Document *document() const { return m_doc; }

    private:
        bool selectionPointers(engine::MarkupPointer &anchor, engine::MarkupPointer &focus) const;
        engine::HtmlView *m_view;
        engine::Document *m_doc;

    public:
        engine::MarkupServices &ms;
    };

    // The undo bracket of a command: earlier typing becomes a step of its
    // own, and what is done while the bracket lives becomes one step with
    // the caption, after which the command states are refreshed.
    //
    //   { ComposeEditor::UndoBracket step(editor, QStringLiteral("Insert Table")); editor.pastit(html); }
    class UndoBracket {
    public:
        UndoBracket(ComposeEditor &editor, QString caption);
        ~UndoBracket();
        UndoBracket(const UndoBracket &) = delete;
        UndoBracket &operator=(const UndoBracket &) = delete;
        // The caption the step closes with (a command that learns late what it did).
        void setCaption(const QString &caption) { m_caption = caption; }

    private:
        ComposeEditor &m_editor;
        QString m_caption;
    };

signals:
    // After every run of the change tracker (transliteration, word count
    // and automatic save hang on it, in connection order).
    void undoTrackTicked(int idleTenths);
    // After UpdateCommandStates (the Headings panes follow the caret).
    void commandStatesUpdated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    engine::HtmlView *view() const;
    void restoreSelection();
    engine::TextRange selectionRange() const;
    bool selectionIsControl() const;
    bool rootIsEmpty() const;
    bool isSwallowingDiv(engine::Element *e) const;
    // Enter at the end of a heading: a normal paragraph follows it.
    bool enterAfterHeading();
    // ModifiedState::EditHistory: where the history stands.
    quint64 EditPosition() const override;
    quint64 EditCount() const override;
    void refreshModified();
    void updateUndoButtons();
    void readBatch(engine::ChangeLog *log, bool drain);
    void closeCommandStep(const QString &caption);
    void report(const QString &text);
    void buildMenu();

    ComposeUndoHistory m_history;
    // Undo and Redo of com_le: this history, over the engine's.
    engine::CommandTable::Registrations m_commands;
    std::unique_ptr<engine::ChangeLog> m_log;
    QTimer *m_undoTrack = nullptr;
    QMenu *m_menu = nullptr;
    AccentTable m_accents;
    bool m_accentsLoaded = false;
    bool m_suggestionTookKey = false;
    bool m_lastKeyPressSwallowed = false;
    bool m_statesQueued = false;
    bool m_playingBack = false; // undo or redo is playing records back
    QString m_defaultPrinterName;
};

} // namespace mirevo

#pragma once
#include "engine/editing/Caret.h"
#include "engine/editing/ChangeLog.h"
#include "engine/editing/CommandTable.h"
#include "engine/editing/EditorEvent.h"
#include "engine/editing/Selection.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPainter;
class QContextMenuEvent;

namespace mirevo::engine {

class Document;
class HtmlView;
class MarkupPointer;
class MarkupServices;
class TextFlow;

// The editing side of an HtmlView: selection and caret, keyboard, mouse
// and input-method editing, the edit designer's hooks, display services
// and the editing commands. Every change it makes to the document is one
// user edit (one undo unit of the document's change log per action).
class Editor : public QObject, private ChangeSink
{
    Q_OBJECT
public:
    explicit Editor(HtmlView *view);
    ~Editor() override;

    HtmlView *view() const { return m_view; }
    Document *document() const;

    // Edit mode for the whole document (contenteditable regions edit in
    // either mode; contenteditable="false" regions never do).
    void setDesignMode(bool on);
    bool designMode() const { return m_designMode; }
    bool isEditable(const DomPosition &p) const;
    // Some element of the document is contenteditable.
    bool hasEditableRegions() const;

    void setHooks(EditorHooks *hooks) { m_hooks = hooks; }
    EditorHooks *hooks() const { return m_hooks; }

    Selection *selection() const { return m_selection; }
    Caret *caret() { return &m_caret; }

    // Left/Right follow the text order (false, the default; the arrow's
    // sense flips in a right-to-left paragraph) or the screen (true).
    void setVisualMovement(bool visual) { m_visualMovement = visual; }
    bool visualMovement() const { return m_visualMovement; }

    // The text model of the body, kept until the document next changes.
    const TextFlow &flow() const;
    // Whether flow() is built and up to date (no rebuild on the next call).
    bool flowIsCurrent() const;

    // Display services (viewport coordinates).
    DisplayPointer displayPointerFromPoint(const QPoint &viewportPoint) const;
    DisplayPointer displayPointerFromPosition(const DomPosition &p) const { return {p, false}; }
    DisplayPointer displayPointerFromPointer(const MarkupPointer &pointer) const;
    LineInfo lineInfo(const DisplayPointer &dp) const;
    bool isAtLineStart(const DisplayPointer &dp) const;
    QRectF caretRectAt(const DomPosition &p) const;
    QRectF caretRectAt(const DisplayPointer &dp) const;
    void scrollCaretIntoView();

    // The view's commands by name (see CommandTable): the engine's own are
    // registered here; the host adds its own to the same table.
    CommandTable *commands() const { return m_commands; }
    bool execCommand(const QString &command, const QVariant &value = {});
    // By the numeric id of a command (CommandId); false for an unknown id.
    bool execCommand(int id, const QVariant &value = {});
    bool queryCommandEnabled(const QString &command) const;
    bool queryCommandState(const QString &command) const;
    QVariant queryCommandValue(const QString &command) const;
    bool atomicSelection() const { return m_atomicSelection; }
    bool autoUrlDetection() const { return m_autoUrlDetect; }

    // User edits at the selection, each one undo unit.
    bool deleteSelection();
    bool insertText(const QString &text);
    bool insertParagraphBreak();
    bool insertLineBreak();
    bool pasteHtml(const QString &html);
    bool pasteText(const QString &text);
    // Dragged HTML or text dropped at a viewport point: a paste there (the
    // same paste as the clipboard's), one user edit. canDrop: the point
    // takes what the drag carries.
    bool canDrop(const QMimeData *mime, const QPoint &viewportPoint) const;
    bool drop(const QMimeData *mime, const QPoint &viewportPoint);
    bool deleteBackward(bool word);
    bool deleteForward(bool word);
    // Undo and redo replay the document's change records of whole user
    // actions (backwards for undo; the records the undo made, for redo).
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // A host that keeps the undo history of this view itself (from its own
    // change log) turns this on: the editor then keeps no history of its
    // own, and its Undo and Redo do nothing (the host registers its own).
    void setHostOwnsUndo(bool on);
    bool hostOwnsUndo() const { return m_hostOwnsUndo; }

    // Caret movement (extend: Shift held).
    enum class Move { Left, Right, WordLeft, WordRight, LineStart, LineEnd, DocStart, DocEnd, Up, Down, PageUp, PageDown };
    void moveCaret(Move how, bool extend);

    // Input method state.
    QString preeditText() const { return m_preedit; }

    // The view's event handlers call these; true when the event was used.
    bool handleKeyPress(QKeyEvent *event);
    bool handleKeyRelease(QKeyEvent *event);
    bool handleMousePress(QMouseEvent *event);
    bool handleMouseMove(QMouseEvent *event);
    bool handleMouseRelease(QMouseEvent *event, bool clicked, Element *clickTarget);
    bool handleMouseDoubleClick(QMouseEvent *event);
    bool handleContextMenu(QContextMenuEvent *event);
    void handleInputMethod(QInputMethodEvent *event);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const;
    // The keyboard layout changed (the view's locale-change event).
    void inputLanguageChanged();
    // Draws selection, caret and preedit over the content (viewport coordinates).
    void paintOverlay(QPainter *painter);
    // The view loaded a new document.
    void documentReplaced();
    // The document changed (any source); textChanged false when the change
    // cannot alter the text as shown (a style write that leaves display and
    // white space alone), which keeps the text index.
    void documentChanged(bool textChanged = true)
    {
        ++m_version;
        if (textChanged)
            ++m_textVersion;
    }

signals:
    void selectionChanged();

private:
    friend class Caret;
    struct EditScope;
    using Batch = std::vector<QByteArray>;
    void changesRecorded(ChangeLog *log) override;
    bool replay(std::vector<Batch> &from, bool toRedo);
    bool fire(EditorEvent &event, bool accelerator = false);
    void notify(const EditorEvent &event);
    EditorEvent keyEvent(EditorEvent::Type type, const QKeyEvent *e, int code) const;
    EditorEvent mouseEvent(EditorEvent::Type type, const QMouseEvent *e) const;
    EditorEvent mouseEvent(EditorEvent::Type type, const QPoint &pos, const QPoint &globalPos, Qt::MouseButton button,
                           Qt::KeyboardModifiers mods) const;
    Element *elementAtCaret() const;
    Element *scopeOf(const DomPosition &p) const;
    MarkupServices &services() const;
    void setSelection(const DomPosition &anchor, const DomPosition &focus);
    void setCaretPosition(const DomPosition &p) { setSelection(p, p); }
    DomPosition moved(const DomPosition &from, Move how, bool extend);
    DomPosition verticalTarget(const DomPosition &from, int direction, qreal distance);
    DomPosition visualStep(const DomPosition &from, bool right);
    DomPosition lineEdge(const DomPosition &from, bool end);
    bool paragraphIsRtl(const DomPosition &p) const;
    bool replaceSelectionWithText(const QString &text);
    void copyToClipboard();
    bool pasteFromClipboard();
    bool pasteMime(const QMimeData *mime);
    void restartBlink();
    void registerCommands();
    bool hasSelection() const;
    QRectF logicalCaretRect(const DomPosition &p) const;
    Element *controlTarget(Element *hit) const;

    HtmlView *m_view;
    Selection *m_selection;
    Caret m_caret{this};
    EditorHooks *m_hooks = nullptr;
    bool m_designMode = false;
    bool m_visualMovement = false;
    bool m_atomicSelection = false;
    bool m_autoUrlDetect = false;
    bool m_caretShown = true;
    bool m_caretBlinkOn = true;
    QTimer m_blink;
    qreal m_goalX = -1;
    // the shown x of a caret a visual step left between two runs
    // Where a visual caret move put the caret, and its x: the node as a
    // handle, as it may be removed and freed meanwhile.
    struct VisualCaret {
        NodeHandle<Node> node;
        int offset = 0;
        qreal x = 0;
        bool matches(const DomPosition &p) const { return !p.isNull() && node.get() == p.node && offset == p.offset; }
    } m_visualCaret;
    bool m_dragging = false;
    qint64 m_lastDoubleClick = 0;
    QString m_preedit;
    int m_preeditCursor = 0;
    quint64 m_version = 0;
    quint64 m_textVersion = 0;
    int m_editDepth = 0;
    CommandTable *m_commands;
    bool m_hostOwnsUndo = false;
    std::unique_ptr<ChangeLog> m_log;
    std::vector<Batch> m_undo, m_redo;
    enum class Replaying { No, Undo, Redo } m_replaying = Replaying::No;
    mutable quint64 m_flowVersion = ~0ull;
    mutable quint64 m_regionsVersion = ~0ull;
    mutable bool m_hasRegions = false;
    mutable std::unique_ptr<TextFlow> m_flow;
};

} // namespace mirevo::engine

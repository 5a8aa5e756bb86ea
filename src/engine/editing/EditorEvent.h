#pragma once
#include <QPoint>
#include <QString>
#include <Qt>

class QKeyEvent;

namespace mirevo::engine {

class Element;

// One key or mouse event of an editing view, as edit designers see it.
// Key codes follow the Windows conventions the callers were written for:
// key down/up carry virtual key codes (VK_RETURN 13, 'A' 65, F1 112...),
// key press carries the character code (13 for Enter, 27 for Esc,
// 1..26 for Ctrl+A..Ctrl+Z, 10 for Ctrl+Enter, else the UTF-16 unit typed).
struct EditorEvent
{
    enum Type {
        KeyDown,
        KeyPress,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        Click,
        DoubleClick,
        ContextMenu,
        InputLanguageChange,
    };

    Type type = KeyDown;
    int keyCode = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    Qt::MouseButton button = Qt::NoButton;
    Element *srcElement = nullptr;  // the element under the mouse, or holding the caret
    QPoint clientPos;               // viewport coordinates (CSS pixels)
    QPoint screenPos;
    QString text;                   // KeyPress: the character(s) to insert, if any

    // "keydown", "keypress", "mousedown"... as the engine's event names go.
    QString typeName() const;
};

// Edit designer: sees every editor event before the view acts on it and
// after. Answers: true lets the view go on, false swallows the event.
class EditorHooks
{
public:
    virtual ~EditorHooks() = default;
    // Before the view handles a key down/press/up, mouse or context-menu
    // event, or an input-language change.
    virtual bool preHandle(EditorEvent &event)
    {
        Q_UNUSED(event);
        return true;
    }
    // After the view handled the event (and after the change log delivered
    // the notification of what it changed).
    virtual void postNotify(const EditorEvent &event) { Q_UNUSED(event); }
    // Key down/up, before editing commands run (Ctrl+C, Delete...).
    virtual bool translateAccelerator(EditorEvent &event)
    {
        Q_UNUSED(event);
        return true;
    }
};

namespace keys {

// Windows virtual key code of a Qt key event (0 when it has none).
int virtualKeyCode(const QKeyEvent *event);
// Character code of the key press a Qt key event makes, or 0 when the key
// makes none (a key press is a key producing text, Enter, Esc or Ctrl+letter).
int keyPressCode(const QKeyEvent *event);

} // namespace keys

} // namespace mirevo::engine

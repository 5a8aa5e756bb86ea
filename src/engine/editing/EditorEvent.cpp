/*
 * Turns Qt key events into the Windows-style codes that EditorEvent carries, and names each event
 * type. virtualKeyCode tries ranges first (letters, digits, function keys), then a fixed table,
 * then the native key of another layout. keyPressCode builds on it for Ctrl+letter and otherwise
 * reads the typed text.
 */
#include "engine/editing/EditorEvent.h"

#include <QHash>
#include <QKeyEvent>

namespace mirevo::engine {

QString EditorEvent::typeName() const
{
    // Every enumerator has a case; the empty string after the switch is reached only for a value
    // outside the enum.
    switch (type) {
    case KeyDown: return QStringLiteral("keydown");
    case KeyPress: return QStringLiteral("keypress");
    case KeyUp: return QStringLiteral("keyup");
    case MouseDown: return QStringLiteral("mousedown");
    case MouseUp: return QStringLiteral("mouseup");
    case MouseMove: return QStringLiteral("mousemove");
    case Click: return QStringLiteral("click");
    case DoubleClick: return QStringLiteral("dblclick");
    case ContextMenu: return QStringLiteral("contextmenu");
    case InputLanguageChange: return QStringLiteral("inputlangchange");
    }
    return {};
}

namespace keys {

int virtualKeyCode(const QKeyEvent *event)
{
    const int k = event->key();
    // Qt's codes for A..Z and 0..9 equal the ASCII upper-case letters and digits, which are also
    // their virtual key codes, so these come back unchanged.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    // A keypad digit gets its own range from 96: keypad 5 gives 96 + 5 = 101.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    // F1..F24 are consecutive in both schemes: F3 gives 112 + 2 = 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    // Built once, on first use. A shifted and an unshifted symbol of one physical key share a code
    // (';' and ':' both give 186), as the code names the key, not the character.
    static const QHash<int, int> table = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16}, {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
        {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39},
        {Qt::Key_Down, 40}, {Qt::Key_Print, 44}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
        {Qt::Key_Meta, 91}, {Qt::Key_Menu, 93}, {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
        {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186}, {Qt::Key_Equal, 187}, {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188}, {Qt::Key_Less, 188}, {Qt::Key_Minus, 189}, {Qt::Key_Underscore, 189},
        {Qt::Key_Period, 190}, {Qt::Key_Greater, 190}, {Qt::Key_Slash, 191}, {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
        // shifted digits of a US layout
        {Qt::Key_Exclam, 49}, {Qt::Key_At, 50}, {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52},
        {Qt::Key_Percent, 53}, {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},
        {Qt::Key_Asterisk, 56}, {Qt::Key_ParenLeft, 57}, {Qt::Key_ParenRight, 48},
    };
    if (auto it = table.find(k); it != table.end()) {
        // The keypad '*' is told apart by the keypad modifier; without it '*' is the shifted 8 and
        // keeps its table code.
        if ((event->modifiers() & Qt::KeypadModifier) && k == Qt::Key_Asterisk)
            return 106;
        return *it;
    }
    // another layout (Thaana): the Latin key under it, from the X keysym
    const quint32 sym = event->nativeVirtualKey();
    // A lower-case letter is raised: 'q' gives 81, the code of 'Q'.
    if (sym >= 'a' && sym <= 'z')
        return int(sym - 'a' + 'A');
    if (sym >= 'A' && sym <= 'Z')
        return int(sym);
    if (sym >= '0' && sym <= '9')
        return int(sym);
    // With no range, no table entry and no Latin native key, the key has no code.
    return 0;
}

int keyPressCode(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int k = event->key();
    // Enter is checked before the Ctrl branch, so Ctrl+Enter gives 10 rather than 0.
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return (mods & Qt::ControlModifier) ? 10 : 13;
    if (k == Qt::Key_Escape)
        return 27;
    // Ctrl without Alt yields a control code only for letters: Ctrl+C has virtual key 67, and 67 -
    // 65 + 1 = 3. Ctrl with a digit or symbol makes no key press. Ctrl+Alt falls through to the
    // typed text.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        const int vk = virtualKeyCode(event);
        if (vk >= 'A' && vk <= 'Z')
            return vk - 'A' + 1;
        return 0;
    }
    const QString t = event->text();
    if (t.isEmpty())
        return 0;
    const QChar c = t.at(0);
    // Control characters in the text (Backspace, Tab, Delete) make no key press. Only the first
    // UTF-16 unit is reported, so a surrogate pair yields its high half.
    if (c.unicode() < 32 || c.unicode() == 127)
        return 0;
    return c.unicode();
}

} // namespace keys

} // namespace mirevo::engine

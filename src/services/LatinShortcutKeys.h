#pragma once
#include <QObject>
#include <QString>

struct xkb_context;
struct xkb_keymap;

class QApplication;
class QKeyEvent;

namespace mirevo {

// What a key means when it is read as a Latin key: the Qt key, its keysym
// and the text the key makes with the modifiers held.
struct LatinKey {
    int key = 0; // 0: the key has no Latin meaning
    quint32 keysym = 0;
    QString text;
};

// The Latin meaning of the key with the X key code keycode, pressed with
// mods: the symbol of the first group of keymap that puts a Latin
// character on that key, whatever group is active; failing that, the
// symbol of the same physical key on a US keyboard (usKeymap). keymap may
// be null: then only the physical key counts.
LatinKey LatinMeaningOfKey(xkb_keymap *keymap, xkb_keymap *usKeymap, quint32 keycode, Qt::KeyboardModifiers mods);

// Makes Ctrl, Alt and Meta shortcuts work with a keyboard layout that has
// no Latin letters (Dhivehi alone, say). Qt finds the Latin meaning of a
// key only in another group of the same key map; when no group has one,
// Ctrl+Z arrives as Ctrl+ޒ and no shortcut or editing command matches it.
// This filter sees each such key event at its window, before any widget,
// and sends the focus widget the same event with the key's Latin meaning
// instead, through the ordinary route that tries the shortcuts first.
class LatinShortcutKeys : public QObject {
    Q_OBJECT
public:
    explicit LatinShortcutKeys(QObject *parent = nullptr);
    ~LatinShortcutKeys() override;

    // The Latin meaning of a key event that needs one (a modifier held, a
    // key outside Latin-1); key 0 for every other event.
    LatinKey latinMeaning(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    xkb_keymap *usKeymap();
    // The key map the display uses now; null where it can't be read.
    xkb_keymap *displayKeymap();

    xkb_context *m_context = nullptr;
    xkb_keymap *m_us = nullptr;
    bool m_usTried = false;
    bool m_xkbReady = false;
};

// Installs the filter on the application; call once, after it was made.
void InstallLatinShortcutKeys(QApplication &app);

} // namespace mirevo

#include "services/LatinShortcutKeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <xkbcommon/xkbcommon.h>
#if QT_CONFIG(xcb)
#include <xkbcommon/xkbcommon-x11.h>
#endif

#include <memory>

namespace mirevo {

namespace {

bool isLatin1(xkb_keysym_t sym)
{
    return sym > 0 && sym <= 0xff;
}

// Keys Qt reports for letters of other scripts (and keys it can't name).
bool needsLatinMeaning(int key)
{
    return key == 0 || key == Qt::Key_unknown || (key > 0xff && key < Qt::Key_Escape);
}

xkb_mod_mask_t modMask(xkb_keymap *keymap, Qt::KeyboardModifiers mods)
{
    xkb_mod_mask_t mask = 0;
    auto add = [&](Qt::KeyboardModifier mod, const char *name) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        if ((mods & mod) && index != XKB_MOD_INVALID && index < 32)
            mask |= xkb_mod_mask_t(1) << index;
    };
    add(Qt::ShiftModifier, XKB_MOD_NAME_SHIFT);
    add(Qt::ControlModifier, XKB_MOD_NAME_CTRL);
    add(Qt::AltModifier, XKB_MOD_NAME_ALT);
    add(Qt::MetaModifier, XKB_MOD_NAME_LOGO);
    return mask;
}

using StatePtr = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

// The key as the given group of keymap reads it with mods held; key 0 when
// that is no Latin character.
LatinKey readKey(xkb_keymap *keymap, xkb_layout_index_t group, xkb_keycode_t keycode, Qt::KeyboardModifiers mods)
{
    StatePtr state(xkb_state_new(keymap), &xkb_state_unref);
    if (!state)
        return {};
    xkb_state_update_mask(state.get(), modMask(keymap, mods), 0, 0, 0, 0, group);
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state.get(), keycode);
    if (!isLatin1(sym))
        return {};
    LatinKey latin;
    latin.keysym = sym;
    // Qt names letter keys by their capitals.
    const QChar upper = QChar(char16_t(sym)).toUpper();
    latin.key = upper.unicode() <= 0xff ? upper.unicode() : int(sym);
    char utf8[16] = {};
    xkb_state_key_get_utf8(state.get(), keycode, utf8, sizeof utf8);
    latin.text = QString::fromUtf8(utf8);
    return latin;
}

} // namespace

LatinKey LatinMeaningOfKey(xkb_keymap *keymap, xkb_keymap *usKeymap, quint32 keycode, Qt::KeyboardModifiers mods)
{
    if (keymap) {
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
        for (xkb_layout_index_t group = 0; group < groups; ++group)
            if (LatinKey latin = readKey(keymap, group, keycode, mods); latin.key)
                return latin;
    }
    if (!usKeymap)
        return {};
    // The same physical key: found by its name where the key map names it.
    xkb_keycode_t usCode = keycode;
    if (keymap) {
        const char *name = xkb_keymap_key_get_name(keymap, keycode);
        usCode = name ? xkb_keymap_key_by_name(usKeymap, name) : XKB_KEYCODE_INVALID;
    }
    if (usCode == XKB_KEYCODE_INVALID)
        return {};
    return readKey(usKeymap, 0, usCode, mods);
}

LatinShortcutKeys::LatinShortcutKeys(QObject *parent) : QObject(parent)
{
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
}

LatinShortcutKeys::~LatinShortcutKeys()
{
    if (m_us)
        xkb_keymap_unref(m_us);
    if (m_context)
        xkb_context_unref(m_context);
}

xkb_keymap *LatinShortcutKeys::usKeymap()
{
    if (!m_usTried && m_context) {
        m_usTried = true;
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        m_us = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    return m_us;
}

xkb_keymap *LatinShortcutKeys::displayKeymap()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !m_context)
        return nullptr;
    if (!m_xkbReady)
        m_xkbReady = xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                 XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                                 nullptr, nullptr, nullptr, nullptr);
    if (!m_xkbReady)
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    // Read afresh each time: the user may have changed the layouts, and
    // this runs only for the rare key that needs it.
    return xkb_x11_keymap_new_from_device(m_context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
#else
    return nullptr;
#endif
}

LatinKey LatinShortcutKeys::latinMeaning(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || !needsLatinMeaning(event.key())
        || event.nativeScanCode() == 0)
        return {};
    xkb_keymap *display = displayKeymap();
    const LatinKey latin = LatinMeaningOfKey(display, usKeymap(), event.nativeScanCode(), mods);
    if (display)
        xkb_keymap_unref(display);
    return latin;
}

bool LatinShortcutKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Each input event reaches its window once, before any widget; the
    // replacement below is not spontaneous and passes untouched.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous()
        || !watched->isWindowType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const LatinKey latin = latinMeaning(*key);
    if (!latin.key)
        return false;
    // Where the window would have sent it: a widget that grabs the
    // keyboard, an open popup (a menu), else the window's focus.
    QObject *receiver = QWidget::keyboardGrabber();
    if (!receiver) {
        if (QWidget *popup = QApplication::activePopupWidget())
            receiver = popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (!receiver)
        receiver = static_cast<QWindow *>(watched)->focusObject();
    if (!receiver)
        return false;
    // Sent, not spontaneous: a key press sent to a widget is first offered
    // to the shortcuts, as the window system's own would have been.
    QKeyEvent replacement(type, latin.key, key->modifiers(), key->nativeScanCode(), latin.keysym,
                          key->nativeModifiers(), latin.text, key->isAutoRepeat(), key->count());
    replacement.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(receiver, &replacement);
    return true;
}

void InstallLatinShortcutKeys(QApplication &app)
{
    app.installEventFilter(new LatinShortcutKeys(&app));
}

} // namespace mirevo

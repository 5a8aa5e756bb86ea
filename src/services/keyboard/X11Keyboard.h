#pragma once
#include "services/keyboard/KeyboardLayouts.h"
#include "services/keyboard/XkbLayoutCatalog.h"

#include <QByteArray>

#include <memory>

typedef struct _XDisplay Display;

namespace mirevo {

// The groups of an X server's keyboard, through the keyboard extension
// (XKBlib) on a connection of its own: the layouts and variants the server
// was given (its _XKB_RULES_NAMES, as setxkbmap sets them), named and
// identified from xkb-data's catalog.
class X11Keyboard : public KeyboardBackend {
public:
    // Null (and why) when the display can't be opened or has no keyboard
    // extension. An empty displayName means $DISPLAY.
    static std::unique_ptr<X11Keyboard> open(const QByteArray &displayName, XkbLayoutCatalog catalog, QString *why = nullptr);
    ~X11Keyboard() override;

    QList<KeyboardLayout> groups() override;
    int currentGroup() override;
    bool lockGroup(int group) override;

    // The layout and variant names of the groups ("us", "mv"; "" when none).
    QStringList layoutNames();
    QStringList variantNames();

private:
    X11Keyboard(Display *display, XkbLayoutCatalog catalog);
    QStringList rulesNames();
    QStringList groupNames();

    Display *m_display;
    XkbLayoutCatalog m_catalog;
};

} // namespace mirevo

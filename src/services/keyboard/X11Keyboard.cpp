/*
 * Reads and switches the X server's keyboard groups over a private Xlib connection that open
 * creates and the destructor closes. groups joins three sources per group index: the layout and
 * variant lists from the root window's _XKB_RULES_NAMES property, the XKB group atom names, and
 * the catalog's description and language. From these it derives each group's identifier and
 * handle. currentGroup and lockGroup act directly on the core keyboard's state.
 */
#include "services/keyboard/X11Keyboard.h"

#include <QStringList>

// After Qt: Xlib's macros (None, Bool, KeyPress ...) clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace mirevo {

std::unique_ptr<X11Keyboard> X11Keyboard::open(const QByteArray &displayName, XkbLayoutCatalog catalog, QString *why)
{
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    // XkbOpenDisplay both connects and negotiates the extension version. A null name makes Xlib
    // use $DISPLAY, and reason tells a server without the extension apart from a failed
    // connection, which the message below relies on.
    Display *display = XkbOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData(), &event, &error,
                                      &major, &minor, &reason);
    Q_UNUSED(opcode);
    if (!display) {
        if (why)
            *why = reason == XkbOD_NonXkbServer ? QStringLiteral("the X server has no keyboard extension")
                                                : QStringLiteral("the X display can't be opened");
        return nullptr;
    }
    return std::unique_ptr<X11Keyboard>(new X11Keyboard(display, std::move(catalog)));
}

X11Keyboard::X11Keyboard(Display *display, XkbLayoutCatalog catalog)
    : m_display(display), m_catalog(std::move(catalog))
{
}

X11Keyboard::~X11Keyboard()
{
    XCloseDisplay(m_display);
}

// rules, model, layouts, variants, options: the names setxkbmap gave the server.
QStringList X11Keyboard::rulesNames()
{
    // only_if_exists is True, so a server where no rules were ever set has no such atom; 0 then
    // gives an empty list instead of creating the atom.
    const Atom atom = XInternAtom(m_display, "_XKB_RULES_NAMES", True);
    if (atom == 0)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QStringList fields;
    // The length is counted in 32-bit units. The fields are NUL-separated Latin-1, so
    // "evdev\0pc105\0us,mv\0,\0" splits into rules, model, layouts "us,mv" and variants ",", with
    // one empty field after the last NUL.
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), atom, 0, 4096, False, XA_STRING, &type, &format,
                           &count, &after, &data) == Success
        && data && format == 8) {
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(count));
        for (const QByteArray &field : bytes.split('\0'))
            fields << QString::fromLatin1(field);
    }
    // data is freed on every path where Xlib handed it back, including a reply whose format was
    // not 8.
    if (data)
        XFree(data);
    return fields;
}

QStringList X11Keyboard::groupNames()
{
    QStringList names;
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return names;
    if (XkbGetNames(m_display, XkbGroupNamesMask, desc) == Success && desc->names) {
        for (int i = 0; i < XkbNumKbdGroups; ++i) {
            const Atom a = desc->names->groups[i];
            // Group names are filled from index 0, and the first unset atom ends the list.
            if (a == 0)
                break;
            char *name = XGetAtomName(m_display, a);
            names << QString::fromUtf8(name ? name : "");
            if (name)
                XFree(name);
        }
    }
    XkbFreeKeyboard(desc, 0, True);
    return names;
}

QStringList X11Keyboard::layoutNames()
{
    const QStringList fields = rulesNames();
    // An empty layouts field gives no names rather than one empty name, while "us,mv" gives
    // {"us","mv"}.
    return fields.size() > 2 && !fields.at(2).isEmpty() ? fields.at(2).split(u',') : QStringList();
}

QStringList X11Keyboard::variantNames()
{
    const QStringList fields = rulesNames();
    // Empty entries are kept: "," for two groups gives {"",""}, so index g lines up with group g's
    // layout.
    return fields.size() > 3 ? fields.at(3).split(u',') : QStringList();
}

QList<KeyboardLayout> X11Keyboard::groups()
{
    const QStringList layouts = layoutNames();
    const QStringList variants = variantNames();
    const QStringList names = groupNames();
    // Groups come from the rules layouts when known, else from the XKB group names, capped at the
    // XKB limit. For example, layouts "us,mv" with three group names gives two groups.
    const int count = qMin(int(XkbNumKbdGroups), layouts.isEmpty() ? int(names.size()) : int(layouts.size()));
    QList<KeyboardLayout> result;
    for (int g = 0; g < count; ++g) {
        const QString layout = g < layouts.size() ? layouts.at(g).trimmed() : QString();
        const QString variant = g < variants.size() ? variants.at(g).trimmed() : QString();
        const XkbLayoutInfo *info = layout.isEmpty() ? nullptr : m_catalog.find(layout, variant);
        KeyboardLayout k;
        k.group = g;
        quint16 lcid = 0;
        if (info) {
            lcid = XkbLayoutLcid(*info, &k.language);
            k.name = info->description;
        }
        // Name fallback: the catalog description, else the server's group name, else the raw
        // layout code such as "mv".
        if (k.name.isEmpty())
            k.name = g < names.size() && !names.at(g).isEmpty() ? names.at(g) : layout;
        if (k.language.isEmpty())
            k.language = k.name;
        const bool isVariant = !variant.isEmpty();
        // lcid stays 0 when the catalog has no entry or no known language. g goes into the handle,
        // so groups sharing an lcid still get distinct handles.
        k.handle = KeyboardLayoutHandle(lcid, isVariant, g);
        k.id = KeyboardLayoutId(lcid, isVariant);
        result << k;
    }
    return result;
}

int X11Keyboard::currentGroup()
{
    XkbStateRec state;
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return -1;
    // state.group is the effective group, combining the base, latched and locked groups.
    return state.group;
}

bool X11Keyboard::lockGroup(int group)
{
    if (group < 0 || group >= XkbNumKbdGroups || !XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(group)))
        return false;
    // XSync waits until the server has processed the lock, so true is returned only after the
    // request has reached it.
    XSync(m_display, False);
    return true;
}

} // namespace mirevo

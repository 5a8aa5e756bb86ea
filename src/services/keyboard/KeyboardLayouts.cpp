/*
 * Lists the desktop's keyboard groups, read through a backend only on an xcb session, plus the
 * application's own English and phonetic Dhivehi layouts, and tracks which one is active. Locking
 * a system group goes through the backend, while choosing a non-system entry only sets a phonetic
 * flag that TypedText applies.
 */
#include "services/keyboard/KeyboardLayouts.h"

#include "services/Launchers.h"
#include "services/keyboard/X11Keyboard.h"
#include "services/thaana/ThaanaText.h"

#include <QGuiApplication>

namespace mirevo {

QString KeyboardLayoutId(quint16 lcid, bool variant)
{
    // Example: lcid 0x040c gives "0000040C" and its variant "0001040C"; the lcid becomes four
    // zero-padded, uppercased hex digits.
    return QStringLiteral("%1%2")
        .arg(variant ? QStringLiteral("0001") : QStringLiteral("0000"))
        .arg(lcid, 4, 16, QLatin1Char('0'))
        .toUpper();
}

quint32 KeyboardLayoutHandle(quint16 lcid, bool variant, int index)
{
    // A plain layout repeats its language in the high word; a variant's
    // high word is anything else.
    const quint32 high = variant ? (0xF000u | (quint32(index) & 0x0FFFu)) : lcid;
    // Example: lcid 0x0409 gives 0x04090409, and as a variant with index 2 gives 0xF0020409; index
    // keeps only its low 12 bits.
    return (high << 16) | lcid;
}

namespace {

KeyboardLayout ownLayout(bool phonetic)
{
    KeyboardLayout k;
    const quint16 lcid = phonetic ? KeyboardLayouts::DhivehiLcid : KeyboardLayouts::EnglishLcid;
    k.name = phonetic ? QStringLiteral("Dhivehi (phonetic)") : QStringLiteral("English");
    k.language = phonetic ? QStringLiteral("Divehi") : QStringLiteral("English");
    k.handle = KeyboardLayoutHandle(lcid, false, 0);
    k.id = KeyboardLayoutId(lcid, false);
    k.phonetic = phonetic;
    return k;
}

bool hasDhivehiGroup(const QList<KeyboardLayout> &groups)
{
    for (const KeyboardLayout &k : groups)
        if (k.id.endsWith(QLatin1String("0465")))
            return true;
    return false;
}

} // namespace

KeyboardLayouts::KeyboardLayouts(std::unique_ptr<KeyboardBackend> system, QObject *parent)
    : QObject(parent), m_system(std::move(system))
{
}

KeyboardLayouts::~KeyboardLayouts() = default;

std::unique_ptr<KeyboardLayouts> KeyboardLayouts::ForThisSession(QObject *parent)
{
    std::unique_ptr<KeyboardBackend> system;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        system = X11Keyboard::open({}, XkbLayoutCatalog::load(XkbLayoutCatalog::defaultRulesFile()));
    return std::make_unique<KeyboardLayouts>(std::move(system), parent);
}

QList<KeyboardLayout> KeyboardLayouts::layouts() const
{
    // Without a backend, or when it reports no groups, the list is just English followed by
    // phonetic Dhivehi.
    if (!m_system)
        return {ownLayout(false), ownLayout(true)};
    QList<KeyboardLayout> list = m_system->groups();
    if (list.isEmpty())
        return {ownLayout(false), ownLayout(true)};
    // The own phonetic layout is appended only when no system group id ends in 0465.
    if (!hasDhivehiGroup(list))
        list << ownLayout(true);
    return list;
}

KeyboardLayout KeyboardLayouts::active() const
{
    const QList<KeyboardLayout> list = layouts();
    // Non-system entries (negative group) are tried first: the phonetic one whenever phonetic mode
    // is on, the English one only when the list's first entry is also non-system.
    for (const KeyboardLayout &k : list)
        if (k.group < 0 && k.phonetic == m_phonetic && (m_phonetic || list.first().group < 0))
            return k;
    // Otherwise the backend's current group picks the entry; -1 without a backend matches nothing
    // and yields an empty layout.
    const int group = m_system ? m_system->currentGroup() : -1;
    for (const KeyboardLayout &k : list)
        if (k.group >= 0 && k.group == group)
            return k;
    return {};
}

bool KeyboardLayouts::activate(const KeyboardLayout &layout)
{
    if (layout.group >= 0) {
        if (!m_system || !m_system->lockGroup(layout.group))
            return false;
        // Locking a system group ends phonetic mode, so TypedText passes text through unchanged.
        m_phonetic = false;
    } else {
        m_phonetic = layout.phonetic;
    }
    emit activeChanged();
    return true;
}

bool KeyboardLayouts::activateId(const QString &id)
{
    for (const KeyboardLayout &k : layouts())
        if (k.id.compare(id, Qt::CaseInsensitive) == 0)
            return activate(k);
    // An unknown id still drops phonetic mode, signalling only if the flag changed.
    if (m_phonetic) {
        m_phonetic = false;
        emit activeChanged();
    }
    return false;
}

QString KeyboardLayouts::displayName(const QString &id) const
{
    for (const KeyboardLayout &k : layouts())
        if (k.id.compare(id, Qt::CaseInsensitive) == 0)
            return k.name;
    return {};
}

QString KeyboardLayouts::TypedText(const QString &typed) const
{
    return m_phonetic ? PhoneticToThaana(typed) : typed;
}

bool StartDesktopKeyboardSettings()
{
    const struct {
        const char *program;
        const char *argument;
    } tools[] = {
        {"gnome-control-center", "keyboard"},
        {"systemsettings", "kcm_keyboard"},
        {"ibus-setup", nullptr},
    };
    // Tools are tried in order and only the first one found is run; its result decides, and later
    // tools are not tried even if it fails.
    for (const auto &tool : tools) {
        const QString path = FindOutsideProgram(QString::fromLatin1(tool.program));
        if (path.isEmpty())
            continue;
        QStringList args;
        if (tool.argument)
            args << QString::fromLatin1(tool.argument);
        return RunHidden(path, args) == 0;
    }
    return false;
}

} // namespace mirevo

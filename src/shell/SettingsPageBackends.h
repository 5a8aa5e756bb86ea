#pragma once
#include <QList>
#include <QString>

#include <functional>

namespace mirevo {

// One keyboard layout the system offers.
struct tkeylayout {
    QString name;   // display name
    QString id;     // layout id, 8 hexadecimal digits
    qint64 handle = 0;

    // The id of a layout handle: a plain layout (high word equal to the low
    // word) is its low word as 8 hexadecimal digits; any other layout of the
    // same language is "0001" followed by the low word as 4 digits.
    static QString idFromHandle(quint32 handle)
    {
        const quint32 low = handle & 0xFFFF, high = handle >> 16;
        return high == low ? QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0')).toUpper()
                           : QStringLiteral("0001%1").arg(low, 4, 16, QLatin1Char('0')).toUpper();
    }
};

// One installed dictionary: its language and its file.
struct AvailableDictionary {
    QString language;
    QString file;
};

// Work the settings page shows but other parts of the program provide. A
// member left empty hides the controls that depend on it.
struct SettingsPageBackends {
    // The system's input layouts, in the system's order (keyboard lists).
    std::function<QList<tkeylayout>()> listKeyboardLayouts;
    // Opens the system's input-language settings; false when it could not
    // be started ("Add new Keyboards").
    std::function<bool()> addKeyboards;
    // The installed dictionaries (dictionary lists).
    std::function<QList<AvailableDictionary>()> availableDictionaries;
    // False while the installed dictionaries are still being found: the
    // dictionary lists stay disabled until then.
    std::function<bool()> dictionariesReady;
};

SettingsPageBackends &settingsPageBackends();

} // namespace mirevo

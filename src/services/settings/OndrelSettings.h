#pragma once
#include <QString>

namespace mirevo {

// Row ids of the settings table; one row per field of TOndrelSettings.
enum SettingId : int {
    SetLtrAutoCorrect = 100,
    SetRtlAutoCorrect = 101,
    SetDefaultSaveFolder = 102,
    SetRtlKeyboardLayout = 103,
    SetLtrKeyboardLayout = 104,
    SetSkinName = 105,
    SetComposerBackColor = 106,
    SetComposerTextColor = 107,
    SetRtlFontName = 108,
    SetLtrFontName = 109,
    SetRtlFontSize = 110,
    SetLtrFontSize = 111,
    SetComposerArea = 112,
    SetSkinHue = 113,
    SetSkinSaturation = 114,
    SetAddSpellingChangesToAutoCorrect = 115,
    SetMyName = 116,
    SetMyCompany = 117,
    SetMyAddress = 118,
    SetLtrDictionary = 119,
    SetRtlDictionary = 120,
};

inline constexpr int FirstSettingId = 100;
inline constexpr int LastSettingId = 120;

// Value ranges the settings page offers; stored values outside them are refused.
inline constexpr int MinFontSize = 4, MaxFontSize = 100;
inline constexpr int MinComposerArea = 48, MaxComposerArea = 98;
inline constexpr int MinSkinOffset = -255, MaxSkinOffset = 255;

// The host's settings record. Text fields are kept as UTF-16 throughout:
// font names and dictionary paths may hold letters outside any 8-bit code page.
// Initial values equal the rows of the shipped settings database, so a row
// that is missing or holds a bad value still leaves a usable setting.
struct TOndrelSettings {
    bool LtrAutoCorrect = true;
    bool RtlAutoCorrect = true;
    QString DefaultSaveFolder;
    QString RtlKeyboardLayout = QStringLiteral("00000465");
    QString LtrKeyboardLayout = QStringLiteral("00000409");
    QString SkinName = QStringLiteral("Office2010 Blue (internal)");
    QString ComposerBackColor = QStringLiteral("FFFFFF");
    QString ComposerTextColor = QStringLiteral("000000");
    QString RtlFontName = QStringLiteral("Mirevo Thaana");
    QString LtrFontName = QStringLiteral("Noto Serif");
    int RtlFontSize = 14;
    int LtrFontSize = 12;
    int ComposerArea = 80;
    int SkinHue = 0;
    int SkinSaturation = 0;
    bool AddSpellingChangesToAutoCorrect = false;
    QString MyName;
    QString MyCompany;
    QString MyAddress;
    QString RtlDictionary;
    QString LtrDictionary;

    bool operator==(const TOndrelSettings &) const = default;

    // The stored text of one field, as the settings table holds it.
    QString storedValue(int id) const;
    // Sets one field from its stored text; false (field untouched) when the
    // id is unknown or the text is not valid for it.
    bool setFromStored(int id, const QString &text);
};

// The host's one settings record: filled at start-up and whenever the settings
// page is shown, changed only by the settings page, read by everyone else.
TOndrelSettings &HostSettings();

// True when text is an acceptable stored value for the setting id:
// flags are "0" or "1", numbers lie in the page's ranges, colours are six
// hexadecimal digits, keyboard layouts eight. Ids above 120 hold free text.
bool isValidSettingValue(int id, const QString &text);

// Fills the record from the settings table. Rows with unknown ids or bad
// values leave their field as it was. Database errors raise SqliteError.
void LoadSettings(const QString &settingsFile, TOndrelSettings &settings);

// Stores one row (update in place, or insert when the id has none yet).
// Returns false and writes nothing when text is not valid for the id.
bool WriteSetting(const QString &settingsFile, int id, const QString &text);

} // namespace mirevo

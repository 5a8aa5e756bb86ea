/*
 * Defines the program's constant lookup tables. These cover importable file extensions, the
 * letters and digits used to number right-to-left lists, list and bullet styles with their numeric
 * codes, word separators, type-assist file names, and language code/name pairs for translation and
 * transliteration. Everything is built during static initialisation. arabicLetters and range
 * append UTF-16 code units one at a time, and pairs turns a flat list of strings into code/name
 * records.
 */
#include "services/Vocabulary.h"

namespace mirevo {

// Assembles the list letters from single code points and two contiguous runs: U+0623, U+0628,
// U+062A..U+063A (17), U+0641..U+0648 (8) and U+064A, 28 in all.
static QString arabicLetters()
{
    QString s;
    s += QChar(0x0623);
    s += QChar(0x0628);
    for (char16_t c = 0x062A; c <= 0x063A; ++c)
        s += QChar(c);
    for (char16_t c = 0x0641; c <= 0x0648; ++c)
        s += QChar(c);
    s += QChar(0x064A);
    return s;
}

// Inclusive at both ends: range(0x0660, 0x0669) gives ten characters. to must be below 0xFFFF, or
// the char16_t counter wraps around and never ends.
static QString range(char16_t from, char16_t to)
{
    QString s;
    for (char16_t c = from; c <= to; ++c)
        s += QChar(c);
    return s;
}

// items must hold an even number of strings, read as code followed by name; for example, {"af",
// "Afrikaans"} gives one record.
static QList<LanguageCode> pairs(std::initializer_list<const char *> items)
{
    QList<LanguageCode> list;
    for (auto it = items.begin(); it != items.end(); it += 2)
        list.append({QString::fromLatin1(*it), QString::fromLatin1(*(it + 1))});
    return list;
}

// Entries are upper case and include the leading dot.
const QStringList ImportExtensions = {
    QStringLiteral(".DOCX"), QStringLiteral(".DOC"), QStringLiteral(".TXT"),  QStringLiteral(".TEXT"),
    QStringLiteral(".HTML"), QStringLiteral(".HTM"), QStringLiteral(".WPD"),  QStringLiteral(".ODT"),
    QStringLiteral(".SXW"),  QStringLiteral(".TEX"), QStringLiteral(".LATEX"),
};

const QString ArabicListLetters = arabicLetters();
const QString ArabicIndicDigits = range(0x0660, 0x0669);

// Each preview is "..." followed by three markers separated by U+060C, eight characters in all.
const QStringList RtlListPreviews = {
    QStringLiteral(u"...\u0780\u060C\u0781\u060C\u0782"),
    QStringLiteral(u"...\u0623\u060C\u0628\u060C\u062A"),
    QStringLiteral(u"...\u0662\u060C\u0661\u060C\u0660"),
};

// The n-th character is the code of the n-th entry of LtrNumberStyles (1, 2, 7, 3), and
// RtlNumberStyleCodes does the same for RtlNumberStyles (1, 4, 5, 6).
const QString LtrNumberStyleCodes = QStringLiteral("1273");
const QString RtlNumberStyleCodes = QStringLiteral("1456");

const QStringList BulletStyles = {QStringLiteral("Black Disc"), QStringLiteral("White Disc"),
                                  QStringLiteral("Black Diamond"), QStringLiteral("White Diamond")};

const QList<NumberStyle> LtrNumberStyles = {{QStringLiteral("Numbers"), 1},
                                            {QStringLiteral("Lowercase English"), 2},
                                            {QStringLiteral("Roman Numeral"), 7},
                                            {QStringLiteral("Uppercase English"), 3}};
const QList<NumberStyle> RtlNumberStyles = {{QStringLiteral("Numbers"), 1},
                                            {QStringLiteral("Thaana"), 4},
                                            {QStringLiteral("Arabic"), 5},
                                            {QStringLiteral("Arabic Numeral"), 6}};

// Indexed by list type minus one: type 1 gives '1', type 2 'a', type 3 'A' and type 7 'i'. Type 5
// gives the first of ArabicListLetters and type 6 the second of ArabicIndicDigits.
const QString ListTypeMarkerChars = QStringLiteral(u"1aA\u0780\u0623\u0661i");
// The four bullets of BulletStyles in the same order, written twice, so that every index from 0 to
// 7 has a bullet and indexes i and i+4 hold the same one.
const QString BulletChars = QStringLiteral(u"\u25CF\u25CB\u2666\u25CA\u25CF\u25CB\u2666\u25CA");
// Space and ASCII punctuation, plus the Arabic question mark, comma and semicolon.
const QString WordSeparators = QStringLiteral(u" .,?:;()/\\\u061F\u060C\u061B");

const QStringList TypeAssistFileNames = {QStringLiteral("div.swords"), QStringLiteral(".words"),
                                         QStringLiteral(".ngrams"), QStringLiteral(".corr")};

// Codes and names alternate, and multi-word names use underscores in place of spaces.
const QList<LanguageCode> TranslateLanguages = pairs({
    "af", "Afrikaans", "sq", "Albanian", "ar", "Arabic", "be", "Belarusian", "bg", "Bulgarian",
    "ca", "Catalan", "zh", "Chinese", "zh-CN", "Chinese_Simplified", "zh-TW", "Chinese_Traditional",
    "hr", "Croatian", "cs", "Czech", "da", "Danish", "nl", "Dutch", "en", "English", "et", "Estonian",
    "tl", "Filipino", "fi", "Finnish", "fr", "French", "gl", "Galician", "de", "German", "el", "Greek",
    "ht", "Haitian_Creole", "iw", "Hebrew", "hi", "Hindi", "hu", "Hungarian", "is", "Icelandic",
    "id", "Indonesian", "ga", "Irish", "it", "Italian", "ja", "Japanese", "ko", "Korean", "lv", "Latvian",
    "lt", "Lithuanian", "mk", "Macedonian", "ms", "Malay", "mt", "Maltese", "no", "Norwegian",
    "fa", "Persian", "pl", "Polish", "pt", "Portuguese", "pt-PT", "Portuguese_Portugal", "ro", "Romanian",
    "ru", "Russian", "sr", "Serbian", "sk", "Slovak", "sl", "Slovenian", "es", "Spanish", "sw", "Swahili",
    "sv", "Swedish", "tl", "Tagalog", "th", "Thai", "tr", "Turkish", "uk", "Ukrainian", "vi", "Vietnamese",
    "cy", "Welsh", "yi", "Yiddish",
});

// Same flat code/name layout as TranslateLanguages.
const QList<LanguageCode> TranslitLanguages = pairs({
    "am", "Amharic", "ar", "Arabic", "bn", "Bengali", "en", "English", "el", "Greek", "dv", "Divehi",
    "gu", "Gujarati", "hi", "Hindi", "kn", "Kannada", "ml", "Malayalam", "mr", "Marathi", "ne", "Nepali",
    "fa", "Persian", "pa", "Punjabi", "ru", "Russian", "sa", "Sanskrit", "sr", "Serbian", "ta", "Tamil",
    "te", "Telugu", "ti", "Tigrinya", "ur", "Urdu",
});

} // namespace mirevo

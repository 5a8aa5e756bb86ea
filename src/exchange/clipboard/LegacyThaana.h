#pragma once
#include <QString>

#include <span>

namespace mirevo {

// Text typed in the legacy Thaana fonts keeps the letters of the Dhivehi
// phonetic keyboard; the two encodings differ only in word order. One row
// per encoding, for the Paste button's menu and the conversion.
struct LegacyThaanaEncoding {
    int mode;               // PasteSpecial's mode
    const char *item;       // the menu item's object name
    const char *menuText;   // its caption
    const char *undoCaption;
    bool wordsBackwards;    // each word stored back to front
};

std::span<const LegacyThaanaEncoding> LegacyThaanaEncodings();
// Null for a mode that is no legacy paste.
const LegacyThaanaEncoding *LegacyThaanaEncodingOfMode(int mode);

// The text as Thaana: each word (split at blanks) turned around when the
// encoding stores it backwards, stripped of punctuation and digits, mapped
// from phonetic letters to Thaana and trimmed; empty words are dropped and
// every other word is written after one blank (so the result starts with a
// blank). Line breaks are kept between the lines' words; a line without
// words stays as an empty line. Empty when no word is left.
QString LegacyThaanaToUnicode(const QString &text, const LegacyThaanaEncoding &encoding);

} // namespace mirevo

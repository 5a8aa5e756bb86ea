#pragma once
#include <QString>

namespace mirevo {

// Latin typing to Thaana, in two stages that callers chain:
// PhoneticToThaana(LatinToPhonetic(text)). The phonetic text holds the key
// letters of the Dhivehi phonetic keyboard, one per Thaana letter, vowel
// sign or sukun. Characters the rules do not name pass through unchanged,
// including characters outside Windows-1252. All functions are pure.

// Rewrites Latin text into phonetic-keyboard letters (digraphs, long
// vowels, vowels at word start, doubled consonants, sukun).
QString LatinToPhonetic(const QString &latin);

// Maps each phonetic-keyboard letter to its Thaana character; one output
// character per input character.
QString PhoneticToThaana(const QString &phonetic);

// Lower case, with the first character and every character after a space
// in upper case; only A-Z and a-z change.
QString CapitalizeWords(const QString &text);

// Punctuation is Unicode Pd, Ps, Pe, Po, Pi, Pf (not Pc); numbers are Nd,
// Nl, No. Thaana vowel signs and the sukun are neither.
bool HasPunctuationOrDigit(const QString &text);
QString StripPunctuationAndDigits(const QString &text);

enum WideReplaceFlags { WideReplaceFirst = 0, WideReplaceAll = 1 };

// Case-sensitive replace of the first occurrence of pattern, or of every
// non-overlapping one, left to right, when bit 0 of flags is set. An empty
// pattern leaves the text unchanged.
QString WideReplace(const QString &text, const QString &pattern, const QString &replacement, int flags);

} // namespace mirevo

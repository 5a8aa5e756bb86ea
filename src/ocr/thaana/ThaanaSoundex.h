#pragma once
#include <QString>

namespace mirevo {

// A six-character sound code of a Thaana word: letters that sound alike
// share a code, vowel signs code by their vowel, sukun turns the code
// before it into "0"; cut to five characters and padded with "0". Words
// with the same code are the OCR corrector's candidates for each other.
QString ThaanaSoundex(const QString &word);

// The text followed by as many copies of fill as make it length long;
// unchanged when it is already that long.
QString PadRight(const QString &text, QChar fill, int length);

} // namespace mirevo

#pragma once
#include <QStringList>

namespace mirevo {

class SqliteDatabase;

// What the OCR corrector needs in the Dhivehi type-assist files, written
// by the build's type-assist tool (and by tests).

// Gives the word table d (column w) a column dp with every word's
// ThaanaSoundex code, indexed, and an index on w for exact look-ups.
void AddWordSoundCodes(SqliteDatabase &words);

// Adds to the n-gram table one row per sequence of three neighbouring
// letter-mark pairs found in words (the word start "#.bos" and the word end
// "#eos" included): linkin, word and linkout are the three pairs, strength
// how often the sequence occurs. Rows go in sorted order, so the same list
// always gives the same file.
void AddLetterPairRows(SqliteDatabase &ngrams, const QStringList &words);

} // namespace mirevo

#pragma once
#include "services/SqliteDb.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// The lookups behind the suggestion grid, on connections the caller owns.
// The sentence markers are never offered.
namespace SuggestionQuery {

enum Mode { Phrases = 0, Words = 1 };

// Appends the strongest followers of word after contextWord (any context
// when it is empty) to list as "follower=strength".
void NextWordSuggestions(SqliteDatabase &ngrams, const QString &word, const QString &contextWord, QStringList &list);

// Two-word continuations of the words before the caret, as lines
// "first second=strength", strongest first, at most 10.
QStringList PhraseSuggestions(SqliteDatabase &ngrams, const QString &phraseContext, bool rtl);

// Completions of the last word of wordPrefix: learnt words, strongest first;
// when none is known, words of the language's word list (words may be null).
// Left-to-right words are looked up in lower case and keep the capitals the
// writer typed ("Ca" gives "Cat", "CA" gives "CAT").
QStringList WordCompletions(SqliteDatabase &ngrams, SqliteDatabase *words, const QString &wordPrefix, bool rtl);

// Sorts phrase lines by the number after "=", largest first (values that
// are not numbers compare as text, ascending), and keeps the first 10.
void SortPhraseLines(QStringList &lines);

// The text a suggestion line inserts: the part before "=" in phrase mode.
QString SuggestionText(const QString &line, int mode);

} // namespace SuggestionQuery

} // namespace mirevo

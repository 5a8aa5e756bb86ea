#pragma once
#include <QString>
#include <QStringList>

#include <atomic>

namespace mirevo {

// Words are maximal runs of characters that are neither word separators
// (WordSeparators) nor CR, LF, tab or no-break space.
bool IsWordSeparator(QChar c);
int CountWords(const QString &text);

// The frequency list of a text of `wordCount` words: the m + 1 most
// frequent words (m = wordCount / 10), each followed by a comma, most
// frequent first, ties in order of first appearance. Words are split as
// CountWords splits them, stripped of punctuation and digits; words of one
// character and the summary words are left out. Words and summary words
// compare without regard to case; a word is listed as it first appears. Empty for two words or
// fewer, or when `stop` becomes set.
QString WordFrequencyList(const QString &text, int wordCount, const QStringList &summaryWords,
                          const std::atomic_bool *stop = nullptr);

} // namespace mirevo

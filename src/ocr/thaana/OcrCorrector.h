#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo {

// The corrector of the Thaana recogniser's text. It reads two enciphered
// files of the Dhivehi type-assist data: the word list (table d: w, the
// word, and dp, its ThaanaSoundex code) and the n-gram store, whose
// letter-pair rows say which letter-mark pair follows which in the listed
// words. Every call opens its own read-only connections, so calls may run
// on any thread at once; nothing is shared.
struct OcrWordLists
{
    QString words;  // div.swords
    QString ngrams; // div.ngrams
};

// The Dhivehi files of a type-assist folder (ending in '/').
OcrWordLists DhivehiWordLists(const QString &typeAssistFolder);

// The Dhivehi files of the user's type-assist folder when they hold the
// corrector's tables, else the shipped ones: a user's copies made before
// the corrector's tables were shipped are never replaced (they hold what
// type assist learnt), so the shipped copies serve the corrector then.
OcrWordLists ChooseDhivehiWordLists(const QString &userFolder, const QString &shippedFolder);

// A word as the corrector sees it: its letters, each with its vowel mark,
// between a word-start and a word-end pair.
inline constexpr char16_t OcrWordStart[] = u"#.bos";
inline constexpr char16_t OcrWordEnd[] = u"#eos";

struct OcrLetterPair
{
    QString letter;
    QString mark; // empty or one character of the mark set
    QString text() const { return letter + mark; }
};

// The ten Thaana vowel signs and sukun, U+07A6 to U+07B0.
inline bool IsOcrMark(QChar c) { return c.unicode() >= 0x07A6 && c.unicode() <= 0x07B0; }

// The word start, one pair per character that is not a mark (a mark
// becomes the mark of the pair before it, replacing any mark it had; a
// mark at the start goes to the word-start pair), the word end.
QList<OcrLetterPair> OcrLetterPairs(const QString &word);

// Removes every mark that directly follows another mark: a run of marks
// keeps its first.
void CollapseRepeatedMarks(QString &text);

// Corrects every blank-separated word of text; the result is each word
// preceded by one blank. Raises SqliteError when a file cannot be opened
// or read.
void CorrectOcrText(QString &text, const OcrWordLists &files);

// CorrectOcrText on the two halves of text (split at the first blank at
// or after the middle) on two worker threads at once; returns when both
// are done. The result equals correcting the whole text at once.
void CorrectOcrTextParallel(QString &text, const OcrWordLists &files);

// True when pattern matches the whole text; "*" stands for any run of
// characters, every other character for itself.
bool WildcardMatch(const QString &pattern, const QString &text);

// Levenshtein distance: insertion, deletion and substitution cost 1 each.
int EditDistance(const QString &a, const QString &b);

// Appends to list the pieces of text between separators; a run of
// separators counts as one; a text ending in separators adds one empty
// piece (and one starting with them an empty first piece).
void SplitText(const QString &text, QChar separator, QStringList &list);

} // namespace mirevo

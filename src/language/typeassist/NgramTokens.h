#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// Words as type assist learns and looks them up. The text is split at any
// white space; each full stop becomes the end-of-sentence marker "#.eos" of
// its own ("e.g." gives e, #.eos, g, #.eos); other pieces lose leading and
// trailing punctuation, and empty ones are skipped. Left-to-right text is
// taken in lower case; marks stay with their letters.
QStringList NgramTokens(const QString &text, bool rtl);

// The tokens the learner counts for one text: NgramTokens of the trimmed
// text with a final full stop added when it does not end in one, so every
// run ends a sentence.
QStringList LearnTokens(const QString &text, bool rtl);

// The two context words of a phrase lookup, from the words before the
// caret: l1 the last, l2 the one before (empty when there is none). After
// a full stop there is nothing to continue (both empty); a first word of a
// sentence has "#.bos" as l2, as the learner counted it.
struct PhraseContextWords
{
    QString l2;
    QString l1;
};
PhraseContextWords PhraseContext(const QString &wordsBeforeCaret, bool rtl);

} // namespace mirevo

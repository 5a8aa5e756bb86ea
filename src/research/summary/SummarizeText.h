#pragma once
#include <QString>
#include <QStringList>

namespace mirevo {

// The summary of `source` that keeps about `percent` percent (1..100) of its
// scored sentences, the most important ones, in their order.
//
// Sentences end at full stops (a run of them is one end). Words are the
// pieces between blanks, tabs and line breaks, without their punctuation
// and digits (FilterTextChars); words of one character or none and the
// words of `summaryWords` (matched without regard to case) are not counted.
// Counted words are ranked by how often they occur, fewest first (words
// with equal counts in the order they first appear); a word ranked above
// the middle adds rank x count to the score of each sentence it stands
// in. Sentences that score nothing are left out. Of n scored sentences the
// summary keeps those scoring at or above the k-th highest score, k being
// percent x n / 100 and at least 1; with fewer than three scored sentences
// it keeps them all. Each kept sentence, as written in `source` (its case
// and line breaks kept), is followed by ". "; the result ends without a
// blank. Empty when no sentence scores.
QString SummarizeText(const QString &source, int percent, const QStringList &summaryWords);

// The text a collection is summarized from: its entries in order, each
// followed by ". " unless it ends with a full stop.
QString SummarySource(const QStringList &entries);

} // namespace mirevo

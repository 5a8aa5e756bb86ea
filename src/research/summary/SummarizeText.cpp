/*
 * Extractive summarizer: it splits the text into sentences at full stops and counts each
 * sentence's words. It gives weight only to the more frequent half of the distinct words, scores
 * each sentence by the weights of its words, and keeps the top-scoring share in source order. Word
 * entries live in one vector, reached through a hash from word to position. Each sentence keeps
 * the positions of its words, repeats included, so scoring sums weights without looking words up
 * again. SummarySource builds the input text from a list of collected entries.
 */
#include "research/summary/SummarizeText.h"

#include "services/FileTextHelpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace mirevo {

namespace {

// The pieces between runs of full stops, each trimmed of white space.
QStringList splitSentences(const QString &text)
{
    QStringList sentences;
    qsizetype start = 0;
    const qsizetype len = text.size();
    // The pass with i == len acts as a final full stop, so text after the last stop is a sentence
    // too. Text that ends in a stop yields an empty last piece, which has no words and never
    // scores. For example, "A. B..C" gives "A", "B" and "C".
    for (qsizetype i = 0; i <= len; ++i) {
        if (i < len && text.at(i) != u'.')
            continue;
        sentences << text.mid(start, i - start).trimmed();
        while (i + 1 < len && text.at(i + 1) == u'.')
            ++i;
        start = i + 1;
    }
    return sentences;
}

} // namespace

QString SummarizeText(const QString &source, int percent, const QStringList &summaryWords)
{
    QSet<QString> skip;
    for (const QString &w : summaryWords)
        skip.insert(w.trimmed().toLower());

    const QStringList sentences = splitSentences(source);

    // Count the words; each sentence keeps the entries of its words.
    struct Entry {
        int count = 0;
        qsizetype firstSeen = 0;
        qint64 weight = 0; // rank x count, or 0 when ranked in the lower half
    };
    std::vector<Entry> entries;
    QHash<QString, qsizetype> index;
    std::vector<std::vector<qsizetype>> words(size_t(sentences.size()));
    for (qsizetype s = 0; s < sentences.size(); ++s) {
        const QString lower = sentences.at(s).toLower();
        const qsizetype len = lower.size();
        qsizetype i = 0;
        while (i < len) {
            while (i < len && lower.at(i).isSpace())
                ++i;
            const qsizetype start = i;
            while (i < len && !lower.at(i).isSpace())
                ++i;
            if (i == start)
                break;
            // The skip set is checked against the lowered and filtered word, not against the raw
            // piece.
            const QString word = FilterTextChars(lower.mid(start, i - start));
            if (word.size() <= 1 || skip.contains(word))
                continue;
            auto it = index.find(word);
            if (it == index.end()) {
                it = index.insert(word, qsizetype(entries.size()));
                // firstSeen equals the entry's position, and entries are appended in
                // first-appearance order.
                entries.push_back({0, qsizetype(entries.size()), 0});
            }
            ++entries[size_t(*it)].count;
            words[size_t(s)].push_back(*it);
        }
    }

    // Rank by count, fewest first; the upper half weighs in.
    std::vector<qsizetype> ranked(entries.size());
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i] = qsizetype(i);
    // Indices start in first-seen order, and the sort is stable, so words with equal counts keep
    // the order in which they first appeared.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](qsizetype a, qsizetype b) { return entries[size_t(a)].count < entries[size_t(b)].count; });
    const qsizetype half = qsizetype(ranked.size()) / 2;
    // Only ranks above half get weight; the middle rank itself does not. With 5 distinct words,
    // half is 2 and only ranks 3 and 4 weigh in. With fewer than three distinct words, no word
    // does and the summary is empty.
    for (qsizetype q = half + 1; q < qsizetype(ranked.size()); ++q) {
        Entry &e = entries[size_t(ranked[size_t(q)])];
        e.weight = qint64(q) * e.count;
    }

    struct Scored {
        qsizetype sentence;
        qint64 score;
    };
    std::vector<Scored> scored;
    for (qsizetype s = 0; s < sentences.size(); ++s) {
        qint64 score = 0;
        for (qsizetype e : words[size_t(s)])
            score += entries[size_t(e)].weight;
        if (score > 0)
            scored.push_back({s, score});
    }

    qint64 threshold = 0;
    if (scored.size() >= 3) {
        std::vector<qint64> scores;
        scores.reserve(scored.size());
        for (const Scored &s : scored)
            scores.push_back(s.score);
        const qsizetype n = qsizetype(scores.size());
        // k picks the k-th highest score. For n = 10 and percent 25, k is 2 and the threshold is
        // the second-highest score. Every score tied with it is also kept, so more than k
        // sentences can remain. With fewer than three scored sentences the threshold stays 0,
        // which keeps every scored sentence.
        const qsizetype k = std::max<qsizetype>(1, qsizetype(std::clamp(percent, 1, 100)) * n / 100);
        std::nth_element(scores.begin(), scores.begin() + (k - 1), scores.end(), std::greater<qint64>());
        threshold = scores[size_t(k - 1)];
    }

    QString out;
    for (const Scored &s : scored)
        if (s.score >= threshold)
            out += sentences.at(s.sentence) + QStringLiteral(". ");
    // Removes only the blank after the last full stop; chop(0) leaves an empty result as it is.
    out.chop(out.isEmpty() ? 0 : 1);
    return out;
}

QString SummarySource(const QStringList &entries)
{
    QString source;
    for (const QString &e : entries)
        source += e.endsWith(u'.') ? e : e + QStringLiteral(". ");
    return source;
}

} // namespace mirevo

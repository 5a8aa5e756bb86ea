#include "writing/wordcount/WordCount.h"

#include "services/Vocabulary.h"
#include "services/thaana/ThaanaText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace mirevo {

bool IsWordSeparator(QChar c)
{
    // A no-break space is a blank too: the empty paragraph that ends a list
    // holds one and is no word.
    return c == u'\r' || c == u'\n' || c == u'\t' || c == QChar::Nbsp || WordSeparators.contains(c);
}

int CountWords(const QString &text)
{
    int n = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool sep = IsWordSeparator(c);
        if (!sep && !inWord)
            ++n;
        inWord = !sep;
    }
    return n;
}

QString WordFrequencyList(const QString &text, int wordCount, const QStringList &summaryWords,
                          const std::atomic_bool *stop)
{
    if (wordCount <= 2)
        return {};
    // Words compare without regard to case ("The" is "the"); a word is
    // listed as it first appears.
    QSet<QString> skip;
    for (const QString &w : summaryWords)
        skip.insert(w.toCaseFolded());
    struct Entry {
        QString word;
        int count;
    };
    std::vector<Entry> entries; // in order of first appearance
    QHash<QString, qsizetype> index;
    const qsizetype len = text.size();
    qsizetype i = 0;
    while (i < len) {
        if (stop && stop->load(std::memory_order_relaxed))
            return {};
        while (i < len && IsWordSeparator(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < len && !IsWordSeparator(text.at(i)))
            ++i;
        if (i == start)
            break;
        const QString word = StripPunctuationAndDigits(text.mid(start, i - start));
        if (word.size() <= 1)
            continue;
        const QString key = word.toCaseFolded();
        if (skip.contains(key))
            continue;
        auto it = index.find(key);
        if (it == index.end()) {
            index.insert(key, qsizetype(entries.size()));
            entries.push_back({word, 1});
        } else {
            ++entries[size_t(*it)].count;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.count > b.count; });
    const size_t take = std::min(entries.size(), size_t(wordCount / 10) + 1);
    QString out;
    for (size_t k = 0; k < take; ++k)
        out += entries[k].word + u',';
    return out;
}

} // namespace mirevo

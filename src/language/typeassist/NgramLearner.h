#pragma once
#include "services/SqliteDb.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace mirevo {

// Counts the trigrams of a token stream into a .ngrams database: two words
// of context (linkin, word) and the token that followed (linkout), with a
// strength that counts occurrences. Within a sentence the trigrams
// (#.bos, w1, w2), (w1, w2, w3) ... (wn-1, wn, #.eos) are counted.
//
// Counts gather in memory and go to the database in Flush, one row per
// distinct trigram in the order first seen, with the same rows and
// strengths as one statement per token would give.
class NgramLearner
{
public:
    explicit NgramLearner(SqliteDatabase &db, QString linkIn = QString(), QString word = QString());

    // Learns one token.
    void LearnNgrams(const QString &token);
    // Writes the gathered counts (inside the caller's transaction).
    void Flush();

    // The two previous tokens; NgramWord starts as "#.bos".
    const QString &NgramLinkIn() const { return m_linkIn; }
    const QString &NgramWord() const { return m_word; }

private:
    struct Trigram
    {
        QString linkin, word, linkout;
        qint64 count = 0;
    };
    SqliteDatabase &m_db;
    QString m_linkIn, m_word;
    std::vector<Trigram> m_order;
    QHash<QString, size_t> m_index;
};

// One learner run over a copy of a document's text: the tokens of text
// counted into the .ngrams file at path in one transaction, through a
// connection of its own. A missing file learns nothing. Raises SqliteError
// when the file cannot be opened or written; the file is then unchanged.
struct LearnerRunResult
{
    bool learnt = false;  // false: no file for the language, or no tokens
    int tokens = 0;
};
LearnerRunResult patenglearnthrdExecute(const QString &ngramsPath, const QString &text, bool rtl);

} // namespace mirevo

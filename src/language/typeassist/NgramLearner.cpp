/*
 * Learns trigrams from a token stream. LearnNgrams slides a two-word window (linkin, word) over
 * the tokens and counts each trigram in memory, found through m_index and kept in first-seen order
 * in m_order. Flush then adds those counts to the ngrams table. patenglearnthrdExecute tokenizes
 * one text, learns all of it, and flushes inside one immediate transaction.
 */
#include "language/typeassist/NgramLearner.h"

#include "language/typeassist/NgramTokens.h"
#include "language/typeassist/TypeAssistFiles.h"

#include <QFileInfo>

namespace mirevo {

NgramLearner::NgramLearner(SqliteDatabase &db, QString linkIn, QString word)
    : m_db(db), m_linkIn(std::move(linkIn)), m_word(std::move(word))
{
    if (m_word.isEmpty())
        m_word = QString::fromUtf16(TypeAssistFiles::BeginOfSentence);
}

void NgramLearner::LearnNgrams(const QString &token)
{
    // With no linkin yet, the token only fills the window: for tokens a, b, #.eos the first call
    // records nothing, the second records (#.bos, a, b) and the third (a, b, #.eos).
    if (!m_linkIn.isEmpty()) {
        // U+0000 cannot occur in a token: the key is unambiguous.
        const QString key = m_linkIn + QChar(0) + m_word + QChar(0) + token;
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            m_index.insert(key, m_order.size());
            m_order.push_back({m_linkIn, m_word, token, 1});
        } else {
            ++m_order[*it].count;
        }
    }
    m_linkIn = m_word;
    m_word = token;
    // After the end-of-sentence marker the window restarts at (empty, #.bos), so no trigram spans
    // two sentences.
    if (token == QStringView(TypeAssistFiles::EndOfSentence)) {
        m_linkIn.clear();
        m_word = QString::fromUtf16(TypeAssistFiles::BeginOfSentence);
    }
}

void NgramLearner::Flush()
{
    if (m_order.empty())
        return;
    SqliteStatement find(m_db, QStringLiteral("SELECT count(),seqserial FROM ngrams where linkin=? and word=? and linkout=?;"));
    SqliteStatement raise(m_db, QStringLiteral("update ngrams set strength=strength+? where seqserial=?;"));
    SqliteStatement insert(m_db, QStringLiteral("insert into ngrams (linkin,word,linkout,strength) values (?,?,?,?);"));
    for (const Trigram &t : m_order) {
        find.reset();
        find.bind(1, t.linkin).bind(2, t.word).bind(3, t.linkout);
        // count() always yields one row; seqserial is taken from a matching row only when that
        // count is above zero.
        const bool known = find.step() && find.int64(0) > 0;
        const qint64 serial = known ? find.int64(1) : 0;
        // Reset before the update or insert, so the search no longer holds its result.
        find.reset();
        if (known) {
            raise.reset();
            raise.bind(1, t.count).bind(2, serial).exec();
        } else {
            insert.reset();
            insert.bind(1, t.linkin).bind(2, t.word).bind(3, t.linkout).bind(4, t.count).exec();
        }
    }
    // Cleared so a second Flush does not add the same counts again.
    m_order.clear();
    m_index.clear();
}

LearnerRunResult patenglearnthrdExecute(const QString &ngramsPath, const QString &text, bool rtl)
{
    LearnerRunResult r;
    const QStringList tokens = LearnTokens(text, rtl);
    r.tokens = int(tokens.size());
    if (tokens.isEmpty() || !QFileInfo(ngramsPath).isFile())
        return r;
    SqliteDatabase db = TypeAssistFiles::OpenNgrams(ngramsPath, SqliteDatabase::ReadWrite);
    // Room for the whole change in memory: pages are written, and readers
    // shut out, only at the commit.
    db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    NgramLearner learner(db);
    for (const QString &t : tokens)
        learner.LearnNgrams(t);
    // The transaction starts only after every token is counted, so the write lock is held just for
    // Flush.
    SqliteTransaction tx(db, "BEGIN IMMEDIATE");
    learner.Flush();
    tx.commit();
    r.learnt = true;
    return r;
}

} // namespace mirevo

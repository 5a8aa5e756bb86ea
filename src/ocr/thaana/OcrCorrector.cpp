#include "ocr/thaana/OcrCorrector.h"

#include "ocr/thaana/ThaanaSoundex.h"
#include "services/SqliteDb.h"
#include "services/Vocabulary.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <vector>

namespace mirevo {

namespace {

constexpr char16_t Ibifili = 0x07A8;
constexpr char16_t Eebeefili = 0x07A9;
constexpr char16_t Laamu = 0x078D;
constexpr char16_t Lhaviyani = 0x0785;

bool isThaana(QChar c) { return c.unicode() >= 0x0780 && c.unicode() <= 0x07B1; }

// A candidate can stand for one pair: a letter, perhaps with its mark. The
// word markers and rows of the learnt word trigrams (the same table) are
// no pair.
bool isPairText(const QString &c)
{
    if (c.isEmpty() || c.size() > 2 || c[0] == u'#' || IsOcrMark(c[0]))
        return false;
    return c.size() == 1 || IsOcrMark(c[1]);
}

OcrLetterPair pairOf(const QString &c)
{
    return {c.left(1), c.mid(1, 1)};
}

// The statements of one correction, each prepared once.
class NgramQueries
{
public:
    explicit NgramQueries(SqliteDatabase &db) : m_db(db) {}

    // Runs sql (its "?" clauses already chosen) with values; the first
    // column of every row, in order.
    QStringList column(const QString &sql, const QStringList &values)
    {
        SqliteStatement &q = statement(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bind(i + 1, values[i]);
        QStringList out;
        while (q.step())
            out.append(q.text(0));
        return out;
    }

    bool any(const QString &sql, const QStringList &values)
    {
        SqliteStatement &q = statement(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bind(i + 1, values[i]);
        return q.step();
    }

    // A: the strongest followers of (prev, cur).
    QStringList followers(const QString &cur, const QString &prev)
    {
        Clauses c(QStringLiteral("SELECT linkout FROM ngrams where word like ?"), cur);
        c.add(QStringLiteral(" and linkin = ?"), prev);
        return column(c.sql + QStringLiteral(" order by strength desc limit 10;"), c.values);
    }

    // B: every follower of (prev, cur) like pattern.
    QStringList followersLike(const QString &cur, const QString &prev, const QString &pattern)
    {
        Clauses c(QStringLiteral("SELECT linkout FROM ngrams where word = ?"), cur);
        c.add(QStringLiteral(" and linkin = ?"), prev);
        c.add(QStringLiteral(" and linkout like ?"), pattern);
        return column(c.sql + QStringLiteral(" order by strength desc;"), c.values);
    }

    // C: is (prev, cur, next) a known sequence?
    bool known(const QString &cur, const QString &prev, const QString &next)
    {
        Clauses c(QStringLiteral("SELECT seqserial FROM ngrams where word = ?"), cur);
        c.add(QStringLiteral(" and linkin = ?"), prev);
        c.add(QStringLiteral(" and linkout like ?"), next);
        return any(c.sql + u';', c.values);
    }

    // D: the strongest pairs like pattern between prev and next.
    QStringList between(const QString &prev, const QString &pattern, const QString &next)
    {
        Clauses c(QStringLiteral("SELECT word FROM ngrams where linkin = ?"), prev);
        c.add(QStringLiteral(" and word like ?"), pattern);
        c.add(QStringLiteral(" and linkout = ?"), next);
        return column(c.sql + QStringLiteral(" order by strength desc limit 10;"), c.values);
    }

    // E: the strongest pairs before (pattern, next).
    QStringList predecessors(const QString &pattern, const QString &next)
    {
        Clauses c(QStringLiteral("SELECT linkin FROM ngrams where word like ?"), pattern);
        c.add(QStringLiteral(" and linkout = ?"), next);
        return column(c.sql + QStringLiteral(" order by strength desc limit 10;"), c.values);
    }

private:
    // A clause is written, and its value bound, only when the value is
    // not empty.
    struct Clauses
    {
        Clauses(const QString &head, const QString &value) : sql(head), values{value} {}
        void add(const QString &clause, const QString &value)
        {
            if (value.isEmpty())
                return;
            sql += clause;
            values.append(value);
        }
        QString sql;
        QStringList values;
    };

    SqliteStatement &statement(const QString &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, std::make_unique<SqliteStatement>(m_db, sql)).first;
        it->second->reset();
        return *it->second;
    }

    SqliteDatabase &m_db;
    std::map<QString, std::unique_ptr<SqliteStatement>> m_statements;
};

// Judges every window (previous, current, next pair) of a word against the
// letter-pair rows and replaces unlikely pairs.
void correctPairs(QList<OcrLetterPair> &pairs, NgramQueries &q)
{
    for (qsizetype k = 1; k + 1 < pairs.size(); ++k) {
        const QString prev = pairs[k - 1].text();
        const QString cur = pairs[k].text();
        const QString next = pairs[k + 1].text();
        if (next == QStringView(OcrWordEnd))
            break;
        OcrLetterPair &after = pairs[k + 1];
        QStringList l = q.followers(cur, prev);
        if (!l.isEmpty()) {
            if (l.contains(next) || q.known(cur, prev, next))
                continue;
            if (after.mark.isEmpty()) {
                // A mark the recogniser missed.
                for (const QString &c : l)
                    if (isPairText(c) && WildcardMatch(after.letter + u'*', c)) {
                        after = pairOf(c);
                        break;
                    }
                continue;
            }
            // IBIFILI and EEBEEFILI read one for the other.
            bool replaced = false;
            for (const QString &c : q.followersLike(cur, prev, after.letter + u'%')) {
                if (!isPairText(c) || c.size() < 2)
                    continue;
                if ((after.mark[0] == Ibifili && c[1] == Eebeefili) || (after.mark[0] == Eebeefili && c[1] == Ibifili)) {
                    after = pairOf(c);
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
            // LAAMU and LHAVIYANI read one for the other; else the likeliest
            // letter with this mark.
            l = q.followersLike(cur, prev, u'%' + after.mark);
            for (const QString &c : l) {
                if (!isPairText(c))
                    continue;
                if ((after.letter[0] == Laamu && c[0] == Lhaviyani) || (after.letter[0] == Lhaviyani && c[0] == Laamu)) {
                    after = pairOf(c);
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
            for (const QString &c : l)
                if (isPairText(c) && WildcardMatch(u'*' + after.mark, c)) {
                    after = pairOf(c);
                    break;
                }
            continue;
        }
        // Nothing known follows (prev, cur): judge cur, or prev, by what
        // comes before next.
        const OcrLetterPair &current = pairs[k];
        const QString pattern = current.mark.isEmpty() ? current.letter + u'%' : cur;
        l = q.predecessors(pattern, next);
        if (l.contains(prev)) {
            for (const QString &c : q.between(prev, pattern, next))
                if (isPairText(c) && c.startsWith(current.letter)) {
                    pairs[k] = pairOf(c);
                    break;
                }
        } else if (k - 1 > 0) {
            for (const QString &c : q.predecessors(cur, next))
                if (isPairText(c)) {
                    pairs[k - 1] = pairOf(c);
                    break;
                }
        }
    }
}

// A word outside the list becomes a listed word of the same sound code at
// edit distance 1, the first the list gives.
QString checkedWord(SqliteStatement &exact, SqliteStatement &alike, const QString &word)
{
    exact.reset();
    if (exact.bind(1, word).step())
        return word;
    alike.reset();
    alike.bind(1, ThaanaSoundex(word).trimmed());
    while (alike.step()) {
        const QString w = alike.text(0);
        if (EditDistance(w, word) == 1)
            return w;
    }
    return word;
}

QString trimmedBlanksAndControls(const QString &token)
{
    qsizetype from = 0, to = token.size();
    while (from < to && token[from].unicode() <= 32)
        ++from;
    while (to > from && token[to - 1].unicode() <= 32)
        --to;
    return token.mid(from, to - from);
}

} // namespace

OcrWordLists DhivehiWordLists(const QString &typeAssistFolder)
{
    // "div.swords" and the ".ngrams" of "div".
    return {typeAssistFolder + TypeAssistFileNames.at(0), typeAssistFolder + QStringLiteral("div") + TypeAssistFileNames.at(2)};
}

OcrWordLists ChooseDhivehiWordLists(const QString &userFolder, const QString &shippedFolder)
{
    const OcrWordLists user = DhivehiWordLists(userFolder);
    try {
        SqliteDatabase words = openEnciphered(user.words, DataFilePassword, SqliteDatabase::ReadOnly);
        SqliteStatement columns(words, QStringLiteral("SELECT 1 FROM pragma_table_info('d') WHERE name = 'dp';"));
        if (columns.step())
            return user;
    } catch (const std::exception &) {
        // Missing or unreadable: the shipped copies.
    }
    return DhivehiWordLists(shippedFolder);
}

QList<OcrLetterPair> OcrLetterPairs(const QString &word)
{
    QList<OcrLetterPair> pairs{{QString::fromUtf16(OcrWordStart), {}}};
    for (QChar c : word) {
        if (IsOcrMark(c))
            pairs.back().mark = c;
        else
            pairs.append({QString(c), {}});
    }
    pairs.append({QString::fromUtf16(OcrWordEnd), {}});
    return pairs;
}

void CollapseRepeatedMarks(QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(i > 0 && IsOcrMark(text[i]) && IsOcrMark(text[i - 1])))
            out += text[i];
    text = out;
}

void CorrectOcrText(QString &text, const OcrWordLists &files)
{
    SqliteDatabase words = openEnciphered(files.words, DataFilePassword, SqliteDatabase::ReadOnly);
    SqliteDatabase ngrams = openEnciphered(files.ngrams, DataFilePassword, SqliteDatabase::ReadOnly);
    SqliteStatement exact(words, QStringLiteral("SELECT w FROM d where w = ? ;"));
    SqliteStatement alike(words, QStringLiteral("SELECT w,dp FROM d where dp = ? ;"));
    NgramQueries queries(ngrams);

    QStringList tokens;
    SplitText(text, u' ', tokens);
    text.clear();
    for (const QString &token : tokens) {
        const QString word = trimmedBlanksAndControls(token);
        if (word.isEmpty())
            continue;
        // Punctuation and digits around the Thaana letters (a full stop,
        // a comma) are no part of the listed word: they stay as they are.
        qsizetype from = 0, to = word.size();
        while (from < to && !isThaana(word[from]))
            ++from;
        while (to > from && !isThaana(word[to - 1]))
            --to;
        QString core = word.mid(from, to - from);
        if (!core.isEmpty()) {
            QList<OcrLetterPair> pairs = OcrLetterPairs(core);
            correctPairs(pairs, queries);
            core.clear();
            for (const OcrLetterPair &p : pairs)
                core += p.text();
            core.remove(QString::fromUtf16(OcrWordEnd)).remove(QString::fromUtf16(OcrWordStart));
            core = checkedWord(exact, alike, trimmedBlanksAndControls(core));
        }
        text += u' ' + word.left(from) + core + word.mid(to);
    }
}

void CorrectOcrTextParallel(QString &text, const OcrWordLists &files)
{
    // The first blank at or after the middle ends the first half.
    const qsizetype n = text.size();
    qsizetype split = 0;
    for (qsizetype p = std::max<qsizetype>(n / 2, 1); p <= n; ++p)
        if (text[p - 1] == u' ') {
            split = p;
            break;
        }
    QString first = text.left(split);
    QString second = text.mid(split);
    auto firstDone = std::async(std::launch::async, [&] { CorrectOcrText(first, files); });
    auto secondDone = std::async(std::launch::async, [&] { CorrectOcrText(second, files); });
    // Both are waited for before either failure is raised.
    firstDone.wait();
    secondDone.wait();
    firstDone.get();
    secondDone.get();
    text = first + second;
}

bool WildcardMatch(const QString &pattern, const QString &text)
{
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

int EditDistance(const QString &a, const QString &b)
{
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

void SplitText(const QString &text, QChar separator, QStringList &list)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            list.append(text.mid(from));
            return;
        }
        list.append(text.mid(from, at - from));
        from = at;
        while (from < text.size() && text[from] == separator)
            ++from;
    }
}

} // namespace mirevo

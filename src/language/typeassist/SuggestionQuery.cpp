/*
 * Builds the rows of the suggestion grid from the ngrams table, whose rows are trigrams (linkin,
 * word, linkout) with a strength. NextWordSuggestions appends the followers of one word as
 * "follower=strength" lines. PhraseSuggestions reuses it for each follower of the words before the
 * caret, which yields two-word lines that SortPhraseLines then orders and cuts. WordCompletions
 * matches the last typed word as a prefix and falls back to the word list's table d.
 * SuggestionText strips the strength again when a phrase line is inserted.
 */
#include "language/typeassist/SuggestionQuery.h"

#include "language/typeassist/NgramTokens.h"
#include "language/typeassist/TypeAssistFiles.h"

#include <QRegularExpression>

#include <algorithm>

namespace mirevo::SuggestionQuery {

namespace {

// SortPhraseLines cuts to this; the SQL texts carry their own "limit 10".
constexpr int MaxSuggestions = 10;

// "where word=? [and linkin=?]", the markers left out, by strength.
QString followerSql(bool withLinkIn)
{
    // Callers bind in this order: the word as parameter 1, then linkin as parameter 2 only when
    // withLinkIn is true.
    QString sql = QStringLiteral("SELECT linkout,strength FROM ngrams where word=?");
    if (withLinkIn)
        sql += QStringLiteral(" and linkin=?");
    sql += QLatin1String(TypeAssistFiles::NotLetterPairRow);
    sql += QStringLiteral(" and linkout not in ('#.bos','#.eos') order by strength desc limit 10;");
    return sql;
}

// Gives word the capitals of typed in left-to-right text, e.g. word "cat": typed "ca" gives "cat",
// "C" gives "Cat" (one capital is not all upper), and "CA" gives "CAT". Non-letters such as digits
// do not break the all-upper case.
QString withTypedCase(const QString &word, const QString &typed)
{
    if (typed.isEmpty() || word.isEmpty() || !typed[0].isUpper())
        return word;
    bool allUpper = typed.size() > 1;
    for (QChar c : typed)
        if (c.isLetter() && !c.isUpper())
            allUpper = false;
    if (allUpper)
        return word.toUpper();
    return word.left(1).toUpper() + word.mid(1);
}

} // namespace

// Appends without clearing list; the strength is the trigram's own, read as a 64-bit number.
void NextWordSuggestions(SqliteDatabase &ngrams, const QString &word, const QString &contextWord, QStringList &list)
{
    SqliteStatement q(ngrams, followerSql(!contextWord.isEmpty()));
    q.bind(1, word);
    if (!contextWord.isEmpty())
        q.bind(2, contextWord);
    while (q.step())
        list.append(q.text(0) + u'=' + QString::number(q.int64(1)));
}

QStringList PhraseSuggestions(SqliteDatabase &ngrams, const QString &phraseContext, bool rtl)
{
    const PhraseContextWords ctx = PhraseContext(phraseContext, rtl);
    if (ctx.l1.isEmpty())
        return {};
    QStringList candidates;
    {
        // l1 is matched as the word and l2 as its linkin, so l2 comes before l1 in the text.
        SqliteStatement q(ngrams, followerSql(!ctx.l2.isEmpty()));
        q.bind(1, ctx.l1);
        if (!ctx.l2.isEmpty())
            q.bind(2, ctx.l2);
        while (q.step()) {
            const QString c = q.text(0);
            // Without a linkin the same follower can come back once per context, so each is kept
            // once, in strength order.
            if (!candidates.contains(c))
                candidates.append(c);
        }
    }
    QStringList out;
    for (const QString &c : candidates) {
        QStringList followers;
        // Each candidate's followers are looked up with l1 as linkin: up to 10 candidates times 10
        // followers gives 100 lines. The strength in a line is the second word's only.
        NextWordSuggestions(ngrams, c, ctx.l1, followers);
        for (const QString &f : followers)
            out.append(c + u' ' + f);
    }
    SortPhraseLines(out);
    return out;
}

QStringList WordCompletions(SqliteDatabase &ngrams, SqliteDatabase *words, const QString &wordPrefix, bool rtl)
{
    // "the ca" gives "ca". With a trailing blank the last part is the finished word before it.
    const QStringList parts = wordPrefix.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString typed = parts.back();
    // Right-to-left text is matched as typed. The escaped prefix plus '%' matches every word
    // starting with it.
    const QString pattern = TypeAssistFiles::EscapeLike(rtl ? typed : typed.toLower()) + u'%';
    QStringList found;
    {
        // One row per word: the strongest trigram of each decides its place.
        SqliteStatement q(ngrams, QStringLiteral("SELECT word,max(strength) FROM ngrams where word like ? escape '\\' "
                                                 "and word not in ('#.bos','#.eos')")
                                      + QLatin1String(TypeAssistFiles::NotLetterPairRow)
                                      + QStringLiteral(" group by word order by 2 desc, word limit 10;"));
        q.bind(1, pattern);
        while (q.step())
            found.append(q.text(0));
    }
    // The word list is asked only when the ngrams table knows no word with this prefix.
    if (found.isEmpty() && words) {
        SqliteStatement q(*words, QStringLiteral("select w from d where w like ? escape '\\' limit 10;"));
        q.bind(1, pattern);
        while (q.step()) {
            const QString w = q.text(0);
            if (!found.contains(w))
                found.append(w);
        }
    }
    if (!rtl)
        for (QString &w : found)
            w = withTypedCase(w, typed);
    // Recasing can merge words stored in different cases, e.g. "cat" and "Cat" both become "Cat";
    // the first one is kept.
    found.removeDuplicates();
    return found;
}

void SortPhraseLines(QStringList &lines)
{
    // Without '=', lastIndexOf gives -1, so the whole line is the value.
    auto valueOf = [](const QString &line) { return QStringView(line).mid(line.lastIndexOf(u'=') + 1); };
    // Being stable, the sort keeps lines of equal strength in the order the lookups produced them.
    std::stable_sort(lines.begin(), lines.end(), [&](const QString &a, const QString &b) {
        bool okA = false, okB = false;
        const qint64 va = valueOf(a).toLongLong(&okA), vb = valueOf(b).toLongLong(&okB);
        if (okA && okB)
            return va > vb;
        if (okA != okB)
            return okA;  // numbers before the rest
        return valueOf(a).compare(valueOf(b)) < 0;
    });
    if (lines.size() > MaxSuggestions)
        lines.resize(MaxSuggestions);
}

QString SuggestionText(const QString &line, int mode)
{
    if (mode != Phrases)
        return line;
    const qsizetype eq = line.lastIndexOf(u'=');
    // "good day=12" gives "good day"; word mode returns lines unchanged.
    return eq < 0 ? line : line.left(eq);
}

} // namespace mirevo::SuggestionQuery

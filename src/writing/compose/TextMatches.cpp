#include "writing/compose/TextMatches.h"

#include "engine/editing/TextFlow.h"

namespace mirevo {

namespace {

bool wordChar(QChar c) { return engine::TextFlow::isWordChar(c); }

QString flatNeedle(const QString &needle)
{
    QString n = needle;
    n.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return n;
}

// The whole-word test of findText; `before` is the character in front of
// the match (null for none).
bool wholeWordAt(const QString &hay, int a, int z, QChar before)
{
    auto charAt = [&hay](int i) { return i >= 0 && i < hay.size() ? hay[i] : QChar(); };
    const bool beforeWord = !before.isNull() && wordChar(before);
    const bool firstWord = a < hay.size() && wordChar(hay[a]);
    const bool lastWord = z > 0 && wordChar(charAt(z - 1));
    const bool afterWord = z < hay.size() && wordChar(hay[z]);
    return (!beforeWord || !firstWord) && (!afterWord || !lastWord) && !(a < hay.size() && hay[a].isMark())
        && !(z < hay.size() && hay[z].isMark());
}

// Next match at or after from; with `follows` the character before a match
// starting exactly at `from` is `follows` rather than the text's.
TextMatch nextMatch(const QString &hay, const QString &n, bool wholeWords, int from, int to, QChar follows, bool useFollows)
{
    while (from <= to - int(n.size())) {
        const qsizetype at = hay.indexOf(n, from, Qt::CaseInsensitive);
        if (at < 0 || at + n.size() > to)
            return {-1, -1};
        const int a = int(at), z = int(at + n.size());
        const QChar before = useFollows && a == from ? follows : (a > 0 ? hay[a - 1] : QChar());
        if (!wholeWords || wholeWordAt(hay, a, z, before))
            return {a, z};
        from = a + 1;
    }
    return {-1, -1};
}

} // namespace

TextMatch FindFirstMatch(const QString &hay, const QString &needle, bool wholeWords, int from, int to)
{
    const QString n = flatNeedle(needle);
    if (n.isEmpty())
        return {-1, -1};
    return nextMatch(hay, n, wholeWords, qMax(0, from), qMin(int(hay.size()), to), QChar(), false);
}

QList<TextMatch> FindAllMatches(const QString &hay, const QString &needle, bool wholeWords, int from, int to,
                                const QString *replacement)
{
    QList<TextMatch> out;
    const QString n = flatNeedle(needle);
    if (n.isEmpty())
        return out;
    to = qMin(int(hay.size()), to);
    int at = qMax(0, from);
    // With a replacement: the character in front of `at` once the matches
    // before it are replaced.
    QChar before = at > 0 && at <= hay.size() ? hay[at - 1] : QChar();
    for (;;) {
        const TextMatch m = nextMatch(hay, n, wholeWords, at, to, before, replacement != nullptr);
        if (m.start < 0)
            break;
        out.append(m);
        if (replacement) {
            const QChar inFront = m.start == at ? before : hay[m.start - 1];
            before = replacement->isEmpty() ? inFront : replacement->back();
        }
        at = m.end;
    }
    return out;
}

} // namespace mirevo

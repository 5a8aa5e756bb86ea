/*
 * Splits text into type-assist tokens. NgramTokens walks the characters, opening a piece at the
 * first non-space and closing it at white space or a full stop, and addPiece trims the piece's
 * punctuation. LearnTokens and PhraseContext build on that list.
 */
#include "language/typeassist/NgramTokens.h"

#include "language/typeassist/TypeAssistFiles.h"

namespace mirevo {

namespace {

void addPiece(QStringList &out, QStringView piece)
{
    qsizetype a = 0, z = piece.size();
    // Only the ends are trimmed: "(don't)," gives don't, and a piece made only of punctuation
    // gives nothing.
    while (a < z && piece[a].isPunct())
        ++a;
    while (z > a && piece[z - 1].isPunct())
        --z;
    if (z > a)
        out.append(piece.mid(a, z - a).toString());
}

} // namespace

QStringList NgramTokens(const QString &text, bool rtl)
{
    const QString t = rtl ? text : text.toLower();
    QStringList out;
    const QString eos = QString::fromUtf16(TypeAssistFiles::EndOfSentence);
    // start is -1 while no piece is open.
    qsizetype start = -1;
    auto flush = [&](qsizetype end) {
        if (start >= 0)
            addPiece(out, QStringView(t).mid(start, end - start));
        start = -1;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isSpace()) {
            flush(i);
        } else if (c == u'.') {
            flush(i);
            out.append(eos);
        } else if (start < 0) {
            start = i;
        }
    }
    flush(t.size());
    return out;
}

QStringList LearnTokens(const QString &text, bool rtl)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // "hello world" becomes "hello world." and gives hello, world, #.eos; blank text gives no
    // tokens at all.
    if (!t.endsWith(u'.'))
        t.append(u'.');
    return NgramTokens(t, rtl);
}

PhraseContextWords PhraseContext(const QString &wordsBeforeCaret, bool rtl)
{
    const QStringList tokens = NgramTokens(wordsBeforeCaret, rtl);
    const QString eos = QString::fromUtf16(TypeAssistFiles::EndOfSentence);
    const QString bos = QString::fromUtf16(TypeAssistFiles::BeginOfSentence);
    PhraseContextWords w;
    if (tokens.isEmpty())
        return w;
    w.l1 = tokens.back();
    if (w.l1 == eos)
        return {};
    // "Done. Next" gives l2 #.bos and l1 next; a single word leaves l2 empty.
    if (tokens.size() > 1)
        w.l2 = tokens[tokens.size() - 2] == eos ? bos : tokens[tokens.size() - 2];
    return w;
}

} // namespace mirevo

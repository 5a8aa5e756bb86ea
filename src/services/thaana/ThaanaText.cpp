#include "services/thaana/ThaanaText.h"

#include <QStringView>

namespace mirevo {

namespace {

constexpr QStringView VowelSet = u"eiouEIOUwWc";
constexpr QStringView ConsonantSet = u"hsnrblkvmfdgjCzTDtpyN'";
constexpr QStringView BreakSet = u" .,?!";

// A missing character is QChar(0), which is blank and in no set.
bool isBlank(QChar c) { return c.unicode() <= 32; }
bool inSet(QStringView set, QChar c) { return c.unicode() != 0 && set.contains(c); }
bool inSet(QStringView set, const QString &piece) { return piece.size() == 1 && set.contains(piece.at(0)); }

QChar fromEnd(const QString &s, int n) { return s.size() >= n ? s.at(s.size() - n) : QChar(0); }

void dropOne(QString &out)
{
    if (!out.isEmpty())
        out.chop(1);
}

} // namespace

QString LatinToPhonetic(const QString &latin)
{
    QString out;
    out.reserve(latin.size() + latin.size() / 2);
    for (qsizetype i = 0; i < latin.size(); ++i) {
        QChar ch = latin.at(i);
        const QChar last = fromEnd(out, 1);
        const QChar second = fromEnd(out, 2);
        const QChar third = fromEnd(out, 3);
        const QChar previousInput = i > 0 ? latin.at(i - 1) : QChar(0);
        bool marked = false;

        // 1. "c" only marks a following "h".
        if (ch == u'c')
            continue;
        // 2.
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
        // 3.
        if (ch == u'w')
            ch = u'V';
        else if (ch == u'x')
            ch = u'R';
        QString piece(ch);
        // 4. Vowel at word start: ALIFU carrying the vowel sign.
        if (isBlank(last)) {
            if (piece == u"a")
                piece = QStringLiteral("aw");
            else if (piece == u"e")
                piece = QStringLiteral("ae");
            else if (piece == u"u")
                piece = QStringLiteral("au");
            else if (piece == u"i")
                piece = QStringLiteral("ai");
            else if (piece == u"o")
                piece = QStringLiteral("ao");
        }
        // 5.
        if (piece == u"a" && !isBlank(last))
            piece = QStringLiteral("w");
        // 6., 7.
        const bool afterAnything = isBlank(last) || inSet(VowelSet, last) || inSet(ConsonantSet, last);
        if (piece == u"d" && afterAnything)
            piece = QStringLiteral("D");
        if (piece == u"t" && afterAnything)
            piece = QStringLiteral("T");
        // 8.
        if (piece == u"h" && last == u's' && !isBlank(second)) {
            dropOne(out);
            piece = QStringLiteral("S");
            marked = true;
        }
        // 9.
        if (piece == u"h" && last == u's' && isBlank(second)) {
            dropOne(out);
            piece = QStringLiteral("x");
            marked = true;
        }
        // 10.
        if (piece == u"h" && last == u'l') {
            dropOne(out);
            piece = QStringLiteral("L");
            marked = true;
        }
        // 11.
        if (piece == u"h" && (last == u't' || last == u'T')) {
            dropOne(out);
            piece = QStringLiteral("t");
            marked = true;
        }
        // 12.
        if (piece == u"h" && previousInput == u'c') {
            piece = QStringLiteral("C");
            marked = true;
        }
        // 13.
        if (piece == u"n" && last == u'g') {
            dropOne(out);
            piece = QStringLiteral("N");
            marked = true;
        }
        // 14.
        if (piece == u"h" && (last == u'd' || last == u'D')) {
            dropOne(out);
            piece = QStringLiteral("d");
            marked = true;
        }
        // 15.
        if (piece == u"h" && last == u'k') {
            dropOne(out);
            piece = QStringLiteral("K");
            marked = true;
        }
        // 16.
        if (piece == u"h" && last == u'g') {
            dropOne(out);
            piece = QStringLiteral("G");
            marked = true;
        }
        // 17. - 21. Long vowels.
        if (piece == u"w" && last == u'w') {
            dropOne(out);
            piece = QStringLiteral("W");
        }
        if (piece == u"y" && last == u'e') {
            dropOne(out);
            piece = QStringLiteral("E");
        }
        if (piece == u"e" && last == u'e') {
            dropOne(out);
            piece = QStringLiteral("I");
        }
        if (piece == u"o" && last == u'o') {
            dropOne(out);
            piece = QStringLiteral("U");
        }
        if (piece == u"w" && last == u'o') {
            dropOne(out);
            piece = QStringLiteral("O");
        }
        // 22.
        if ((last == u's' || last == u'n' || last == u't') && (inSet(ConsonantSet, piece) || inSet(BreakSet, piece)))
            piece.prepend(u'c');
        // 23.
        if (piece == u"i" && last == u'w') {
            dropOne(out);
            piece = QStringLiteral("wtc");
        }
        // 24. Doubled consonant.
        if (piece.size() == 1 && piece.at(0) == last && inSet(ConsonantSet, last)) {
            dropOne(out);
            piece.prepend(QStringLiteral("ac"));
        }
        // 25.
        if (piece.contains(QStringLiteral("ac")) && inSet(ConsonantSet, last) && second == u'c') {
            dropOne(out);
            dropOne(out);
            piece = QStringLiteral("Sc");
        }
        // 26.
        if (inSet(BreakSet, piece) && last == u'h' && inSet(VowelSet, second)) {
            dropOne(out);
            piece.prepend(QStringLiteral("ac"));
        }
        // 27. Vowel after a different vowel gets its own ALIFU.
        if (inSet(VowelSet, last) && piece != QString(last)) {
            if (piece == u"w")
                piece = QStringLiteral("aw");
            else if (piece == u"i")
                piece = QStringLiteral("ai");
            else if (piece == u"e")
                piece = QStringLiteral("ae");
            else if (piece == u"u")
                piece = QStringLiteral("au");
            else if (piece == u"o")
                piece = QStringLiteral("ao");
        }
        // 28.
        if (piece == u"y" && last == u'w')
            piece = QStringLiteral("ai");
        // 29.
        if (piece == u"i" && last == u'i') {
            dropOne(out);
            piece = QStringLiteral("I");
        }
        // 30.
        if (inSet(BreakSet, piece) && last == u'e' && second == u'v' && third == u'I') {
            dropOne(out);
            out.append(QStringLiteral("eae"));
        }
        // 31.
        if (piece.contains(u'\'')) {
            if (!inSet(VowelSet, last))
                piece.replace(u'\'', u'c');
            else
                piece.remove(u'\'');
        }
        // 32.
        if (inSet(ConsonantSet, piece) && last == u'c' && second == u'c' && third == u'n') {
            dropOne(out);
            dropOne(out);
        }
        // 33. Sukun between two consonants.
        if (inSet(ConsonantSet, piece) && inSet(ConsonantSet, last) && piece != QString(last) && last != u'r'
            && !marked)
            piece.prepend(u'c');
        // 34. Sukun on a word-final consonant.
        if (inSet(BreakSet, piece) && inSet(ConsonantSet, last) && last != u'r')
            piece.prepend(u'c');
        // 35.
        out.append(piece);
    }
    return out;
}

namespace {

char16_t phoneticLetter(char16_t c)
{
    if (c <= 32)
        return 0x0020;
    switch (c) {
    case u',': return 0x060C;
    case u'?': return 0x061F;
    case u'a': return 0x0787;
    case u'A': return 0x07A2;
    case u'b': return 0x0784;
    case u'B': return 0x079E;
    case u'c': return 0x07B0;
    case u'C': return 0x0797;
    case u'd': return 0x078B;
    case u'D': return 0x0791;
    case u'e': return 0x07AC;
    case u'E': return 0x07AD;
    case u'f': return 0x078A;
    case u'F': return 0x079F;
    case u'g': return 0x078E;
    case u'G': return 0x07A3;
    case u'h': return 0x0780;
    case u'H': return 0x0799;
    case u'i': return 0x07A8;
    case u'I': return 0x07A9;
    case u'j': return 0x0796;
    case u'J': return 0x079B;
    case u'k': return 0x0786;
    case u'K': return 0x079A;
    case u'l': return 0x078D;
    case u'L': return 0x0785;
    case u'm': return 0x0789;
    case u'M': return 0x0789;
    case u'n': return 0x0782;
    case u'N': return 0x078F;
    case u'o': return 0x07AE;
    case u'O': return 0x07AF;
    case u'p': return 0x0795;
    case u'P': return 0x0795;
    case u'q': return 0x07A4;
    case u'Q': return 0xFDF2;
    case u'r': return 0x0783;
    case u'R': return 0x079C;
    case u's': return 0x0790;
    case u'S': return 0x0781;
    case u't': return 0x078C;
    case u'T': return 0x0793;
    case u'u': return 0x07AA;
    case u'U': return 0x07AB;
    case u'v': return 0x0788;
    case u'V': return 0x07A5;
    case u'w': return 0x07A6;
    case u'W': return 0x07A7;
    case u'x': return 0x079D;
    case u'X': return 0x0798;
    case u'y': return 0x0794;
    case u'Y': return 0x07A0;
    case u'z': return 0x0792;
    case u'Z': return 0x07A1;
    default: return c;
    }
}

bool isPunctuationOrNumber(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_Other:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Calls fn(codePoint, index, length) for each code point; a lone surrogate
// is passed as itself.
template <typename Fn>
void forEachCodePoint(const QString &text, Fn fn)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            fn(char32_t(c.unicode()), i, 1);
            ++i;
        }
    }
}

} // namespace

QString PhoneticToThaana(const QString &phonetic)
{
    QString out(phonetic.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < phonetic.size(); ++i)
        out[i] = QChar(phoneticLetter(phonetic.at(i).unicode()));
    return out;
}

QString CapitalizeWords(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        const bool upper = i == 0 || out.at(i - 1).unicode() == 32;
        if (upper && c >= u'a' && c <= u'z')
            out[i] = QChar(c - 32);
        else if (!upper && c >= u'A' && c <= u'Z')
            out[i] = QChar(c + 32);
    }
    return out;
}

bool HasPunctuationOrDigit(const QString &text)
{
    bool found = false;
    forEachCodePoint(text, [&](char32_t c, qsizetype, int) { found = found || isPunctuationOrNumber(c); });
    return found;
}

QString StripPunctuationAndDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype i, int len) {
        if (!isPunctuationOrNumber(c))
            out.append(text.constData() + i, len);
    });
    return out;
}

QString WideReplace(const QString &text, const QString &pattern, const QString &replacement, int flags)
{
    if (text.isEmpty())
        return QString();
    if (pattern.isEmpty())
        return text;
    QString out = text;
    if (flags & WideReplaceAll)
        return out.replace(pattern, replacement, Qt::CaseSensitive);
    const qsizetype at = out.indexOf(pattern, 0, Qt::CaseSensitive);
    if (at >= 0)
        out.replace(at, pattern.size(), replacement);
    return out;
}

} // namespace mirevo

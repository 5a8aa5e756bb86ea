/*
 * Converts typed Latin into phonetic-keyboard letters and those into Thaana, and tests or strips
 * text by Unicode category. LatinToPhonetic walks the input once, turning each character into a
 * small Piece that an ordered chain of numbered rules may rewrite, prefix or replace. The rules
 * look back at up to three characters already written to out and may drop some of them when
 * letters merge. PhoneticToThaana is a separate one-to-one table lookup on that result. The
 * punctuation helpers share one code-point walker that keeps surrogate pairs whole.
 */
#include "services/thaana/ThaanaText.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace mirevo {

namespace {

// The three sets of the rules, as literal strings.
enum CharSet { VowelSet, ConsonantSet, BreakSet };
// The array order matches the CharSet enum, so inSet indexes it directly; 'c' is listed among the
// vowels and the apostrophe among the consonants, and every rule that tests these sets treats them
// that way.
constexpr const char16_t *SetText[] = {u"eiouEIOUwWc", u"hsnrblkvmfdgjCzTDtpyN'", u" .,?!"};

// A missing character is 0, which is blank and in no set.
bool isBlank(char16_t c) { return c <= 32; }

// The tables are built once, on the first call; 0 and every character of 128 or above are in no
// set.
bool inSet(CharSet set, char16_t c)
{
    // The sets hold ASCII only; a table answers without a search.
    static const auto tables = [] {
        std::array<std::array<bool, 128>, 3> t{};
        for (int s = 0; s < 3; ++s)
            for (const char16_t *p = SetText[s]; *p; ++p)
                t[s][*p] = true;
        return t;
    }();
    return c != 0 && c < 128 && tables[set][c];
}

// The piece that one input character appends: a few characters at most,
// kept on the stack.
class Piece {
public:
    explicit Piece(char16_t c) : m_size(1) { m_text[0] = c; }
    // Only a one-character piece matches, so once a rule has set or prefixed a longer piece, later
    // rules that use is or isIn stop firing for this input; this is why rule 22 and rule 33 never
    // both add a sukun.
    bool is(char16_t c) const { return m_size == 1 && m_text[0] == c; }
    bool isIn(CharSet set) const { return m_size == 1 && inSet(set, m_text[0]); }
    // The piece as a whole is not the one character c.
    bool differsFrom(char16_t c) const { return !is(c); }
    void set(QStringView s)
    {
        m_size = int(s.size());
        std::copy(s.utf16(), s.utf16() + s.size(), m_text);
    }
    // Shifts the existing characters right by s.size() and puts s in front: 'k' with "ac" gives
    // "ack".
    void prepend(QStringView s)
    {
        std::move_backward(m_text, m_text + m_size, m_text + m_size + s.size());
        std::copy(s.utf16(), s.utf16() + s.size(), m_text);
        m_size += int(s.size());
    }
    bool contains(QStringView s) const { return view().contains(s); }
    bool contains(char16_t c) const { return view().contains(QChar(c)); }
    void replaceAll(char16_t from, char16_t to)
    {
        std::replace(m_text, m_text + m_size, from, to);
    }
    // Erase-remove: the kept characters close up and m_size shrinks by the number removed.
    void removeAll(char16_t c) { m_size = int(std::remove(m_text, m_text + m_size, c) - m_text); }
    QStringView view() const { return QStringView(m_text, m_size); }

private:
    // Not terminated; m_size counts the units in use.
    char16_t m_text[16];
    int m_size;
};

// The n-th character from the end, 1 being the last; 0 when s is shorter, which isBlank treats as
// a word boundary, so the start of the text acts like a space.
char16_t fromEnd(const QString &s, int n) { return s.size() >= n ? s.at(s.size() - n).unicode() : 0; }

// Does nothing when out is empty, so a rule that drops near the start removes only what is there.
void dropOne(QString &out)
{
    if (!out.isEmpty())
        out.chop(1);
}

} // namespace

// Worked through for "ahmad": the leading 'a' becomes "aw" (rule 4), 'h' is appended as is, 'm'
// after the consonant h becomes "cm" (rule 33), 'a' after m becomes "w" (rule 5) and 'd' after
// that vowel becomes "D" (rule 6), giving "awhcmwD".
QString LatinToPhonetic(const QString &latin)
{
    QString out;
    // Only an estimate for the prefixes the rules add; the string still grows if more is needed.
    out.reserve(latin.size() + latin.size() / 2 + 4);
    for (qsizetype i = 0; i < latin.size(); ++i) {
        char16_t ch = latin.at(i).unicode();
        // Read once per input character, before any rule drops from out: later rules still see a
        // character an earlier rule already removed, e.g. after rule 8 drops the 's' of "ash",
        // last is still 's'.
        const char16_t last = fromEnd(out, 1);
        const char16_t second = fromEnd(out, 2);
        const char16_t third = fromEnd(out, 3);
        // Taken from the input rather than out, so rule 12 still sees a 'c' that rule 1 skipped.
        const char16_t previousInput = i > 0 ? latin.at(i - 1).unicode() : 0;
        // Set by the merging rules 8 to 16; rule 33 then adds no sukun before the merged letter.
        bool marked = false;

        // 1. "c" only marks a following "h".
        if (ch == u'c')
            continue;
        // 2.
        if (ch >= u'A' && ch <= u'Z')
            ch = char16_t(ch + 32);
        // 3.
        if (ch == u'w')
            ch = u'V';
        else if (ch == u'x')
            ch = u'R';
        // Starts as the single, lowercased and remapped input character; the rules below may turn
        // it into several.
        Piece piece(ch);
        // 4. Vowel at word start: ALIFU carrying the vowel sign.
        if (isBlank(last)) {
            if (piece.is(u'a'))
                piece.set(u"aw");
            else if (piece.is(u'e'))
                piece.set(u"ae");
            else if (piece.is(u'u'))
                piece.set(u"au");
            else if (piece.is(u'i'))
                piece.set(u"ai");
            else if (piece.is(u'o'))
                piece.set(u"ao");
        }
        // 5.
        if (piece.is(u'a') && !isBlank(last))
            piece.set(u"w");
        // 6., 7.
        const bool afterAnything = isBlank(last) || inSet(VowelSet, last) || inSet(ConsonantSet, last);
        // afterAnything is false only when the previous output character is non-blank and in
        // neither set, such as '.' or a digit, so d after a space, vowel or consonant becomes D.
        if (piece.is(u'd') && afterAnything)
            piece.set(u"D");
        if (piece.is(u't') && afterAnything)
            piece.set(u"T");
        // 8.
        if (piece.is(u'h') && last == u's' && !isBlank(second)) {
            // Inside a word s and h merge: "ash" gives "aw" followed by "S", i.e. "awS".
            dropOne(out);
            piece.set(u"S");
            marked = true;
        }
        // 9.
        if (piece.is(u'h') && last == u's' && isBlank(second)) {
            // At a word start "sh" becomes "x" alone: "sh" gives "x".
            dropOne(out);
            piece.set(u"x");
            marked = true;
        }
        // 10.
        if (piece.is(u'h') && last == u'l') {
            dropOne(out);
            piece.set(u"L");
            marked = true;
        }
        // 11.
        if (piece.is(u'h') && (last == u't' || last == u'T')) {
            // Also matches T, since rule 7 may already have turned the t into T.
            dropOne(out);
            piece.set(u"t");
            marked = true;
        }
        // 12.
        if (piece.is(u'h') && previousInput == u'c') {
            // Nothing to drop: the 'c' was never written because of rule 1.
            piece.set(u"C");
            marked = true;
        }
        // 13.
        if (piece.is(u'n') && last == u'g') {
            dropOne(out);
            piece.set(u"N");
            marked = true;
        }
        // 14.
        if (piece.is(u'h') && (last == u'd' || last == u'D')) {
            dropOne(out);
            piece.set(u"d");
            marked = true;
        }
        // 15.
        if (piece.is(u'h') && last == u'k') {
            dropOne(out);
            piece.set(u"K");
            marked = true;
        }
        // 16.
        if (piece.is(u'h') && last == u'g') {
            dropOne(out);
            piece.set(u"G");
            marked = true;
        }
        // 17. - 21. Long vowels.
        if (piece.is(u'w') && last == u'w') {
            // In "aa" the second a became w by rule 5, meets the first a's w, and the pair becomes
            // W: "aa" gives "aW".
            dropOne(out);
            piece.set(u"W");
        }
        if (piece.is(u'y') && last == u'e') {
            dropOne(out);
            piece.set(u"E");
        }
        if (piece.is(u'e') && last == u'e') {
            dropOne(out);
            piece.set(u"I");
        }
        if (piece.is(u'o') && last == u'o') {
            dropOne(out);
            piece.set(u"U");
        }
        if (piece.is(u'w') && last == u'o') {
            dropOne(out);
            piece.set(u"O");
        }
        // 22.
        if ((last == u's' || last == u'n' || last == u't') && (piece.isIn(ConsonantSet) || piece.isIn(BreakSet)))
            piece.prepend(u"c");
        // 23.
        if (piece.is(u'i') && last == u'w') {
            // The w is dropped and "wtc" written instead: "ai" gives "a" plus "wtc", i.e. "awtc".
            dropOne(out);
            piece.set(u"wtc");
        }
        // 24. Doubled consonant.
        if (piece.is(last) && inSet(ConsonantSet, last)) {
            // The first copy is dropped and the piece becomes "ac" plus the consonant, so "akk"
            // gives "awack".
            dropOne(out);
            piece.prepend(u"ac");
        }
        // 25.
        if (piece.contains(u"ac") && inSet(ConsonantSet, last) && second == u'c') {
            // Drops both last and the 'c' written before it.
            dropOne(out);
            dropOne(out);
            piece.set(u"Sc");
        }
        // 26.
        if (piece.isIn(BreakSet) && last == u'h' && inSet(VowelSet, second)) {
            // The h is dropped and "ac" is put before the break character.
            dropOne(out);
            piece.prepend(u"ac");
        }
        // 27. Vowel after a different vowel gets its own ALIFU.
        if (inSet(VowelSet, last) && piece.differsFrom(last)) {
            // For "ou", rule 4 gives "ao", then u after o becomes "au", giving "aoau".
            if (piece.is(u'w'))
                piece.set(u"aw");
            else if (piece.is(u'i'))
                piece.set(u"ai");
            else if (piece.is(u'e'))
                piece.set(u"ae");
            else if (piece.is(u'u'))
                piece.set(u"au");
            else if (piece.is(u'o'))
                piece.set(u"ao");
        }
        // 28.
        if (piece.is(u'y') && last == u'w')
            piece.set(u"ai");
        // 29.
        if (piece.is(u'i') && last == u'i') {
            // For "bii" the first i is dropped and "I" written, giving "bI".
            dropOne(out);
            piece.set(u"I");
        }
        // 30.
        if (piece.isIn(BreakSet) && last == u'e' && second == u'v' && third == u'I') {
            // Writes "eae" straight to out; the break piece itself is still appended after it at
            // the end.
            dropOne(out);
            out.append(u"eae");
        }
        // 31.
        if (piece.contains(u'\'')) {
            // An apostrophe becomes the sukun c after a non-vowel and vanishes after a vowel.
            if (!inSet(VowelSet, last))
                piece.replaceAll(u'\'', u'c');
            else
                piece.removeAll(u'\'');
        }
        // 32.
        if (piece.isIn(ConsonantSet) && last == u'c' && second == u'c' && third == u'n') {
            dropOne(out);
            dropOne(out);
        }
        // 33. Sukun between two consonants.
        if (piece.isIn(ConsonantSet) && inSet(ConsonantSet, last) && piece.differsFrom(last) && last != u'r'
            && !marked)
            piece.prepend(u"c");
        // 34. Sukun on a word-final consonant.
        if (piece.isIn(BreakSet) && inSet(ConsonantSet, last) && last != u'r')
            piece.prepend(u"c");
        // 35.
        out.append(piece.view());
    }
    return out;
}

namespace {

// Characters not listed, including every non-ASCII unit and each half of a surrogate pair, come
// back unchanged; m and M, and p and P, give the same result.
char16_t phoneticLetter(char16_t c)
{
    // line breaks and tabs of pasted text survive; other controls are blanks
    if (c == u'\r' || c == u'\n' || c == u'\t')
        return c;
    // Space and every other control character become a plain space.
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

// Connector punctuation (Pc, such as '_') is left out on purpose of the list above and counts as
// neither.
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
        // A high surrogate followed by a low one is one code point of length 2; a high surrogate
        // at the end, or a low surrogate alone, is passed as its own unit.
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
    // Same length as the input: one UTF-16 unit in, one out.
    QString out(phonetic.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < phonetic.size(); ++i)
        out[i] = QChar(phoneticLetter(phonetic.at(i).unicode()));
    return out;
}

// Only a space (32) starts a word, not a tab or newline: "hello WORLD\tFOO" gives "Hello
// World\tfoo".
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
    // The || skips the category lookup after the first hit, but the walk still visits every code
    // point.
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
    // Empty text gives a null QString rather than text itself.
    if (text.isEmpty())
        return QString();
    if (pattern.isEmpty())
        return text;
    QString out = text;
    // Tests bit 0 only; other bits are ignored. "a-b-c" with "-" and "+" gives "a+b+c" here and
    // "a+b-c" below.
    if (flags & WideReplaceAll)
        return out.replace(pattern, replacement, Qt::CaseSensitive);
    const qsizetype at = out.indexOf(pattern, 0, Qt::CaseSensitive);
    if (at >= 0)
        out.replace(at, pattern.size(), replacement);
    return out;
}

} // namespace mirevo

/*
 * Turns the list attributes of a cover into item marker text. MarkerFor builds one marker from a
 * style code, an item index and a start number, choosing decimal, letter, Arabic-Indic digit or
 * Roman forms; ItemMarkers runs it over ListItems and appends the cover's separator, while bullet
 * lists get one repeated marker instead. Numbers are summed in 128 bits so a start near the 64-bit
 * limit plus an index cannot overflow. The alphabets are built once, on first use, in function
 * statics.
 */
#include "writing/lists/ListModel.h"

#include "engine/dom/Element.h"

#include <limits>

namespace mirevo {

namespace {

using Wide = __int128;

// Digits come from the absolute remainder, since % on a negative value gives a negative digit: -12
// yields 2, then 1, then the sign, "-12".
QString decimal(Wide v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    QString digits;
    while (v != 0) {
        const int d = int(v % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        v /= 10;
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

// Letter `k` (0-based) of the sequence a .. z, aa .. zz, aaa ... of an
// alphabet of `letters`, each letter followed by `mark` (may be empty).
QString repeated(const QStringList &letters, Wide k)
{
    // Position k in the endless sequence is letter k mod n, written k / n + 1 times. With 26
    // letters, k 0 gives "a" and k 27 gives "bb".
    const Wide n = letters.size();
    const QString &letter = letters.at(int(k % n));
    const Wide times = k / n + 1;
    QString out;
    out.reserve(int(letter.size() * times));
    for (Wide i = 0; i < times; ++i)
        out += letter;
    return out;
}

QString letterMarker(const QStringList &letters, qint64 index, qint64 lstart)
{
    const Wide n = letters.size();
    Wide k;
    // Example: lstart 30 with 26 letters gives k 26 for the first item, "aa".
    if (lstart > n) {
        // The first item already starts the doubled letters.
        k = n + index;
    } else {
        // Example: lstart 3 and index 24 give m 27, k 26, "aa"; lstart 0 with index 0 gives m 0
        // and an empty marker.
        const Wide m = Wide(lstart) + index;
        if (m < 1)
            return {};
        k = m - 1;
    }
    return repeated(letters, k);
}

// count consecutive code points from first, each followed by mark.
QStringList alphabet(char16_t first, int count, const QString &mark = {})
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString(QChar(char16_t(first + i))) + mark;
    return out;
}

const QStringList &lowerLatin()
{
    static const QStringList a = alphabet(u'a', 26);
    return a;
}

const QStringList &upperLatin()
{
    static const QStringList a = alphabet(u'A', 26);
    return a;
}

const QStringList &thaana()
{
    static const QStringList a = alphabet(0x0780, 24);
    return a;
}

const QStringList &arabicLetters()
{
    static const QStringList a = [] {
        QStringList out;
        // Each letter carries a zero-width non-joiner, so repeated letters do not join one
        // another.
        for (QChar c : ArabicListLetters)
            out << QString(c) + QChar(0x200C);
        return out;
    }();
    return a;
}

int styleOf(QStringView text)
{
    const qint64 v = ListNumber(text);
    // A code outside int, like an unreadable one, becomes 0, which MarkerFor answers with an empty
    // marker.
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? 0 : int(v);
}

} // namespace

QString BulletFor(bool rtl, int index)
{
    if (index < 0 || index >= BulletCount)
        return {};
    // BulletChars holds the left-to-right bullets first, then the right-to-left ones.
    return BulletChars.mid((rtl ? BulletCount : 0) + index, 1);
}

QString IntToRoman(qint64 value, bool upperCase)
{
    static const struct {
        qint64 value;
        const char *numeral;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},   {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    // Greedy: each value is taken as often as it fits, largest first, so 1994 gives M, CM, XC, IV.
    // Zero or a negative value never enters the loop.
    for (const auto &t : table) {
        while (value >= t.value) {
            out += QLatin1StringView(t.numeral);
            value -= t.value;
        }
    }
    return upperCase ? out : out.toLower();
}

qint64 ListNumber(QStringView text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

// Unlike ListNumber, this tells an unreadable text from a real 0.
bool IsListNumber(QStringView text)
{
    bool ok = false;
    (void)text.trimmed().toLongLong(&ok, 10);
    return ok;
}

QString MarkerFor(int ltype, qint64 index, qint64 lstart)
{
    // The 128-bit sum cannot overflow for any qint64 lstart and index.
    const Wide number = Wide(lstart) + index;
    switch (ltype) {
    case DecimalStyle:
        return decimal(number);
    case LowerLatinStyle:
        return letterMarker(lowerLatin(), index, lstart);
    case UpperLatinStyle:
        return letterMarker(upperLatin(), index, lstart);
    case ThaanaStyle:
        return letterMarker(thaana(), index, lstart);
    case ArabicLetterStyle:
        return letterMarker(arabicLetters(), index, lstart);
    case ArabicDigitStyle: {
        QString out = decimal(number);
        // Only digits are swapped; a leading minus stays as it is.
        for (QChar &c : out)
            if (c.isDigit())
                c = ArabicIndicDigits.at(c.digitValue());
        return out;
    }
    case LowerRomanStyle:
    case UpperRomanStyle:
        // A number of 0 or less reaches IntToRoman and gives an empty marker.
        if (number > MaxRomanValue)
            return decimal(number);
        return IntToRoman(qint64(number), ltype == UpperRomanStyle);
    default:
        return {};
    }
}

int NextStyleCode(int ltype, bool rtl)
{
    const QString &cycle = rtl ? RtlNumberStyleCodes : LtrNumberStyleCodes;
    // The cycle is a string of digit characters, so a code outside 0 to 9 cannot be in it.
    const int at = ltype >= 0 && ltype <= 9 ? int(cycle.indexOf(QChar(u'0' + ltype))) : -1;
    // The last code of the cycle wraps back to the first.
    const int next = at < 0 ? 0 : (at + 1) % int(cycle.size());
    return cycle.at(next).unicode() - '0';
}

QString NextBullet(const QString &bullet)
{
    // Only the first four, the left-to-right bullets, form the cycle; a right-to-left bullet or a
    // text of another length gives the first bullet.
    const QString bullets = BulletChars.left(BulletCount);
    const int at = bullet.size() == 1 ? int(bullets.indexOf(bullet.at(0))) : -1;
    return bullets.mid(at < 0 ? 0 : (at + 1) % BulletCount, 1);
}

QList<engine::Element *> ListItems(const engine::Element *cover)
{
    QList<engine::Element *> items;
    if (!IsListCover(cover))
        return items;
    for (engine::Node *n = cover->firstChild(); n; n = n->nextSibling()) {
        engine::Element *e = n->asElement();
        // Nested covers standing among the items are not items themselves and are skipped.
        if (e && e->hasTagName(QLatin1StringView("p")) && e->hasAttribute(ListAttr::Item))
            items << e;
    }
    return items;
}

QStringList ItemMarkers(const engine::Element *cover)
{
    const QList<engine::Element *> items = ListItems(cover);
    QStringList out;
    if (items.isEmpty())
        return out;
    out.reserve(items.size());
    const QString *separator = cover->attributeValue(ListAttr::Separator);
    if (!cover->hasAttribute(ListAttr::Ordered)) {
        const QString *bullet = cover->attributeValue(ListAttr::Bullet);
        // The defaults apply only when an attribute is missing; an empty lseperator gives a bare
        // bullet. Every item gets the same marker.
        const QString marker = (bullet ? *bullet : QStringLiteral("*")) + (separator ? *separator : QStringLiteral("."));
        for (qsizetype i = 0; i < items.size(); ++i)
            out << marker;
        return out;
    }
    const int style = styleOf(cover->getAttribute(ListAttr::Type));
    const qint64 start = ListNumber(cover->getAttribute(ListAttr::Start));
    // Numbered lists have no default separator.
    const QString sep = separator ? *separator : QString();
    for (qsizetype i = 0; i < items.size(); ++i)
        out << MarkerFor(style, i, start) + sep;
    return out;
}

QString AttributeText(const QString &value)
{
    return value.toHtmlEscaped(); // & < > "
}

} // namespace mirevo

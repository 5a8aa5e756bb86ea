/*
 * Turns format values into CSS text. Numbers are printed in fixed point with trailing zeros cut. A
 * colour must be exactly six hex digits or "transparent". A font family is kept as written only
 * when it parses as a comma list of identifiers or plain quoted strings, and is otherwise quoted
 * with escapes. The private helpers form a chain: isFamilyList splits outside quotes, isFamily
 * checks each item, and isIdentifier or isPlainString checks its words.
 */
#include "format/CssValueText.h"

#include <QList>

#include <cmath>

namespace mirevo {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isIdentStart(QChar c)
{
    // Any code unit at or above 0x80 counts, so non-ASCII letters, and each half of a surrogate
    // pair, pass as identifier characters.
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || c.isDigit() || c == u'-';
}

// One identifier, optionally starting with a single hyphen.
bool isIdentifier(QStringView s)
{
    // Only one hyphen is dropped: "--x" fails because the second hyphen is no identifier start.
    if (s.startsWith(u'-'))
        s = s.mid(1);
    if (s.isEmpty() || !isIdentStart(s.front()))
        return false;
    for (QChar c : s)
        if (!isIdentChar(c))
            return false;
    return true;
}

// A quoted string whose only quote characters of its own kind are the
// ends, with no escapes, breaks or angle brackets.
bool isPlainString(QStringView s)
{
    if (s.size() < 2)
        return false;
    const QChar q = s.front();
    if ((q != u'"' && q != u'\'') || s.back() != q)
        return false;
    for (QChar c : s.mid(1, s.size() - 2))
        if (c == q || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'<' || c == u'>')
            return false;
    return true;
}

bool isFamily(QStringView item)
{
    item = item.trimmed();
    if (item.isEmpty())
        return false;
    if (item.front() == u'"' || item.front() == u'\'')
        return isPlainString(item);
    // Runs of spaces give no empty words, so "Times  New Roman" checks three identifiers; a tab
    // inside a word fails it.
    for (QStringView word : item.split(u' ', Qt::SkipEmptyParts))
        if (!isIdentifier(word))
            return false;
    return true;
}

bool isFamilyList(const QString &name)
{
    // Commas inside quotes belong to the name: split only outside them.
    QChar quote;
    qsizetype from = 0;
    // The loop runs one past the end and reads a comma there, so the last item is checked too.
    // `Arial, "a,b"` gives the items "Arial" and ` "a,b"`; an empty name gives one empty item,
    // which fails and is quoted.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const QChar c = i < name.size() ? name.at(i) : QChar(u',');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            if (!isFamily(QStringView(name).mid(from, i - from)))
                return false;
            from = i + 1;
        }
    }
    // A quote still open at the end, as in `"Arial`, refuses the whole list.
    return quote.isNull();
}

} // namespace

QString CssNumber(double value)
{
    // Anything below 5e-7 in size would print as 0.000000 or -0.000000, so it becomes "0" at once;
    // NaN and infinities also become "0".
    if (!std::isfinite(value) || std::abs(value) < 5e-7)
        return QStringLiteral("0");
    // 0.75 prints as "0.750000", loses its zeros and gives "0.75"; 2.0 gives "2." and then "2".
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString CssNumberOneDecimal(double value)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', 1);
    // Small negatives such as -0.04 print as "-0.0", shown as "0.0".
    return s == u"-0.0" ? QStringLiteral("0.0") : s;
}

std::optional<QString> CssColor(const QString &value)
{
    if (value.compare(u"transparent", Qt::CaseInsensitive) == 0)
        return QStringLiteral("transparent");
    // A leading "#" makes seven characters and is refused, as is every length but six.
    if (value.size() != 6)
        return std::nullopt;
    for (QChar c : value)
        if (!isHexDigit(c))
            return std::nullopt;
    return u'#' + value;
}

QString CssQuotedString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\').append(c);
        else if (c == u'\n' || c == u'\r' || c == u'\f' || c == u'<' || c == u'>' || c.unicode() < 0x20)
            out.append(QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16));
        else
            out.append(c);
    }
    out.append(u'"');
    return out;
}

QString CssFontFamily(const QString &name)
{
    return isFamilyList(name) ? name : CssQuotedString(name);
}

double PixelsToCm(double px)
{
    // 96 pixels to 2.54 cm, so 96 px gives 2.54 and 48 px gives 1.27.
    return px / (96.0 / 2.54);
}

} // namespace mirevo

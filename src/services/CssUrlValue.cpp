/*
 * Extracts and writes the address of a CSS url() notation. CssUrlValue and ReplaceCssUrl both find
 * the first "url(" in any letter case and hand it to readUrl. readUrl walks the quoted or unquoted
 * form, resolves backslash escapes through appendEscape and reports where the notation ends.
 * ReplaceCssUrl splices CssUrlNotation's output over that span. CssUrlNotation escapes only what
 * readUrl would otherwise misread, so its output reads back as the same address.
 */
#include "services/CssUrlValue.h"

namespace mirevo {

namespace {
bool isCssSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Resolves the escape that starts after the backslash at s[i]; i moves past it.
void appendEscape(const QString &s, qsizetype &i, QString &out)
{
    // A backslash at the very end of s adds nothing.
    if (i >= s.size())
        return;
    // Up to six hex digits form a code point, and one blank after them is consumed as their
    // terminator. For "\41 B" the digits 4 and 1 give 0x41 ('A'), the space is skipped and 'B'
    // stays for the caller. Zero, values past 0x10FFFF and surrogate values all become U+FFFD.
    if (hexValue(s.at(i)) >= 0) {
        char32_t cp = 0;
        int n = 0;
        while (i < s.size() && n < 6 && hexValue(s.at(i)) >= 0) {
            cp = cp * 16 + char32_t(hexValue(s.at(i)));
            ++i;
            ++n;
        }
        if (i < s.size() && isCssSpace(s.at(i)))
            ++i;
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        out.append(QString::fromUcs4(&cp, 1));
        return;
    }
    // Any other character after the backslash stands for itself, so "\'" gives a quote that does
    // not end a quoted address.
    if (s.at(i) == u'\n')
        ++i; // escaped line break: a line continuation
    else
        out.append(s.at(i++));
}

// Reads the url() notation starting at s[start]; *end is set just past
// its closing parenthesis (or the end of s).
QString readUrl(const QString &s, qsizetype start, qsizetype *end)
{
    // Skips the four characters of "url(" that the callers matched.
    qsizetype i = start + 4;
    while (i < s.size() && isCssSpace(s.at(i)))
        ++i;
    QString out;
    if (i < s.size() && (s.at(i) == u'\'' || s.at(i) == u'"')) {
        const QChar quote = s.at(i++);
        while (i < s.size() && s.at(i) != quote) {
            if (s.at(i) == u'\\') {
                ++i;
                appendEscape(s, i, out);
            } else {
                out.append(s.at(i++));
            }
        }
        if (i < s.size())
            ++i; // the closing quote
        // Anything between the closing quote and ")" is skipped and is not part of the address.
        while (i < s.size() && s.at(i) != u')')
            ++i;
    } else {
        while (i < s.size() && s.at(i) != u')') {
            if (s.at(i) == u'\\') {
                ++i;
                appendEscape(s, i, out);
            } else {
                out.append(s.at(i++));
            }
        }
        // Blanks before the closing parenthesis belong to the notation.
        while (!out.isEmpty() && isCssSpace(out.back()))
            out.chop(1);
    }
    *end = i < s.size() ? i + 1 : i;
    return out;
}
} // namespace

QString CssUrlValue(const QString &s)
{
    const qsizetype start = s.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    qsizetype end = 0;
    return readUrl(s, start, &end);
}

QString ReplaceCssUrl(const QString &value, const QString &address)
{
    const qsizetype start = value.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
    if (start < 0)
        return value;
    qsizetype end = 0;
    readUrl(value, start, &end);
    // For "url(a.png) no-repeat", start is 0 and end is 10, so address "b.png" gives "url('b.png')
    // no-repeat".
    return value.left(start) + CssUrlNotation(address) + value.mid(end);
}

QString CssUrlNotation(const QString &address)
{
    QString escaped;
    escaped.reserve(address.size() + 8);
    for (const QChar c : address) {
        // A quote or backslash gets a plain backslash in front. A line break gets a hex escape
        // plus a space, such as "\a " for '\n'. The space keeps a following hex digit of the
        // address from joining the escape, and appendEscape consumes it on reading.
        if (c == u'\'' || c == u'\\')
            escaped.append(u'\\').append(c);
        else if (c == u'\n' || c == u'\r' || c == u'\f')
            escaped.append(QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16));
        else
            escaped.append(c);
    }
    return QStringLiteral("url('") + escaped + QStringLiteral("')");
}

} // namespace mirevo

/*
 * Parses and writes the small CSS values the engine reads: numbers with units, lengths in pixels,
 * colours and url() notations. parseNumber underlies the rest: parseLength and toPx use it for
 * their number and unit, and channel uses it for rgb() parts. parseLength keeps percentages as
 * they are and passes every other unit to toPx. parseColor tries hex, "transparent", rgb() and
 * names in turn, and parseLegacyColor adds bare hex. urlOf and replaceUrl share readUrl, and
 * urlNotation escapes an address so that readUrl reads it back unchanged.
 */
#include "engine/css/CssValues.h"

#include <cmath>

namespace mirevo::engine::CssValues {

// Scans an optional sign, ASCII digits and at most one '.' with more digits after it; there must
// be a digit somewhere, so ".5" passes and "+" or "." fail. The scanned prefix becomes the number
// and the rest becomes the unit, lower-cased: "12.5PT" gives 12.5 and "pt", "1e3" gives 1 and
// "e3". A blank between number and unit stays in the unit, so "12 px" gives " px", which toPx
// rejects.
bool parseNumber(QStringView text, double &number, QString *unit)
{
    QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    bool digits = false;
    // The check below 128 keeps the scan to 0-9, because isDigit also accepts digits of other
    // scripts.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    Q_UNUSED(digitsStart);
    bool ok = false;
    number = t.left(i).toString().toDouble(&ok); // QString::toDouble is locale independent
    if (!ok || !std::isfinite(number))
        return false;
    if (unit)
        *unit = t.mid(i).toString().toLower();
    return true;
}

// Keywords first, then percentages, which stay relative for the caller to resolve, and then toPx
// for everything else. For example, "50%" gives percent(50), "2em" with emPx 16 gives px(32), and
// "12q" fails because toPx knows no such unit.
bool parseLength(QStringView text, float emPx, CssLength &out)
{
    QStringView t = text.trimmed();
    if (t.compare(u"auto", Qt::CaseInsensitive) == 0) {
        out = {CssLength::Auto, 0};
        return true;
    }
    if (t.compare(u"none", Qt::CaseInsensitive) == 0) {
        out = {CssLength::None, 0};
        return true;
    }
    if (t.compare(u"normal", Qt::CaseInsensitive) == 0) {
        out = {CssLength::Normal, 0};
        return true;
    }
    double v;
    QString unit;
    // The number is parsed here only to learn its unit; toPx parses the same text again for the
    // pixel value.
    if (!parseNumber(t, v, &unit))
        return false;
    if (unit == u"%") {
        out = CssLength::percent(float(v));
        return true;
    }
    float px;
    if (!toPx(t, emPx, px))
        return false;
    out = CssLength::px(px);
    return true;
}

// Multiplies the number by the pixels per unit. em uses emPx and ex uses half of it. For example,
// "12pt" gives 12 * 96 / 72 = 16, "1in" gives 96 and "3ex" at emPx 16 gives 24. Percentages,
// keywords and unknown units return false and leave px untouched.
bool toPx(QStringView text, float emPx, float &px)
{
    double v;
    QString unit;
    if (!parseNumber(text, v, &unit))
        return false;
    double f;
    if (unit.isEmpty() || unit == u"px")
        f = 1; // unitless numbers are pixels, as the documents expect
    else if (unit == u"pt")
        f = PxPerPt;
    else if (unit == u"cm")
        f = PxPerCm;
    else if (unit == u"mm")
        f = PxPerMm;
    else if (unit == u"in")
        f = PxPerIn;
    else if (unit == u"pc")
        f = PxPerPc;
    else if (unit == u"em")
        f = emPx;
    else if (unit == u"ex")
        f = emPx / 2;
    else
        return false;
    const double r = v * f;
    // Results beyond 10^7 pixels in either direction are refused, which keeps every accepted value
    // well inside float range.
    if (!std::isfinite(r) || std::fabs(r) > 1e7)
        return false;
    px = float(r);
    return true;
}

// Takes exactly 3 or 6 hex digits; any other count fails, including none. In the short form each
// digit is multiplied by 17, which doubles it: "f80" gives 0xff, 0x88, 0x00, that is (255, 136,
// 0). Any character outside 0-9a-fA-F fails, and non-ASCII characters are mapped to a non-hex
// letter first.
static bool hexColor(QStringView h, QColor &out)
{
    for (QChar c : h)
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return false;
    if (h.size() == 3) {
        out = QColor(h.mid(0, 1).toInt(nullptr, 16) * 17, h.mid(1, 1).toInt(nullptr, 16) * 17,
                     h.mid(2, 1).toInt(nullptr, 16) * 17);
        return true;
    }
    if (h.size() == 6) {
        out = QColor(h.mid(0, 2).toInt(nullptr, 16), h.mid(2, 2).toInt(nullptr, 16), h.mid(4, 2).toInt(nullptr, 16));
        return true;
    }
    return false;
}

// Reads one rgb() component: a number from 0 to 255, or a percentage scaled by 255/100. The result
// is rounded and clamped, so "50%" gives 127.5, rounded to 128, and "300" gives 255. Units other
// than % are ignored, and -1 marks a part that is not a number.
static int channel(QStringView part)
{
    double v;
    QString unit;
    if (!parseNumber(part, v, &unit))
        return -1;
    if (unit == u"%")
        v = v * 255.0 / 100.0;
    return qBound(0, int(std::lround(v)), 255);
}

// Tries the forms in a fixed order: '#' with hex, "transparent", rgb(), six bare hex digits, then
// colour names. Blank or unmatched text returns false and leaves out untouched.
bool parseColor(QStringView text, QColor &out)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t[0] == u'#')
        return hexColor(t.mid(1), out);
    if (t.compare(u"transparent", Qt::CaseInsensitive) == 0) {
        out = QColor(Qt::transparent);
        return true;
    }
    // "rgba(" also starts with "rgb", so both forms arrive here. The text between the first '('
    // and the last ')' is split on commas, and anything after the ')' is ignored.
    if (t.startsWith(u"rgb", Qt::CaseInsensitive)) {
        const qsizetype open = t.indexOf(u'('), close = t.lastIndexOf(u')');
        if (open < 0 || close < open)
            return false;
        // All three colour parts must parse. A fourth part is the alpha, clamped to 0..1, and the
        // colour stays opaque when that part is not a number.
        const QList<QStringView> parts = t.mid(open + 1, close - open - 1).split(u',');
        if (parts.size() < 3)
            return false;
        const int r = channel(parts[0]), g = channel(parts[1]), b = channel(parts[2]);
        if (r < 0 || g < 0 || b < 0)
            return false;
        out = QColor(r, g, b);
        if (parts.size() > 3) {
            double a;
            if (parseNumber(parts[3], a))
                out.setAlphaF(float(qBound(0.0, a, 1.0)));
        }
        return true;
    }
    // Six hex digits without '#', as colours travel in the documents.
    if ((t.size() == 6) && hexColor(t, out))
        return true;
    // Only names made of ASCII letters reach QColor::fromString, so text such as "12px" or "light
    // blue" fails here.
    for (QChar c : t)
        if (!c.isLetter() || c.unicode() > 127)
            return false;
    const QColor named = QColor::fromString(t.toString().toLower());
    if (!named.isValid())
        return false;
    out = named;
    return true;
}

// Runs parseColor first, then falls back to hex digits with an optional '#'. The fallback adds the
// 3-digit form without '#': "f80" fails in parseColor, because '8' is not a letter, but gives
// (255, 136, 0) here. Anything else gives an invalid QColor.
QColor parseLegacyColor(QStringView text)
{
    QColor c;
    if (parseColor(text, c))
        return c;
    QStringView t = text.trimmed();
    if (t.startsWith(u'#'))
        t = t.mid(1);
    if (hexColor(t, c))
        return c;
    return {};
}

// Prints in 'f' format with maxDecimals places, then cuts trailing zeros and a bare point. For
// example, 1.5 prints as "1.5000" and ends as "1.5", and 12 ends as "12". A tiny negative such as
// -0.00001 prints as "-0.0000", which is cut to "-0" and then written as "0". Non-finite input
// gives "0".
QString formatNumber(double value, int maxDecimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', maxDecimals); // always '.' whatever the locale
    // Zeros are cut only when there is a decimal point, so with maxDecimals 0 the value 100 stays
    // "100".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

namespace {

// Only the five CSS blanks count here; other Unicode spaces that QChar::isSpace accepts are
// ordinary characters.
bool isCssSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Gives the value of one ASCII hex digit, or -1 for any other character.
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
void appendEscape(QStringView s, qsizetype &i, QString &out)
{
    // A backslash at the very end of s adds nothing.
    if (i >= s.size())
        return;
    // Reads up to six hex digits as one code point, and a single CSS blank after them is consumed
    // as the terminator. For example, "\26 B" gives '&' and leaves i on 'B'.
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
        // Zero, values above 0x10FFFF and surrogates become U+FFFD.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        out.append(QString::fromUcs4(&cp, 1));
        return;
    }
    if (s.at(i) == u'\n')
        ++i; // escaped line break: a line continuation
    else
        out.append(s.at(i++));
}

// Reads the url() notation starting at s[start]; *end is set just past
// its closing parenthesis (or the end of s).
QString readUrl(QStringView s, qsizetype start, qsizetype *end)
{
    // Adding 4 skips the four characters "url("; callers pass the index where they found it.
    // Blanks after the parenthesis are skipped.
    qsizetype i = start + 4;
    while (i < s.size() && isCssSpace(s.at(i)))
        ++i;
    QString out;
    // In the quoted form, escapes are resolved up to the matching quote. A missing closing quote
    // reads to the end of s.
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
        // Anything between the closing quote and ')' is skipped and is not part of the address.
        while (i < s.size() && s.at(i) != u')')
            ++i;
    } else {
        // In the unquoted form, the first unescaped ')' ends the address, and an escaped "\)" is
        // kept as part of it.
        while (i < s.size() && s.at(i) != u')') {
            if (s.at(i) == u'\\') {
                ++i;
                appendEscape(s, i, out);
            } else {
                out.append(s.at(i++));
            }
        }
        // blanks before the closing parenthesis belong to the notation
        while (!out.isEmpty() && isCssSpace(out.back()))
            out.chop(1);
    }
    *end = i < s.size() ? i + 1 : i;
    // After the call, *end points one past ')', or equals s.size() when there is no ')'.
    // replaceUrl keeps the text from there on.
    return out;
}

} // namespace

// Reads only the first "url(", found without regard to case. A value with no url() and an empty
// url() both give an empty string.
QString urlOf(QStringView text)
{
    const qsizetype start = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    qsizetype end = 0;
    return readUrl(text, start, &end);
}

// For example, "red url(a.png) no-repeat" with the address "b c.png" gives "red url('b c.png')
// no-repeat". The text around the notation is kept byte for byte.
QString replaceUrl(const QString &value, const QString &address)
{
    const qsizetype start = value.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
    if (start < 0)
        return value;
    qsizetype end = 0;
    readUrl(value, start, &end);
    return value.left(start) + urlNotation(address) + value.mid(end);
}

QString urlNotation(const QString &address)
{
    QString escaped;
    escaped.reserve(address.size() + 8);
    for (const QChar c : address) {
        if (c == u'\'' || c == u'\\')
            escaped.append(u'\\').append(c);
        else if (c == u'\n' || c == u'\r' || c == u'\f')
            escaped.append(QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16));
        else
            escaped.append(c);
    }
    return QStringLiteral("url('") + escaped + QStringLiteral("')");
}

} // namespace mirevo::engine::CssValues

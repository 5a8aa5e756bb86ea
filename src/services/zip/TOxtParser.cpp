/*
 * Parses a package XML file into a TOxtNode tree in one byte-by-byte pass, then picks the charset
 * used to decode it. The constructor runs parse() over the raw bytes, then reads the declaration's
 * encoding attribute to set the code page and the converter. Nodes keep undecoded bytes and call
 * Decode() on this parser whenever their names, text or attributes are read, so the converter
 * chosen after parsing still governs every later read.
 */
#include "services/zip/TOxtParser.h"

#include <QRegularExpression>

#include <cstring>

namespace mirevo {

namespace {
// Stays the code page when there is no declaration, no encoding attribute, or a name CodePageOf()
// does not know.
constexpr int DefaultCodePage = 1252; // the "ANSI" code page of 8-bit text

enum State { Between = 0, ElementName = 1, InTag = 2, Content = 3 };
} // namespace

TOxtParser::TOxtParser(const QByteArray &xml)
    : m_root(this, nullptr), m_codePage(DefaultCodePage)
{
    parse(xml);

    // The declaration, when there is one, is the root's first child.
    if (m_root.ChildCount() > 0 && m_root.Child(0)->RawName == "?xml") {
        const QString encoding = m_root.Child(0)->AttributeValue(QStringLiteral("encoding")).trimmed();
        if (!encoding.isEmpty()) {
            const int cp = CodePageOf(encoding);
            // For example encoding="windows-1251" gives 1251, which becomes the code page and,
            // when iconv knows the name, the converter's charset; "utf-8" gives 65001 and leaves
            // the converter on UTF-8; an unknown name changes neither.
            if (cp)
                m_codePage = cp;
            // A file that declares an 8-bit charset is decoded with it.
            if (cp && cp != 65001 && CharsetConverter::isSupported(encoding.toLatin1()))
                m_conv.setCharset(encoding.toLatin1());
        }
    }
}

int TOxtParser::CodePageOf(const QString &encoding)
{
    const QString e = encoding.trimmed().toLower();
    if (e == QLatin1String("utf-8") || e == QLatin1String("utf8"))
        return 65001;
    // ISO 8859 parts 1 to 9 map to 28590 plus the part, e.g. "iso8859-5" gives 28595; parts 13 and
    // 15 have their own numbers and any other part gives 0.
    const QRegularExpression iso(QStringLiteral("^iso-?8859-(\\d{1,2})$"));
    const auto m = iso.match(e);
    if (m.hasMatch()) {
        const int part = m.captured(1).toInt();
        if (part >= 1 && part <= 9)
            return 28590 + part;
        if (part == 13)
            return 28603;
        if (part == 15)
            return 28605;
        return 0;
    }
    if (e == QLatin1String("koi8-r"))
        return 20866;
    if (e == QLatin1String("koi8-u"))
        return 21866;
    // The digits are taken as written: "cp1251", "windows-1251" and "microsoft-cp1251" all give
    // 1251; fewer than three or more than five digits, or any other spelling, give 0.
    const QRegularExpression win(QStringLiteral("^(?:windows-|cp|microsoft-cp)(\\d{3,5})$"));
    const auto w = win.match(e);
    if (w.hasMatch())
        return w.captured(1).toInt();
    return 0;
}

namespace {

// "&#1920;" or "&#x0783;" at text[at]: appends the character and returns the
// length used; 0 (nothing appended) when it is no reference to a character.
qsizetype decodeNumericReference(const QString &text, qsizetype at, QString &out)
{
    qsizetype i = at + 1;
    if (i >= text.size() || text.at(i) != u'#')
        return 0;
    ++i;
    int base = 10;
    if (i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digits = i;
    char32_t value = 0;
    // At most eight digits are read, so value cannot wrap a char32_t; a longer run stops on a
    // digit rather than ';' and the whole reference is refused.
    while (i < text.size() && i - digits < 8) {
        const char16_t c = text.at(i).unicode();
        int v = -1;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        if (v < 0)
            break;
        value = value * char32_t(base) + char32_t(v);
        ++i;
    }
    if (i == digits || i >= text.size() || text.at(i) != u';')
        return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out.append(QString::fromUcs4(&value, 1));
    // For "&#x41;" at 0, digits start at 3 and i stops at 5 on ';', so 6 characters are used and
    // 'A' is appended.
    return i + 1 - at;
}

} // namespace

QString TOxtParser::DecodeEntities(const QString &text)
{
    static const struct {
        QLatin1String name;
        QChar ch;
    } entities[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},   {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},    {QLatin1String("&apos;"), QLatin1Char('\'')},
        {QLatin1String("&quot;"), QLatin1Char('"')},
    };
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (amp >= 0) {
        out.append(QStringView(text).mid(from, amp - from));
        if (const qsizetype used = decodeNumericReference(text, amp, out)) {
            from = amp + used;
            amp = text.indexOf(QLatin1Char('&'), from);
            continue;
        }
        // These defaults keep a lone or unknown '&' as a literal '&' and advance one character, so
        // "a & b" and "&nbsp;" pass through unchanged.
        qsizetype used = 1;
        QChar ch = QLatin1Char('&');
        for (const auto &e : entities) {
            if (QStringView(text).mid(amp, e.name.size()).compare(e.name, Qt::CaseInsensitive) == 0) {
                used = e.name.size();
                ch = e.ch;
                break;
            }
        }
        out.append(ch);
        // Scanning resumes after the replaced entity, so a character produced by a replacement is
        // never scanned again.
        from = amp + used;
        amp = text.indexOf(QLatin1Char('&'), from);
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QString TOxtParser::Decode(const QByteArray &raw) const
{
    // Charset conversion comes first because references name Unicode characters, not bytes of the
    // file's charset.
    return DecodeEntities(m_conv.toUnicode(raw));
}

// Tracks the open element in current: a '<' adds a child to it and a '/' outside quotes and
// content moves back to its parent. A closing tag's name is read in the Between state and dropped,
// so the tree is shaped by slashes alone, not by matching names.
void TOxtParser::parse(const QByteArray &xml)
{
    const char *s = xml.constData();
    const qsizetype n = xml.size();
    int state = Between;
    TOxtNode *current = &m_root;
    bool inQuote = false;
    char quote = 0;

    auto append = [&](char c) {
        switch (state) {
        case ElementName: current->RawName.append(c); break;
        case InTag: current->RawAttributes.append(c); break;
        case Content: current->RawText.append(c); break;
        default: break;
        }
    };
    auto close = [&] {
        current = current->m_parent ? current->m_parent : &m_root;
        state = Between;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '<':
            if (inQuote) {
                append(c);
            } else if (state == Between || state == Content) {
                // For "<!--x-->" at 0, "-->" is found at 1 in the rest, i becomes 7 and the loop's
                // ++i resumes just past '>'; an unclosed comment ends the parse.
                if (n - i >= 4 && memcmp(s + i, "<!--", 4) == 0) {
                    // Comments are skipped wherever they stand.
                    const QByteArrayView rest(s + i + 4, n - i - 4);
                    const qsizetype end = rest.indexOf(QByteArrayView("-->"));
                    i = end < 0 ? n : i + 4 + end + 2;
                } else if (i == n - 1 || s[i + 1] != '/') {
                    current = current->AddChild();
                    state = ElementName;
                } else {
                    state = Between;
                }
            } else if (state == InTag) {
                append(c);
            }
            break;
        case '/':
            // Inside content a '/' is text, so "a/b" does not close the element; otherwise it
            // closes the current one, which serves both "</a>" (after the Between state) and
            // "<a/>".
            if (inQuote || state == Content)
                append(c);
            else
                close();
            break;
        case '>':
            if (inQuote)
                append(c);
            else if (state == ElementName || state == InTag)
                state = Content;
            break;
        case '\t':
        case '\n':
        case '\r':
        case ' ':
            if (inQuote)
                append(' ');
            else if (state == ElementName)
                state = InTag;
            else if (state == Content)
                append(' ');
            break;
        case '"':
        case '\'':
            if (inQuote) {
                if (c == quote) {
                    inQuote = false;
                    // The CR LF after each closing quote lets AttributeValue() split lines:
                    // version='1.0' encoding='x' is stored as version=1.0, CR LF, encoding=x, CR
                    // LF, since unquoted spaces in a tag are dropped.
                    if (state == InTag && !current->RawAttributes.isEmpty())
                        current->RawAttributes.append("\r\n");
                } else {
                    append(c);
                }
            } else {
                if (state == ElementName)
                    state = InTag;
                if (state == Content) {
                    append(c);
                } else if (state == InTag) {
                    // Quotes only delimit attribute values inside a tag; between
                    // tags they are plain text and must not swallow markup.
                    inQuote = true;
                    quote = c;
                }
            }
            break;
        default:
            append(c);
            break;
        }
    }
}

} // namespace mirevo

/*
 * Converts between a dictionary's named charset and UTF-16 through iconv, with UTF-8 encoded by
 * hand. iconvName normalises the name; setCharset opens one descriptor per direction, kept as void
 * pointers and closed by release. toUnicode replaces undecodable bytes with U+FFFD and goes on,
 * while fromUnicode fails on anything the charset cannot represent. An unopenable charset leaves
 * m_valid false: toUnicode then reads the bytes as UTF-8 and fromUnicode refuses.
 */
#include "services/zip/CharsetConverter.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace mirevo {

namespace {
const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);

// The members hold null for no descriptor; this maps null to iconv's failure value.
iconv_t toIconv(void *p) { return p ? static_cast<iconv_t>(p) : NoIconv; }
} // namespace

QByteArray CharsetConverter::iconvName(const QByteArray &charset)
{
    // Examples: " iso_8859_15 " gives "ISO-8859-15", "windows-1252" gives "CP1252",
    // "microsoft-cp1251" gives "CP1251"; an empty result means UTF-8.
    QByteArray n = charset.trimmed().toUpper();
    if (n.isEmpty() || n == "UTF-8" || n == "UTF8")
        return {};
    const QRegularExpression iso(QStringLiteral("^ISO[-_ ]?8859[-_ ]?(\\d{1,2})$"));
    const auto m = iso.match(QString::fromLatin1(n));
    if (m.hasMatch())
        return "ISO-8859-" + m.captured(1).toLatin1();
    if (n.startsWith("MICROSOFT-CP"))
        return "CP" + n.mid(12);
    if (n.startsWith("WINDOWS-"))
        return "CP" + n.mid(8);
    if (n.startsWith("TIS620"))
        return "TIS-620";
    return n;
}

bool CharsetConverter::isSupported(const QByteArray &charset)
{
    const QByteArray name = iconvName(charset);
    if (name.isEmpty())
        return true;
    // Opens a decoder only to test the name and closes it at once.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == NoIconv)
        return false;
    iconv_close(cd);
    return true;
}

CharsetConverter::CharsetConverter(const QByteArray &charset)
{
    setCharset(charset);
}

CharsetConverter::~CharsetConverter()
{
    release();
}

void CharsetConverter::release()
{
    if (m_toUni)
        iconv_close(toIconv(m_toUni));
    if (m_fromUni)
        iconv_close(toIconv(m_fromUni));
    m_toUni = m_fromUni = nullptr;
}

bool CharsetConverter::setCharset(const QByteArray &charset)
{
    // Closes the old descriptors first, so switching charset keeps no stale pair.
    release();
    m_charset = charset;
    const QByteArray name = iconvName(charset);
    m_utf8 = name.isEmpty();
    // Stays true for UTF-8 and is cleared only when a direction fails to open; both members then
    // remain null.
    m_valid = true;
    if (m_utf8)
        return true;
    iconv_t to = iconv_open("UTF-16LE", name.constData());
    iconv_t from = iconv_open(name.constData(), "UTF-16LE");
    // When only one direction opened, that one is closed too, so no half pair is kept.
    if (to == NoIconv || from == NoIconv) {
        if (to != NoIconv)
            iconv_close(to);
        if (from != NoIconv)
            iconv_close(from);
        m_valid = false;
        return false;
    }
    m_toUni = to;
    m_fromUni = from;
    return true;
}

QString CharsetConverter::toUnicode(const char *data, qsizetype size) const
{
    if (size <= 0)
        return {};
    if (m_utf8 || !m_valid)
        return QString::fromUtf8(data, size);
    iconv_t cd = toIconv(m_toUni);
    // Resets any shift state left by an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An 8-bit charset gives at most two UTF-16 units per byte.
    QString out(size * 2 + 2, Qt::Uninitialized);
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    char *dst = reinterpret_cast<char *>(out.data());
    // Counts bytes, two per QString unit: 10 input bytes give 22 units, i.e. 44 bytes of room.
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // An undefined byte becomes U+FFFD; go on with the next one.
            if (outLeft < 2)
                break;
            const char16_t r = 0xFFFD;
            memcpy(dst, &r, 2);
            dst += 2;
            outLeft -= 2;
            // Skips exactly the one offending input byte.
            ++in;
            --inLeft;
            continue;
        }
        break; // E2BIG cannot happen with the size above
    }
    // Bytes written divided by 2 gives the UTF-16 units kept.
    out.truncate(qsizetype((dst - reinterpret_cast<char *>(out.data())) / 2));
    return out;
}

bool CharsetConverter::fromUnicode(const QString &text, std::string &out) const
{
    if (!m_valid)
        return false;
    if (m_utf8) {
        // Encoded in place: out keeps its capacity between calls, so checking
        // word after word allocates nothing.
        const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
        const char16_t *end = p + text.size();
        // Three bytes per UTF-16 unit covers each case: U+0800 to U+FFFF need 3 from one unit, and
        // a pair needs 4 from two units.
        out.resize(size_t(text.size()) * 3);
        char *d = out.data();
        for (; p < end; ++p) {
            char32_t c = *p;
            if (c < 0x80) {
                *d++ = char(c);
                continue;
            }
            if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F
                // 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p; // two UTF-16 units give four bytes: within the 3 per unit
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD; // a lone surrogate
            }
            if (c < 0x800) {
                *d++ = char(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                *d++ = char(0xE0 | (c >> 12));
                *d++ = char(0x80 | ((c >> 6) & 0x3F));
            } else {
                *d++ = char(0xF0 | (c >> 18));
                *d++ = char(0x80 | ((c >> 12) & 0x3F));
                *d++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *d++ = char(0x80 | (c & 0x3F));
        }
        out.resize(size_t(d - out.data()));
        return true;
    }
    out.clear();
    if (text.isEmpty())
        return true;
    iconv_t cd = toIconv(m_fromUni);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four bytes per unit plus 8 extra for any shift sequences.
    out.resize(size_t(text.size()) * 4 + 8);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    char *dst = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // A positive count means iconv substituted characters, so the text is treated as not
    // representable.
    if (rc == size_t(-1) || rc > 0) {
        // rc > 0: characters were replaced by a guess; treat as not representable.
        out.clear();
        return false;
    }
    // Flushes any closing shift sequence into out.
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    // Trims out to the bytes actually written.
    out.resize(out.size() - outLeft);
    return true;
}

} // namespace mirevo

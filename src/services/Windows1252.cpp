/*
 * Converts between Windows-1252 bytes and QString. Bytes 0x80 to 0x9F are looked up in HighTable,
 * and every other byte stands for the code point of the same value. Encoding reverses this through
 * a hash of the table built on first use, and writes '?' for anything it cannot map.
 */
#include "services/Windows1252.h"

#include <QHash>

namespace mirevo {

namespace {
// 0x80..0x9F; the other bytes are ISO 8859-1.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, char> &reverseTable()
{
    // Built once on first use and reused by every later ToWindows1252 call; it maps each table
    // value back to its byte.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(HighTable[i], char(0x80 + i));
        return t;
    }();
    return table;
}
} // namespace

QString FromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // For example, byte 0x80 becomes HighTable[0], while 0xE9 becomes U+00E9 unchanged.
        out.append(QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b)));
    }
    return out;
}

QByteArray ToWindows1252(const QString &text, bool *lossless)
{
    QByteArray out;
    out.reserve(text.size());
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // Only code points below 0x80 or from 0xA0 to 0xFF map to a byte of the same value. Those
        // from 0x80 to 0x9F are found only if they appear in the table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        const auto it = reverseTable().constFind(u);
        if (it != reverseTable().constEnd()) {
            out.append(*it);
            continue;
        }
        exact = false;
        out.append('?');
        // A surrogate pair is a single character outside the code page, so it gives one '?' rather
        // than two.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    if (lossless)
        *lossless = exact;
    return out;
}

} // namespace mirevo

#pragma once
#include <QByteArray>
#include <QString>

#include <string>

namespace mirevo {

// Converts between QString and one 8-bit or UTF-8 charset, as named by
// dictionary and XML files ("UTF-8", "ISO8859-1", "microsoft-cp1251",
// "koi8-r", "windows-1252", ...). UTF-8 takes a fast path; other charsets
// go through iconv. One object is used by one thread at a time.
class CharsetConverter {
public:
    CharsetConverter() = default;
    explicit CharsetConverter(const QByteArray &charset);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter &) = delete;
    CharsetConverter &operator=(const CharsetConverter &) = delete;

    // Re-targets the converter; false (and invalid) when the charset is unknown.
    bool setCharset(const QByteArray &charset);
    bool isValid() const { return m_valid; }
    bool isUtf8() const { return m_utf8; }
    QByteArray charset() const { return m_charset; }

    QString toUnicode(const char *data, qsizetype size) const;
    QString toUnicode(const std::string &s) const { return toUnicode(s.data(), qsizetype(s.size())); }
    QString toUnicode(const QByteArray &s) const { return toUnicode(s.constData(), s.size()); }
    // False when the text holds a character the charset cannot represent.
    bool fromUnicode(const QString &text, std::string &out) const;

    // The iconv name for a charset as dictionaries and XML files write it;
    // empty for UTF-8 spellings.
    static QByteArray iconvName(const QByteArray &charset);
    // True when the charset can be converted (UTF-8 or known to iconv).
    static bool isSupported(const QByteArray &charset);

private:
    void release();
    QByteArray m_charset;
    bool m_valid = true;
    bool m_utf8 = true;
    void *m_toUni = nullptr;   // iconv_t charset -> UTF-16LE
    void *m_fromUni = nullptr; // iconv_t UTF-16LE -> charset
};

} // namespace mirevo

#pragma once
#include "services/zip/CharsetConverter.h"
#include "services/zip/TOxtNode.h"

#include <QByteArray>
#include <QString>

namespace mirevo {

// Reads the small XML files of a dictionary package (description.xml,
// dictionaries.xcu) into a TOxtNode tree that callers search by element
// name. Not a validating parser: it is forgiving about nesting, reads an
// XML declaration as a node that holds the document, and skips comments.
// Text is decoded as UTF-8 unless the declaration names another charset.
class TOxtParser {
public:
    explicit TOxtParser(const QByteArray &xml);
    TOxtParser(const TOxtParser &) = delete;
    TOxtParser &operator=(const TOxtParser &) = delete;

    TOxtNode *Root() { return &m_root; }
    const TOxtNode *Root() const { return &m_root; }
    // Code page worked out from the declared encoding (0 when none or UTF-8).
    int CodePage() const { return m_codePage; }
    // True when text is decoded as UTF-8.
    bool Utf8() const { return m_conv.isUtf8(); }

    // 8-bit text to wide text, then the five named entities replaced in one
    // pass (so "&amp;lt;" gives "&lt;"). Numeric references stay as written.
    QString Decode(const QByteArray &raw) const;
    static QString DecodeEntities(const QString &text);
    // Code page for an encoding name ("iso-8859-2" -> 28592, "koi8-r" -> 20866).
    static int CodePageOf(const QString &encoding);

private:
    void parse(const QByteArray &xml);

    TOxtNode m_root;
    int m_codePage = 0;
    CharsetConverter m_conv;
};

} // namespace mirevo

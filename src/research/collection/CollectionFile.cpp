/*
 * Turns a list of strings into the collection format and back, and writes and reads it as files.
 * Decode accepts only a whole, exact collection: magic, count, then per entry a length line and
 * exactly that many UTF-8 bytes with a line feed, and nothing after. Lengths rather than
 * separators let entries hold line feeds. Read checks the file's kind and size before reading it
 * whole.
 */
#include "research/collection/CollectionFile.h"

#include "services/FileReplacement.h"
#include "services/ReadWholeFile.h"

#include <QFileInfo>

namespace mirevo::CollectionFile {

namespace {

// The trailing blank makes the count follow directly on the header line.
const QByteArray Magic = QByteArrayLiteral("MIREVO-COLLECTION 1 ");

// A decimal line at pos (digits only, at most 10 of them, ending in LF);
// -1 when there is none.
qint64 numberLine(const QByteArray &bytes, qsizetype &pos)
{
    const qsizetype end = bytes.indexOf('\n', pos);
    // Ten digits at most keep the value below 10^10, well inside qint64; an empty line or one
    // without LF fails and pos is left unmoved.
    if (end < 0 || end == pos || end - pos > 10)
        return -1;
    qint64 value = 0;
    for (qsizetype i = pos; i < end; ++i) {
        const char c = bytes.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    pos = end + 1;
    return value;
}

} // namespace

QByteArray Encode(const QStringList &entries)
{
    // For ["ab", "é"] the header ends in 2, then come "2\nab\n" and "2\né\n", é being two UTF-8
    // bytes.
    QByteArray out = Magic + QByteArray::number(entries.size()) + '\n';
    for (const QString &e : entries) {
        const QByteArray text = e.toUtf8();
        out += QByteArray::number(text.size()) + '\n' + text + '\n';
    }
    return out;
}

bool Decode(const QByteArray &bytes, QStringList &entries, QString *why)
{
    auto fail = [why](const char *what) {
        if (why)
            *why = QString::fromLatin1(what);
        return false;
    };
    if (!bytes.startsWith(Magic))
        return fail("not a collection file");
    qsizetype pos = Magic.size();
    const qint64 count = numberLine(bytes, pos);
    if (count < 0)
        return fail("damaged header");
    QStringList read;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 len = numberLine(bytes, pos);
        // The length must leave room for the text and its LF inside bytes, which also keeps at(pos
        // + len) in range.
        if (len < 0 || len > bytes.size() - pos - 1 || bytes.at(pos + len) != '\n')
            return fail("damaged entry");
        const QByteArray text = bytes.mid(pos, len);
        const QString decoded = QString::fromUtf8(text);
        // fromUtf8 replaces invalid sequences, so a round trip that changes the bytes means they
        // weren't UTF-8.
        if (decoded.toUtf8() != text)
            return fail("an entry is not UTF-8");
        read << decoded;
        pos += len + 1;
    }
    if (pos != bytes.size())
        return fail("unexpected data after the entries");
    // Only a fully read collection replaces entries.
    entries = read;
    return true;
}

bool Write(const QString &path, const QStringList &entries, QString *why)
{
    return ReplaceFileContents(path, Encode(entries), why);
}

bool Read(const QString &path, QStringList &entries, QString *why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (why)
            *why = info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        return false;
    }
    // Checked before reading, so an oversized file is never loaded.
    if (info.size() > MaxFileSize) {
        if (why)
            *why = QStringLiteral("too large for a collection");
        return false;
    }
    const std::optional<QByteArray> bytes = ReadWholeFile(path, why);
    if (!bytes)
        return false;
    return Decode(*bytes, entries, why);
}

} // namespace mirevo::CollectionFile

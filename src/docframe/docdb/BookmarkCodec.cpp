/*
 * Converts bookmarks and counts to and from fixed-layout byte streams. A bookmark record is 264
 * bytes: a little-endian position, a length byte, up to 255 bytes of UTF-8 from offset 5, and a
 * 32-bit field at offset 260 that is kept as read. BookmarkText trims a text so that its length
 * fits the single byte. A count is stored as at most two UTF-16LE digits in 4 bytes.
 */
#include "docframe/docdb/BookmarkCodec.h"

#include <QTextBoundaryFinder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace mirevo {

namespace {
constexpr int MaxBookmarkTextBytes = 255;
} // namespace

QString BookmarkText(const QString &text)
{
    // Fast path: each UTF-16 unit encodes to at most 3 UTF-8 bytes, so a text of 85 units or fewer
    // always fits (85 × 3 = 255) without being encoded first.
    if (text.size() * 3 <= MaxBookmarkTextBytes || text.toUtf8().size() <= MaxBookmarkTextBytes)
        return text;
    // The longest run of whole graphemes that fits.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int bytes = 0, cut = 0;
    // Each step adds the bytes of one grapheme. The loop stops before the grapheme that would pass
    // 255, so cut ends on the last one that fits.
    for (int at = int(graphemes.toNextBoundary()); at > 0; at = int(graphemes.toNextBoundary())) {
        bytes += int(QStringView(text).mid(cut, at - cut).toUtf8().size());
        if (bytes > MaxBookmarkTextBytes)
            break;
        cut = at;
    }
    return text.left(cut);
}

QByteArray EncodeCountStream(int count)
{
    // Negative counts become 0. Example: 123 becomes "12", stored as '1' and '2'; 7 stores '7'
    // followed by a zero unit.
    const QString digits = QString::number(std::max(count, 0)).left(2);
    QByteArray out(4, '\0');
    for (int i = 0; i < digits.size(); ++i)
        qToLittleEndian<quint16>(digits.at(i).unicode(), out.data() + 2 * i);
    return out;
}

int DecodeCountStream(const QByteArray &stream)
{
    QString digits;
    // Stops at the first zero unit or at a trailing odd byte. Anything that is not a number makes
    // toInt fail, so the result is 0.
    for (qsizetype i = 0; i + 1 < stream.size(); i += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(stream.constData() + i);
        if (unit == 0)
            break;
        digits.append(QChar(unit));
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QByteArray EncodeBookmarks(const QList<Bookmark> &bookmarks)
{
    if (bookmarks.isEmpty())
        return {};
    QByteArray out(bookmarks.size() * BookmarkRecordSize, '\0');
    for (int i = 0; i < bookmarks.size(); ++i) {
        char *rec = out.data() + i * BookmarkRecordSize;
        const Bookmark &b = bookmarks.at(i);
        qToLittleEndian<qint32>(b.position, rec);
        const QByteArray text = BookmarkText(b.text).toUtf8();
        // BookmarkText keeps the byte count at 255 or below, so it fits one byte; bytes after the
        // text up to offset 259 stay zero.
        rec[4] = char(text.size());
        std::memcpy(rec + 5, text.constData(), size_t(text.size()));
        qToLittleEndian<quint32>(b.unused, rec + 260);
    }
    return out;
}

QList<Bookmark> DecodeBookmarks(const QByteArray &stream, int count)
{
    // Records that are absent keep their defaults: position 0, empty text and field 0.
    count = std::clamp(count, 0, MaxBookmarks);
    QList<Bookmark> out(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(i) * BookmarkRecordSize;
        if (at + BookmarkRecordSize > stream.size())
            break;
        const char *rec = stream.constData() + at;
        Bookmark &b = out[i];
        b.position = qFromLittleEndian<qint32>(rec);
        // Read as unsigned, so 5 + 255 = 260 at most, and the text never runs into the field at
        // offset 260.
        const int length = quint8(rec[4]);
        b.text = QString::fromUtf8(rec + 5, length);
        b.unused = qFromLittleEndian<quint32>(rec + 260);
    }
    return out;
}

} // namespace mirevo

#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace mirevo {

// One bookmark (docstream 13): 264 bytes on disk.
struct Bookmark {
    qint32 position = 0; // compose markup position
    QString text;        // the words around the caret; at most 255 bytes of UTF-8
    quint32 unused = 0;  // bytes 260-263, kept as read

    bool operator==(const Bookmark &) const = default;
};
using tbookmark = Bookmark;

inline constexpr int BookmarkRecordSize = 264;
inline constexpr int MaxBookmarks = 10;

// A bookmark's text as stored: at most 255 bytes of UTF-8, cut where a
// character (a letter with its marks) ends.
QString BookmarkText(const QString &text);

// Count streams (docstreams 12 and 14): the decimal digits as UTF-16LE in
// 4 bytes, padded with a zero code unit; only the first two digits fit.
QByteArray EncodeCountStream(int count);
// The digits up to the first zero code unit; 0 when there are none.
int DecodeCountStream(const QByteArray &stream);

// The records in order; an empty array (stored as NULL) when there are none.
// A text longer than 255 bytes of UTF-8 is cut at a character boundary.
QByteArray EncodeBookmarks(const QList<Bookmark> &bookmarks);

// count records (at most MaxBookmarks); record i takes bytes 264*i to
// 264*i+263 of the stream, and records past its end stay zero.
QList<Bookmark> DecodeBookmarks(const QByteArray &stream, int count);

} // namespace mirevo

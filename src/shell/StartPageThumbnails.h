#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace mirevo {

// One document shown on the start page.
struct TDocproperties {
    QString author, title, version, summary;
    QDateTime created, accessed;
    QString path;
};

// What a document's properties row says, read for the start page.
struct DocumentPreview {
    QString author, title, version, summary;
    bool hasThumbnail = false; // a thumb blob is stored
    QImage thumbnail;          // decoded; a placeholder when it doesn't decode
};

// Reads the properties row of a document or template without changing
// anything beside it; nothing a crafted file holds can hang or run. Empty
// when the file is no document database or has no properties row. Results
// are cached by path, size and modification time. Pictures larger than
// the cap are not decoded (the placeholder stands in).
std::optional<DocumentPreview> ReadDocumentPreview(const QString &path);
inline constexpr qint64 ThumbnailByteCap = 2 * 1024 * 1024;

// The thumbnail as a start-page button shows it: a one-pixel frame, the
// right and bottom edges in RGB 192,192,192 and the corners in RGB
// 166,203,240.
QImage DecorateThumbnail(const QImage &thumbnail);
// Drawn for a stored thumbnail that doesn't decode.
QImage PlaceholderThumbnail();

// The file's creation (birth, else metadata change) and last-access times.
QDateTime FileCreated(const QString &path);
QDateTime FileAccessed(const QString &path);

} // namespace mirevo

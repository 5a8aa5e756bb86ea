/*
 * Reads the title, author, version, summary and thumbnail from a document's properties table for
 * the start page. One result per absolute path is kept in a process-wide cache, which is read
 * again only when the file's size or modification time changes. Thumbnail bytes must pass size
 * checks before they are decoded; a stored picture that fails them gets the placeholder. The other
 * helpers draw the placeholder and the framed look of a button's thumbnail, and give a file's
 * creation and access times in local time.
 */
#include "shell/StartPageThumbnails.h"

#include "services/ReadOnlyDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace mirevo {

namespace {

struct CacheEntry {
    // -1 matches no real file size, so a fresh entry is always read on its first lookup.
    qint64 size = -1;
    QDateTime modified;
    std::optional<DocumentPreview> preview;
};

QHash<QString, CacheEntry> &cache()
{
    static QHash<QString, CacheEntry> entries;
    return entries;
}

QImage decodeThumbnail(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > ThumbnailByteCap)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64); // megabytes: a made-up size can't exhaust memory
    // size() reads only the image header, so a picture over 2000 pixels on either side is refused
    // before any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 2000 || size.height() > 2000)
        return {};
    return reader.read();
}

std::optional<DocumentPreview> readPreview(const QString &path)
{
    try {
        ReadOnlyDocument doc(path);
        doc.requireTable("properties", {"doctitle", "thumb", "author", "version", "summary"});
        SqliteStatement q(doc.db(), QStringLiteral("select doctitle,thumb,author,version,summary from properties;"));
        // No row gives no preview; only the first row is used.
        if (!q.step())
            return std::nullopt;
        DocumentPreview p;
        p.title = q.text(0);
        p.author = q.text(2);
        p.version = q.text(3);
        p.summary = q.text(4);
        // A null thumb leaves hasThumbnail false and thumbnail a null image, so the placeholder is
        // used only for a stored picture that fails to decode.
        p.hasThumbnail = !q.isNull(1);
        if (p.hasThumbnail) {
            p.thumbnail = decodeThumbnail(q.blob(1));
            if (p.thumbnail.isNull())
                p.thumbnail = PlaceholderThumbnail();
        }
        return p;
    } catch (const SqliteError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<DocumentPreview> ReadDocumentPreview(const QString &path)
{
    const QFileInfo fi(path);
    // A folder or a missing path returns early and is not cached.
    if (!fi.isFile())
        return std::nullopt;
    // A failed read is cached too, as an empty preview, until the file's size or time changes.
    CacheEntry &entry = cache()[fi.absoluteFilePath()];
    if (entry.size != fi.size() || entry.modified != fi.lastModified()) {
        entry.size = fi.size();
        entry.modified = fi.lastModified();
        entry.preview = readPreview(path);
    }
    return entry.preview;
}

QImage PlaceholderThumbnail()
{
    QImage image(150, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(192, 192, 192));
    // Nine grey lines, at y = 40, 56, … 168, each from x 20 to x 130.
    for (int y = 40; y < 180; y += 16)
        p.drawLine(20, y, 130, y);
    return image;
}

QImage DecorateThumbnail(const QImage &thumbnail)
{
    QImage image = thumbnail.convertToFormat(QImage::Format_RGB32);
    if (image.width() < 2 || image.height() < 2)
        return image;
    QPainter p(&image);
    p.setPen(Qt::black);
    // The black frame is drawn first; the right and bottom edges are then painted over in grey.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
    p.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
    // The painter is ended before setPixel writes pixels directly.
    p.end();
    const QRgb corner = qRgb(166, 203, 240);
    // On a 150 by 200 image the corners set are (0,0), (149,0), (0,199) and (149,199).
    image.setPixel(0, 0, corner);
    image.setPixel(image.width() - 1, 0, corner);
    image.setPixel(0, image.height() - 1, corner);
    image.setPixel(image.width() - 1, image.height() - 1, corner);
    return image;
}

QDateTime FileCreated(const QString &path)
{
    const QFileInfo fi(path);
    const QDateTime birth = fi.birthTime();
    // The birth time is invalid where the file system does not record it.
    return (birth.isValid() ? birth : fi.metadataChangeTime()).toLocalTime();
}

QDateTime FileAccessed(const QString &path)
{
    return QFileInfo(path).lastRead().toLocalTime();
}

} // namespace mirevo

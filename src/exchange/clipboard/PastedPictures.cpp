/*
 * Turns pictures that come from the clipboard or from foreign HTML into registered temporary
 * files, each described by a PictureCover with its file address and sizes. StorePastedPicture
 * keeps encoded bytes unchanged after a test decode. StorePastedImage encodes a decoded image as
 * PNG first. ForeignPictureCover feeds the bytes of data: and file: sources into
 * StorePastedPicture and falls back to the placeholder cover. Both store functions write through
 * writeNew and register only after a complete write; when a write fails, they remove the path they
 * were given.
 */
#include "exchange/clipboard/PastedPictures.h"

#include "services/FileUrlToPath.h"
#include "services/LocalPictureRegistry.h"
#include "services/TempFileWithExt.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

namespace mirevo {

namespace {

// Local pictures larger than this are not read for a paste.
constexpr qint64 kMaxPictureFileBytes = 256LL * 1024 * 1024;

// Qt format names to extensions: both JPEG spellings give ".jpg", both TIFF spellings ".tif", and
// any other name is used as it stands, so "png" gives ".png".
QString extensionOf(const QByteArray &format)
{
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral(".jpg");
    if (format == "tiff" || format == "tif")
        return QStringLiteral(".tif");
    return u'.' + QString::fromLatin1(format);
}

// QSaveFile renames its side file over path only on commit, so a short write leaves no partial
// picture at path.
bool writeNew(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// A width or height of 0 or less takes the natural side; coverFor(p, {640,480}, 320) gives 320 x
// 480, with nothing scaled to keep proportions.
PictureCover coverFor(const QString &path, QSize natural, int width = 0, int height = 0)
{
    PictureCover c;
    c.source = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    c.naturalWidth = natural.width();
    c.naturalHeight = natural.height();
    c.width = width > 0 ? width : natural.width();
    c.height = height > 0 ? height : natural.height();
    return c;
}

// The bytes of a data: address; empty when it is none or holds no bytes.
QByteArray dataAddressBytes(const QString &source)
{
    if (!source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = source.indexOf(u',');
    if (comma < 0)
        return {};
    // For "data:image/png;base64,..." the header is "image/png;base64"; only its ";base64" ending
    // is looked at.
    const QString header = source.mid(5, comma - 5);
    const QByteArray payload = source.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // A base64 failure gives empty bytes, which callers read as "no picture here".
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload));
        return decoded ? *decoded : QByteArray();
    }
    return QByteArray::fromPercentEncoding(payload);
}

QByteArray localPictureBytes(const QString &source)
{
    if (!source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    const QString path = FileUrlToPath(source);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxPictureFileBytes)
        return {};
    return f.readAll();
}

PictureCover placeholderAt(int width, int height)
{
    PictureCover c = PlaceholderPictureCover();
    if (width > 0)
        c.width = width;
    if (height > 0)
        c.height = height;
    return c;
}

} // namespace

std::optional<PictureCover> StorePastedPicture(const QByteArray &bytes, const QByteArray &format, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A small file that claims huge dimensions fails to read instead of allocating past the limit.
    reader.setAllocationLimit(PastedPictureAllocationLimitMb);
    reader.setDecideFormatFromContent(true);
    const QByteArray found = reader.format();
    // When the caller names a format and the sniffed one differs, nothing is decoded and the call
    // fails as unreadable.
    const QImage image = format.isEmpty() || found == format ? reader.read() : QImage();
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("The picture on the clipboard could not be read");
        return std::nullopt;
    }
    // The extension follows the sniffed format, so the file name matches the bytes written.
    const QString path = TempFileWithExt(extensionOf(found));
    if (path.isEmpty() || !writeNew(path, bytes)) {
        if (!path.isEmpty())
            QFile::remove(path);
        if (error)
            *error = QStringLiteral("The pasted picture could not be written to the temporary folder");
        return std::nullopt;
    }
    RegisterLocalPicture(path);
    return coverFor(path, image.size());
}

std::optional<PictureCover> StorePastedImage(const QImage &image, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("The picture on the clipboard could not be read");
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG quality q gives zlib level (100 - q) * 9 / 91: 29 is level 7.
    writer.setQuality(29);
    const QString path = TempFileWithExt(QStringLiteral(".png"));
    // TempFileWithExt has already run, so any failure, including the encoding, removes that path.
    if (!writer.write(image.convertToFormat(QImage::Format_RGBA64)) || path.isEmpty() || !writeNew(path, bytes)) {
        if (!path.isEmpty())
            QFile::remove(path);
        if (error)
            *error = QStringLiteral("The pasted picture could not be written to the temporary folder");
        return std::nullopt;
    }
    RegisterLocalPicture(path);
    return coverFor(path, image.size());
}

PictureCover ForeignPictureCover(const QString &source, int width, int height)
{
    QByteArray bytes = dataAddressBytes(source);
    if (bytes.isEmpty())
        bytes = localPictureBytes(source);
    if (!bytes.isEmpty()) {
        if (auto stored = StorePastedPicture(bytes, {}, nullptr)) {
            // One side given: the other keeps the picture's proportions.
            const int w = stored->naturalWidth, h = stored->naturalHeight;
            // Example: an 800 x 600 picture with width 400 and no height gives height 600 * 400 /
            // 800 = 300; the qint64 product keeps large sides from overflowing.
            if (width > 0 && height <= 0 && w > 0)
                height = int(qint64(h) * width / w);
            else if (height > 0 && width <= 0 && h > 0)
                width = int(qint64(w) * height / h);
            if (width > 0)
                stored->width = width;
            if (height > 0)
                stored->height = height;
            return *stored;
        }
    }
    // Reached for remote addresses, bytes that do not decode and failed writes.
    return placeholderAt(width, height);
}

} // namespace mirevo

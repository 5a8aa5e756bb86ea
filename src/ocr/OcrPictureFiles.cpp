/*
 * Lists the picture kinds the OCR page can open and reads a picture file into one of two pixel
 * forms. One table of kinds drives both the dialog filters and the mapping from file suffix to Qt
 * reader format. Filters are built only for kinds whose reader this Qt installation provides.
 * ReadOcrPicture first tries the reader its suffix names and then lets Qt detect the format from
 * the contents. It raises the reader's allocation limit for the duration of the read and passes
 * the result through NormalizeOcrPicture, so callers get either 8-bit grey or opaque 32-bit
 * colour.
 */
#include "ocr/OcrPictureFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace mirevo {

namespace {

struct PictureKind {
    const char *name;
    const char *extensions; // blank-separated
    const char *format;     // the Qt reader that reads it
};

// The kinds in the order the dialog lists them. PCX, the Windows metafiles
// and AVI have no reader here and are left out.
const PictureKind Kinds[] = {
    {"TIFF", "tif tiff", "tiff"},
    {"JPEG", "jpg jpeg jpe", "jpeg"},
    {"Windows Bitmap", "bmp dib rle", "bmp"},
    {"Windows Icon", "ico", "ico"},
    {"Windows Cursor", "cur", "cur"},
    {"Portable Network Graphics", "png", "png"},
    {"Targa", "tga targa vda icb vst pix", "tga"},
    {"Portable Pixmap, GreyMap and BitMap", "pxm ppm pgm pbm", "ppm"},
    {"GIF", "gif", "gif"},
    {"WebP", "webp", "webp"},
};

// The list of supported formats is fetched once, on the first call, and reused.
bool readable(const char *format)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(QByteArray(format));
}

QByteArray formatOfSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    // Qt has separate "pgm" and "pbm" readers, so these two suffixes name themselves rather than
    // the "ppm" the table gives their kind.
    if (s == QLatin1String("pgm") || s == QLatin1String("pbm"))
        return s.toLatin1();
    // The first kind that lists the suffix wins; an unknown suffix gives an empty format, which
    // leaves the choice to Qt.
    for (const PictureKind &k : Kinds)
        if (QString::fromLatin1(k.extensions).split(u' ').contains(s))
            return k.format;
    return {};
}

QString patterns(const char *extensions)
{
    // "tif tiff" gives "*.tif *.tiff".
    QStringList out;
    for (const QString &e : QString::fromLatin1(extensions).split(u' '))
        out << QStringLiteral("*.") + e;
    return out.join(u' ');
}

} // namespace

QStringList OcrPictureFilters()
{
    QStringList entries, all;
    for (const PictureKind &k : Kinds) {
        if (!readable(k.format))
            continue;
        const QString p = patterns(k.extensions);
        all << p;
        entries << QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("OcrPictureFiles", k.name), p);
    }
    // The "All graphics" entry is the union of the patterns of the listed kinds; when no kind is
    // readable it is still listed, with empty parentheses.
    entries.prepend(QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("OcrPictureFiles", "All graphics"),
                                                   all.join(u' ')));
    return entries;
}

QImage NormalizeOcrPicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    switch (picture.format()) {
    case QImage::Format_Grayscale8:
        return picture;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale16:
        return picture.convertToFormat(QImage::Format_Grayscale8);
    // Only grey palettes become grey; a colour palette falls through to the colour handling below.
    case QImage::Format_Indexed8:
        if (picture.isGrayscale())
            return picture.convertToFormat(QImage::Format_Grayscale8);
        break;
    default:
        break;
    }
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    // A picture with alpha is painted over white, so transparent parts read as paper; the new
    // image has no resolution of its own, so it is copied over.
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

QImage ReadOcrPicture(const QString &path, QString *why)
{
    // The reader's limit is the process's; other readers set a small one
    // for their small pictures. A page at 600 dpi in colour still fits.
    struct Limit {
        // The limit is in megabytes; max() means an already higher limit is never lowered, and the
        // destructor puts the old one back on every return.
        const int old = QImageReader::allocationLimit();
        Limit() { QImageReader::setAllocationLimit(std::max(old, 512)); }
        ~Limit() { QImageReader::setAllocationLimit(old); }
    } limit;
    auto attempt = [&](const QByteArray &format, QString *reason) {
        QImageReader reader(path, format);
        // Applies the file's own orientation tag, so a rotated photo arrives upright.
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (img.isNull() && reason)
            *reason = reader.errorString();
        return img;
    };
    QString reason;
    QImage img;
    const QByteArray format = formatOfSuffix(QFileInfo(path).suffix());
    if (!format.isEmpty())
        img = attempt(format, &reason);
    // A file named for one kind may hold another.
    if (img.isNull()) {
        QString second;
        // An empty format lets Qt tell the kind from the file's contents.
        img = attempt(QByteArray(), &second);
        // The first attempt's error is preferred, since it names the kind the file claimed to be.
        if (reason.isEmpty())
            reason = second;
    }
    if (img.isNull()) {
        if (why)
            *why = reason;
        return {};
    }
    return NormalizeOcrPicture(img);
}

} // namespace mirevo

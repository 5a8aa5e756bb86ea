#include "docframe/docdb/DocumentThumbnail.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace mirevo {

QImage MakeDocumentThumbnail(const QImage &firstPage, QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    QImage out(size.width() + 20, size.height() + 20, QImage::Format_RGB32);
    out.fill(Qt::white);
    if (!firstPage.isNull()) {
        const QImage scaled = firstPage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&out);
        p.drawImage(10, 10, scaled);
    }
    return out;
}

QByteArray EncodeThumbnailJpeg(const QImage &thumbnail)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(thumbnail))
        return {};
    return bytes;
}

} // namespace mirevo

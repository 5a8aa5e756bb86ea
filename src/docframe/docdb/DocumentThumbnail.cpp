/*
 * Builds the document's JPEG thumbnail in three steps: the layout is painted onto a white page
 * image, that image is scaled into a bordered thumbnail, and the thumbnail is encoded as JPEG
 * bytes.
 */
#include "docframe/docdb/DocumentThumbnail.h"

#include "engine/layout/DocumentLayout.h"
#include "engine/paint/DocumentPainter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace mirevo {

QImage MakeDocumentThumbnail(const QImage &firstPage, QSize size)
{
    // A zero or negative size becomes at least 1 x 1, so the picture is never empty. A null first
    // page gives a plain white picture.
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

QImage RenderDocumentThumbnail(engine::layout::DocumentLayout &layout, QSize editorSize, int drawnHeight)
{
    const QSize drawn(qMax(1, editorSize.width()), qMax(1, drawnHeight));
    QImage page(drawn, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        engine::PaintOptions options;
        options.printAspect = true;
        engine::DocumentPainter(layout).paint(&p, QRectF(QPointF(0, 0), QSizeF(drawn)), options);
    }
    // For a 1000 x 800 editor the thumbnail area is 250 x 200, placed on a 270 x 220 picture.
    return MakeDocumentThumbnail(page, QSize(editorSize.width() / 4, editorSize.height() / 4));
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

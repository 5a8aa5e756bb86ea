#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace mirevo {

// The properties thumbnail: the first-page picture resampled to size (the
// two directions scaled independently), placed at (10, 10) on a white
// picture 20 pixels wider and higher. The frame passes a quarter of the
// layout editor's size.
QImage MakeDocumentThumbnail(const QImage &firstPage, QSize size);

// JPEG with the encoder's default settings.
QByteArray EncodeThumbnailJpeg(const QImage &thumbnail);

} // namespace mirevo

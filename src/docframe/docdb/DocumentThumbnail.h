#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace mirevo {

namespace engine::layout {
class DocumentLayout;
}

// The properties thumbnail: the first-page picture resampled to size (the
// two directions scaled independently), placed at (10, 10) on a white
// picture 20 pixels wider and higher. The frame passes a quarter of the
// layout editor's size.
QImage MakeDocumentThumbnail(const QImage &firstPage, QSize size);

// The thumbnail of the layout editor: the layout document drawn from its
// top (print aspect) into a picture as wide as the editor and drawnHeight
// high (the editor's height for a one-page layout, else the top of the
// second page plus its gap), made into a thumbnail of a quarter of the
// editor's size.
QImage RenderDocumentThumbnail(engine::layout::DocumentLayout &layout, QSize editorSize, int drawnHeight);

// JPEG with the encoder's default settings.
QByteArray EncodeThumbnailJpeg(const QImage &thumbnail);

} // namespace mirevo

#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

namespace mirevo {

// The kinds of picture the OCR page opens, as open-dialog filters: "All
// graphics" first, then one entry per kind that an image reader of this
// program reads.
QStringList OcrPictureFilters();

// Reads a picture for the OCR page; a null image, with the reader's reason,
// when it cannot. The result is 8-bit grey when the file is grey or black
// and white, else 32-bit colour on white (see NormalizeOcrPicture).
QImage ReadOcrPicture(const QString &path, QString *why);

// The OCR page's own picture forms: grey (and black-and-white) pictures as
// 8-bit grey, every other as opaque 32-bit colour, transparency laid on
// white.
QImage NormalizeOcrPicture(const QImage &picture);

} // namespace mirevo

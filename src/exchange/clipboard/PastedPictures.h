#pragma once
#include "docframe/compose/PictureCover.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace mirevo {

// Pictures that arrive from outside become files in the private temporary
// folder (registered, so the views show them and the next save stores them)
// and are inserted by their file address.

// Decodes at most this many megabytes of pixels for one picture.
inline constexpr int PastedPictureAllocationLimitMb = 256;

// The bytes as a picture file: decoded (format taken from the bytes; when
// format is given it must be that one) to learn the size, then written
// unchanged to a new temporary file with the format's extension. Nullopt,
// with the reason in *error, when they do not decode or cannot be written.
std::optional<PictureCover> StorePastedPicture(const QByteArray &bytes, const QByteArray &format, QString *error);

// A picture of the clipboard's image data: written as a 16-bit RGBA PNG at
// compression level 7.
std::optional<PictureCover> StorePastedImage(const QImage &image, QString *error);

// The picture an IMG of foreign HTML names: the bytes of a data: address or
// of a local file that decodes as a picture (copied first); anything else,
// a remote address above all, is never fetched and gets the placeholder
// picture. width and height: the IMG's own (0: the picture's).
PictureCover ForeignPictureCover(const QString &source, int width, int height);

} // namespace mirevo

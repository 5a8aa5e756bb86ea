#pragma once
#include <QString>

namespace mirevo {

// A picture as the compose document holds it: a line break, the cover
// DIV (id "imagecover", centred, classname "imagewrap") with the IMG and
// its caption DIV, and another line break. DefaultWidth and DefaultHeight
// keep the picture's natural size (the Picture pane's Reset reads them).
struct PictureCover {
    QString source;    // the IMG's address, any text (escaped when written)
    int width = 0;     // shown size, pixels
    int height = 0;
    int naturalWidth = 0;
    int naturalHeight = 0;
};

// The cover as an HTML fragment for pastit; every value is written as
// attribute text, so nothing in the address can become markup.
QString PictureCoverHtml(const PictureCover &cover);

// The placeholder a new picture shows: the program's own picture resource.
inline constexpr char16_t PlaceholderPictureSource[] = u"res://mirevo.exe/23/placeholder.jpg";
inline constexpr int PlaceholderWidth = 210;
inline constexpr int PlaceholderHeight = 150;
PictureCover PlaceholderPictureCover();

} // namespace mirevo

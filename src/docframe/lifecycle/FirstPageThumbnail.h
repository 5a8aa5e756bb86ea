#pragma once
#include "docframe/docdb/DocumentPictures.h"

#include <QByteArray>
#include <QList>
#include <QSize>

namespace mirevo {

namespace engine {
class Document;
class Element;
class ResourceProvider;
} // namespace engine

// The properties thumbnail of a layout document shown in an editor of
// editorSize: its first page drawn into a quarter-size picture, as a JPEG.
// Only the start of the document is laid out (a copy holding the head and
// enough of the body to fill the page), so a long document costs no more
// than a short one. Pictures come from provider. Empty for no document.
// With bodyContent, its children stand in for those of the layout's body
// (the compose content the layout is about to get). Children of the head
// named in headAs are written with the inner markup given there.
QByteArray FirstPageThumbnail(const engine::Document *layout, QSize editorSize, engine::ResourceProvider *provider,
                              const engine::Element *bodyContent = nullptr,
                              const QList<StreamElementAs> &headAs = {});

} // namespace mirevo

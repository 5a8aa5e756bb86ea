#pragma once
#include <QByteArray>
#include <QSize>

namespace mirevo {

namespace engine {
class Document;
class ResourceProvider;
} // namespace engine

// The properties thumbnail of a layout document shown in an editor of
// editorSize: its first page drawn into a quarter-size picture, as a JPEG.
// Only the start of the document is laid out (a copy holding the head and
// enough of the body to fill the page), so a long document costs no more
// than a short one. Pictures come from provider. Empty for no document.
QByteArray FirstPageThumbnail(const engine::Document *layout, QSize editorSize, engine::ResourceProvider *provider);

} // namespace mirevo

#pragma once
#include "docframe/docdb/PicturePlan.h"

#include <QList>

#include <array>
#include <optional>

namespace mirevo {

namespace engine {
class Document;
class Element;
}

// The six editor documents of a frame; any may be missing.
struct EditorDocuments {
    engine::Document *compose = nullptr;
    engine::Document *layout = nullptr;
    std::array<engine::Document *, 4> margins{}; // top, bottom, left, right
};

// Every picture address of the editors, in the order a save numbers them:
// the IMG sources of the layout document (which holds the compose content
// once the frame has brought the two in step), then those of the compose
// and margin documents; then the background images of the layout's
// "masterlayoutsheet" rules, of the other style rules and of style
// attributes. Setting an address changes only that src attribute or that
// url() inside its declaration; nothing else of the documents is touched.
// The setters go straight to the documents, outside any undo history the
// frame keeps, and must not outlive them.
QList<PictureRef> CollectPictureRefs(const EditorDocuments &docs);

// A docstream of an editor (streams 1 to 6): "<HTML>" + the inner HTML of
// the document's root element + "</HTML>". Empty for no document.
QString EditorStreamHtml(const engine::Document *doc);
// The same with the content of element (in doc) given as innerMarkup
// instead of its own: what setting its inner HTML and then writing the
// stream gives, without changing the document (the compose content stored
// as the layout; one serialisation of the compose content for both).
// Nodes in leaveOut (beside the path down to element) are not written.
QString EditorStreamHtmlWithContent(const engine::Document *doc, const engine::Element *element,
                                    const QString &innerMarkup,
                                    const QList<const engine::Element *> &leaveOut = {});
// How one element of a stream is written other than as it is: its content
// as innerMarkup, and/or its style attribute as style (none for nullopt).
struct StreamElementAs {
    const engine::Element *element = nullptr;
    std::optional<QString> innerMarkup;
    bool restyled = false;
    std::optional<QString> style;
};
// A docstream of an editor with the given elements written as they say and
// the nodes in leaveOut not written, without changing the document.
QString EditorStreamHtmlWith(const engine::Document *doc, const QList<StreamElementAs> &elements,
                             const QList<const engine::Element *> &leaveOut = {});
// The markup of element's children, as its inner HTML.
QString InnerMarkup(const engine::Element *element);
// The BODY of a document (a child of its root element when parsed).
const engine::Element *BodyElementOf(const engine::Document *doc);

} // namespace mirevo

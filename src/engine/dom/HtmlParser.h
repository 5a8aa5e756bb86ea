#pragma once

#include "engine/dom/Node.h"

#include <QString>

namespace mirevo::engine {

// Builds our tree from gumbo's parse of HTML5 text.
class HtmlParser {
public:
    // Fills `document` (its root element, doctype and quirks flag).
    static void parseDocument(Document *document, const QString &html);
    // Detached nodes parsed in the context of an element `contextTag`.
    static NodeList parseFragment(Document *document, const QString &html, const QString &contextTag);

    // Tree links without notifications, for building fresh subtrees.
    static void linkChild(Element *parent, Node *child);
    static void unlinkChild(Node *child);
};

} // namespace mirevo::engine

#pragma once
#include <QList>

namespace mirevo::engine {

class Node;

// Makes HTML that comes from outside (a paste, a drop, pasteHTML) fit to be
// kept in a document. Every path that takes outside HTML parses it and
// hands the nodes here before they go into the tree.
//
// Removed with their content: scripts, style sheets and the head's
// elements (title, meta, link, base), frames, objects, embeds, applets,
// templates, no-script fallbacks, and every comment. Unwrapped (their
// content kept in their place): elements HTML does not know (<o:p>, <foo>).
// Removed attributes: event handlers (on...), any value that is a
// javascript:, vbscript: or livescript: address (blanks and control
// characters inside the scheme do not hide it), and a style that runs code
// (expression(...), behavior, -moz-binding, a script address; CSS comments
// and escapes do not hide them).
namespace HtmlSanitizer {

// Cleans detached nodes in place; nodes that go leave the list, and an
// unwrapped node is replaced by its children.
void clean(QList<Node *> &nodes);

} // namespace HtmlSanitizer

} // namespace mirevo::engine

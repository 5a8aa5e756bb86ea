#pragma once

namespace mirevo::engine {

class Document;
class Node;

// Numeric markup positions and document order of tree places (container
// and offset: a text node and a UTF-16 offset, or an element and a child
// index). Counting starts before the root element's start tag: +1 per
// element start, +1 per element end, +1 per UTF-16 unit; elements without
// content (BR, IMG) and comments count 2.
namespace MarkupPosition {

// Position of a place; -1 when the container is not in the document.
int of(const Node *container, int offset);
// The place at a position, clamped into the root element's content; a
// position between two characters of a text gives that text and offset.
// False only for a document without root.
bool resolve(const Document *document, int position, Node *&container, int &offset);
// Comments and elements without content (BR, IMG): no place inside them.
bool holdsNoPlace(const Node *node);
// Size in positions of a node with its subtree.
int sizeOf(const Node *node);
// Document order of two places: -1, 0 or 1 (the engine's one comparison
// of places; comparePositions and MarkupPointer::compare use it). A text
// offset 0 and the place just before that text node are equal (likewise
// at its end). Places in different trees compare equal.
int compare(const Node *c1, int o1, const Node *c2, int o2);

} // namespace MarkupPosition

} // namespace mirevo::engine

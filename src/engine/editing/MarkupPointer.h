#pragma once

#include <QString>

namespace mirevo::engine {

class Document;
class Element;
class Node;
class MarkupServices;

// Which way a pointer goes when content is inserted exactly where it stands.
enum class PointerGravity { Left, Right };

// Places next to an element for MarkupPointer::moveAdjacentToElement.
enum class Adjacency { BeforeBegin, AfterBegin, BeforeEnd, AfterEnd };

// What a left()/right() step crossed (or would cross).
enum class MarkupContext {
    None,       // nothing: the edge of the document
    Text,       // a run of text
    EnterScope, // the start tag of an element (the pointer goes inside)
    ExitScope,  // the end tag of the element the pointer was in
    NoScope,    // an element without content (BR, IMG, a comment)
};

// A place in a document between two characters or tags, kept valid while the
// tree changes: content inserted at the pointer goes to its right (left
// gravity) or left (right gravity); a pointer inside removed content moves
// to where that content was. A pointer is (container, offset): a text node
// and a UTF-16 offset, or an element and a child index. Pointers belong to
// the document's MarkupServices and must not outlive the document.
//
// Numeric positions (position(), moveToPosition()) count in document order
// from before the root element: +1 for each element start, +1 for each
// element end (a BR, an IMG or a comment counts 2), +1 per UTF-16 unit.
class MarkupPointer {
public:
    explicit MarkupPointer(Document *document);
    MarkupPointer(const MarkupPointer &other);
    MarkupPointer &operator=(const MarkupPointer &other);
    ~MarkupPointer();

    Document *document() const { return m_document; }
    bool isPositioned() const { return m_container != nullptr; }
    void unposition() { m_container = nullptr; m_offset = 0; }

    Node *container() const { return m_container; }
    int offset() const { return m_offset; }

    PointerGravity gravity() const { return m_gravity; }
    void setGravity(PointerGravity gravity) { m_gravity = gravity; }

    // Moves to (container, offset); the offset is clamped to the container.
    // False for a node of another document or one not in the tree.
    bool moveTo(Node *container, int offset);
    bool moveToPointer(const MarkupPointer &other);
    bool moveAdjacentToElement(Element *element, Adjacency where);

    // To the document's caret (MarkupServices::caret, kept by the view).
    bool moveToCaret();

    // Numeric position; -1 when not positioned.
    int position() const;
    // Any number is accepted and clamped into the root element's content:
    // positions from stored files may point anywhere.
    void moveToPosition(int position);

    // The element the pointer stands in.
    Element *currentScope() const;

    // One step right or left over a text run (at most maxChars units, -1 for
    // the whole run), a start tag, an end tag or an empty element. With
    // move false the pointer stays and only reports. `element` receives the
    // element entered, left or passed; `text` the text crossed.
    MarkupContext right(bool move, Element **element = nullptr, QString *text = nullptr, int maxChars = -1);
    MarkupContext left(bool move, Element **element = nullptr, QString *text = nullptr, int maxChars = -1);

    // Document order; unpositioned pointers compare as equal to nothing.
    // A text offset of 0 and the place before that text node are equal.
    int compare(const MarkupPointer &other) const; // -1, 0, 1
    bool isEqualTo(const MarkupPointer &other) const { return isPositioned() && compare(other) == 0; }
    bool isLeftOf(const MarkupPointer &other) const { return isPositioned() && compare(other) < 0; }
    bool isRightOf(const MarkupPointer &other) const { return isPositioned() && compare(other) > 0; }

private:
    friend class MarkupServices;
    friend class HighlightSegment;
    MarkupPointer(Document *document, MarkupServices *services);
    Document *m_document;
    MarkupServices *m_services;
    Node *m_container = nullptr;
    int m_offset = 0;
    PointerGravity m_gravity = PointerGravity::Left;
};

} // namespace mirevo::engine

/*
 * Keeps a movable place (container, offset) in a document and steps it across text and tags. Every
 * pointer, copies included, registers with its MarkupServices on construction and deregisters on
 * destruction. moveTo validates and clamps a place, and moveAdjacentToElement and moveToPosition
 * go through it; moveToPointer copies another pointer's place directly. right and left work out
 * the neighbouring step from the container's kind and the offset, and write the new place only
 * when asked to move.
 */
#include "engine/editing/MarkupPointer.h"

#include "engine/dom/Document.h"
#include "engine/editing/MarkupPosition.h"
#include "engine/editing/MarkupServices.h"

namespace mirevo::engine {

MarkupPointer::MarkupPointer(Document *document) : MarkupPointer(document, &document->markupServices()) {}

MarkupPointer::MarkupPointer(Document *document, MarkupServices *services)
    : m_document(document), m_services(services)
{
    // Registering lets the services find this pointer when the tree changes; the destructor's
    // detach undoes it.
    m_services->attach(this);
}

MarkupPointer::MarkupPointer(const MarkupPointer &other)
    : m_document(other.m_document), m_services(other.m_services), m_container(other.m_container),
      m_offset(other.m_offset), m_gravity(other.m_gravity)
{
    // A copy gets its own registration with the same services, and the same place and gravity.
    if (m_services)
        m_services->attach(this);
}

MarkupPointer &MarkupPointer::operator=(const MarkupPointer &other)
{
    // Assignment across documents is ignored and leaves this pointer as it was. The services it is
    // registered with never change.
    if (this != &other && other.m_document == m_document) {
        m_container = other.m_container;
        m_offset = other.m_offset;
        m_gravity = other.m_gravity;
    }
    return *this;
}

MarkupPointer::~MarkupPointer()
{
    if (m_services)
        m_services->detach(this);
}

bool MarkupPointer::moveTo(Node *container, int offset)
{
    // A detached node, or one of another document, is refused, and the pointer keeps its old
    // place.
    if (!container || container->ownerDocument() != m_document || !container->isConnected())
        return false;
    if (MarkupPosition::holdsNoPlace(container)) {
        // Nothing can stand inside these: the place before or after them.
        Element *parent = container->parentElement();
        if (!parent)
            return false;
        const int index = container->indexInParent();
        // Any positive offset means after the element: a BR at child index 3 of a P, moved to with
        // offset 1, gives (P, 4); offset 0 gives (P, 3).
        return moveTo(parent, offset > 0 ? index + 1 : index);
    }
    // Offsets count UTF-16 units in a text node and children in an element. Out-of-range offsets
    // are clamped: offset 7 in 'abc' becomes 3, and -2 becomes 0.
    const int length = container->isText() ? container->asText()->length() : container->childNodeCount();
    m_container = container;
    m_offset = qBound(0, offset, length);
    return true;
}

bool MarkupPointer::moveToPointer(const MarkupPointer &other)
{
    // Only the place is copied; the gravity stays this pointer's own.
    if (!other.isPositioned() || other.m_document != m_document)
        return false;
    m_container = other.m_container;
    m_offset = other.m_offset;
    return true;
}

bool MarkupPointer::moveAdjacentToElement(Element *element, Adjacency where)
{
    if (!element || element->ownerDocument() != m_document || !element->isConnected())
        return false;
    Element *parent = element->parentElement();
    const bool inside = where == Adjacency::AfterBegin || where == Adjacency::BeforeEnd;
    // A void element cannot be entered, so AfterBegin and BeforeEnd fall through to the places
    // before and after it.
    if (inside && !element->isVoidElement())
        return moveTo(element, where == Adjacency::AfterBegin ? 0 : element->childNodeCount());
    // An element with no parent element has no outside place. The pointer goes to its start
    // (BeforeBegin, AfterBegin) or its end (BeforeEnd, AfterEnd).
    if (!parent)
        return moveTo(element, where == Adjacency::BeforeBegin || where == Adjacency::AfterBegin
                                   ? 0 : element->childNodeCount());
    const int index = element->indexInParent();
    const bool before = where == Adjacency::BeforeBegin || where == Adjacency::AfterBegin;
    return moveTo(parent, before ? index : index + 1);
}

int MarkupPointer::position() const
{
    if (!isPositioned())
        return -1;
    return MarkupPosition::of(m_container, m_offset);
}

void MarkupPointer::moveToPosition(int position)
{
    Node *container = nullptr;
    int offset = 0;
    // When resolve fails, the pointer keeps its place.
    if (MarkupPosition::resolve(m_document, position, container, offset))
        moveTo(container, offset);
}

Element *MarkupPointer::currentScope() const
{
    if (!m_container)
        return nullptr;
    // In a text node, the scope is the text's parent element.
    return m_container->isElement() ? m_container->asElement() : m_container->parentElement();
}

MarkupContext MarkupPointer::right(bool move, Element **element, QString *text, int maxChars)
{
    if (element)
        *element = nullptr;
    if (text)
        text->clear();
    if (!m_container)
        return MarkupContext::None;
    Node *c = m_container;
    int o = m_offset;
    // A place at the end of a text is the place after that text node.
    if (c->isText() && o >= c->asText()->length()) {
        o = c->indexInParent() + 1;
        c = c->parentElement();
    }
    MarkupContext ctx;
    Node *nc = c;
    int no = o;
    if (c->isText()) {
        const QString &d = c->asText()->data();
        // maxChars bounds the step: from offset 1 in 'hello' with maxChars 2, the text is 'el' and
        // the new offset is 3.
        const int n = maxChars < 0 ? int(d.size()) - o : qMin(maxChars, int(d.size()) - o);
        if (text)
            *text = d.mid(o, n);
        no = o + n;
        ctx = MarkupContext::Text;
    } else {
        Node *child = c->firstChild();
        // Offset o in an element is the place before child o; having no such child means the end
        // of the element.
        for (int i = 0; child && i < o; ++i)
            child = child->nextSibling();
        if (!child) {
            Element *e = c->asElement();
            if (element)
                *element = e;
            // At the end of the root element there is nothing to cross, so the result is None.
            // `element` already holds the root, and the pointer does not move.
            if (!e->parentElement())
                return MarkupContext::None;
            nc = e->parentElement();
            no = e->indexInParent() + 1;
            ctx = MarkupContext::ExitScope;
        } else if (child->isText()) {
            const QString &d = child->asText()->data();
            const int n = maxChars < 0 ? int(d.size()) : qMin(maxChars, int(d.size()));
            if (text)
                *text = d.left(n);
            // Stepping over a text child lands inside it at offset n, which is the end when the
            // whole run is taken. The next step then starts from that end as the place after the
            // text.
            nc = child;
            no = n;
            ctx = MarkupContext::Text;
        } else if (MarkupPosition::holdsNoPlace(child)) {
            if (element)
                *element = child->asElement();
            // An element that holds no place is passed in one step, and the pointer stays in the
            // same container.
            no = o + 1;
            ctx = MarkupContext::NoScope;
        } else {
            if (element)
                *element = child->asElement();
            nc = child;
            no = 0;
            ctx = MarkupContext::EnterScope;
        }
    }
    if (move) {
        m_container = nc;
        m_offset = no;
    }
    return ctx;
}

MarkupContext MarkupPointer::left(bool move, Element **element, QString *text, int maxChars)
{
    if (element)
        *element = nullptr;
    if (text)
        text->clear();
    if (!m_container)
        return MarkupContext::None;
    Node *c = m_container;
    int o = m_offset;
    // A place at the start of a text is the place before that text node.
    if (c->isText() && o <= 0) {
        o = c->indexInParent();
        c = c->parentElement();
    }
    MarkupContext ctx;
    Node *nc = c;
    int no = o;
    if (c->isText()) {
        const QString &d = c->asText()->data();
        // Mirrors right: from offset 4 in 'hello' with maxChars 3, the text is 'ell' and the new
        // offset is 1.
        const int n = maxChars < 0 ? o : qMin(maxChars, o);
        if (text)
            *text = d.mid(o - n, n);
        no = o - n;
        ctx = MarkupContext::Text;
    } else if (o == 0) {
        Element *e = c->asElement();
        if (element)
            *element = e;
        if (!e->parentElement())
            return MarkupContext::None;
        nc = e->parentElement();
        no = e->indexInParent();
        ctx = MarkupContext::ExitScope;
    } else {
        Node *child = c->firstChild();
        // The child crossed is the one before the place, at index o - 1.
        for (int i = 0; child && i < o - 1; ++i)
            child = child->nextSibling();
        if (child->isText()) {
            const QString &d = child->asText()->data();
            const int n = maxChars < 0 ? int(d.size()) : qMin(maxChars, int(d.size()));
            if (text)
                *text = d.right(n);
            nc = child;
            // The pointer enters the text with n units to its right: taking all of 'abc' lands at
            // offset 0.
            no = int(d.size()) - n;
            ctx = MarkupContext::Text;
        } else if (MarkupPosition::holdsNoPlace(child)) {
            if (element)
                *element = child->asElement();
            no = o - 1;
            ctx = MarkupContext::NoScope;
        } else {
            if (element)
                *element = child->asElement();
            nc = child;
            // Entering from the right puts the pointer at the end of the child's content.
            no = child->childNodeCount();
            ctx = MarkupContext::EnterScope;
        }
    }
    if (move) {
        m_container = nc;
        m_offset = no;
    }
    return ctx;
}

int MarkupPointer::compare(const MarkupPointer &other) const
{
    // Two unpositioned pointers compare as 0, and a positioned one is greater than an unpositioned
    // one. isEqualTo and its kin also require this pointer to be positioned.
    if (!isPositioned() || !other.isPositioned())
        return isPositioned() == other.isPositioned() ? 0 : (isPositioned() ? 1 : -1);
    return MarkupPosition::compare(m_container, m_offset, other.m_container, other.m_offset);
}

bool MarkupPointer::moveToCaret()
{
    // Returns false when there are no services or when the caret pointer is unpositioned.
    return m_services && moveToPointer(m_services->caret());
}

} // namespace mirevo::engine

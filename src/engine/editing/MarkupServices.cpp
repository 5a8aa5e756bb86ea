#include "engine/editing/MarkupServices.h"

#include "engine/dom/Document.h"
#include "engine/editing/ChangeRecord.h"
#include "engine/editing/ChangeRecorder.h"
#include "engine/editing/MarkupPosition.h"

#include <QCoreApplication>
#include <algorithm>

namespace mirevo::engine {

namespace {

bool isBlockTag(const QString &t)
{
    static const QStringList tags = {
        QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("li"), QStringLiteral("table"), QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("center"), QStringLiteral("address"), QStringLiteral("dl"), QStringLiteral("dt"),
        QStringLiteral("dd"), QStringLiteral("hr"), QStringLiteral("form"), QStringLiteral("fieldset"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"), QStringLiteral("footer"),
        QStringLiteral("nav"), QStringLiteral("aside"), QStringLiteral("figure"), QStringLiteral("xmp"),
        QStringLiteral("listing")};
    return tags.contains(t);
}

bool isTableStructure(const Element *e)
{
    static const QStringList tags = {QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                                     QStringLiteral("tfoot"), QStringLiteral("tr"), QStringLiteral("td"),
                                     QStringLiteral("th"), QStringLiteral("caption"), QStringLiteral("colgroup"),
                                     QStringLiteral("col")};
    return tags.contains(e->localName());
}

// Elements whose content model has no room for a paragraph or a list.
bool cannotHoldBlocks(const Element *e)
{
    const QString &t = e->localName();
    if (t == u"p" || t == u"pre" || t == u"address" || t == u"dt" || (t.size() == 2 && t[0] == u'h' && t[1].isDigit()))
        return true;
    return !isBlockTag(t) && t != u"body" && t != u"html" && !isTableStructure(e);
}

Node *childAt(const Node *parent, int index)
{
    Node *c = parent->firstChild();
    for (int k = 0; c && k < index; ++k)
        c = c->nextSibling();
    return c;
}

Element *commonAncestor(Element *a, Element *b)
{
    for (Element *x = a; x; x = x->parentElement())
        if (x->contains(b))
            return x;
    return nullptr;
}

// The child of `parent` that holds `node` (or is it).
Node *childHolding(const Node *parent, Node *node)
{
    for (Node *n = node; n; n = n->parentElement())
        if (n->parentElement() == parent)
            return n;
    return nullptr;
}

std::pair<Element *, int> asElementPlace(Node *c, int o)
{
    if (c->isText()) {
        const int index = c->indexInParent();
        return {c->parentElement(), o <= 0 ? index : index + 1};
    }
    return {c->asElement(), o};
}

} // namespace

MarkupServices::MarkupServices(Document *document)
    : m_document(document), m_recorder(std::make_unique<ChangeRecorder>(document))
{
    m_caret.reset(new MarkupPointer(document, this));
    m_caret->setGravity(PointerGravity::Right);
    m_anchor.reset(new MarkupPointer(document, this));
    m_restoredAnchor.reset(new MarkupPointer(document, this));
    m_restoredFocus.reset(new MarkupPointer(document, this));
    m_self = std::make_shared<MarkupServices *>(this);
    m_liveNodes = document->allocatedNodeCount();
    m_document->addObserver(this);
}

MarkupServices::~MarkupServices()
{
    m_self.reset();
    m_document->removeObserver(this);
    m_segments.clear();
    m_caret.reset();
    m_anchor.reset();
    m_restoredAnchor.reset();
    m_restoredFocus.reset();
    for (MarkupPointer *p : m_pointers)
        p->m_services = nullptr;
    m_pointers.clear();
    m_recorder->detachLogs();
}

void MarkupServices::attach(MarkupPointer *p) { m_pointers.push_back(p); }

void MarkupServices::detach(MarkupPointer *p)
{
    const auto it = std::find(m_pointers.rbegin(), m_pointers.rend(), p);
    if (it != m_pointers.rend())
        m_pointers.erase(std::next(it).base());
}

// ---- keeping pointers in place -------------------------------------------

void MarkupServices::adjustPointers(const MutationRecord &r)
{
    switch (r.type) {
    case MutationRecord::TextChanged: {
        if (!r.node->isText())
            return;
        const int s = r.spliceOffset, removed = r.removedCount, inserted = r.insertedCount;
        const int length = static_cast<const Text *>(r.node)->length();
        for (MarkupPointer *p : m_pointers) {
            if (p->m_container != r.node)
                continue;
            int &o = p->m_offset;
            if (o < s)
                continue;
            if (removed == 0 && o == s) {
                if (p->m_gravity == PointerGravity::Right)
                    o += inserted;
            } else if (o >= s + removed) {
                o += inserted - removed;
            } else {
                o = p->m_gravity == PointerGravity::Right ? s + inserted : s;
            }
            o = qBound(0, o, length);
        }
        break;
    }
    case MutationRecord::ChildInserted: {
        const int index = r.node->indexInParent();
        for (MarkupPointer *p : m_pointers)
            if (p->m_container == r.parent
                && (p->m_offset > index || (p->m_offset == index && p->m_gravity == PointerGravity::Right)))
                ++p->m_offset;
        break;
    }
    case MutationRecord::ChildRemoved: {
        const int index = r.previousSibling ? r.previousSibling->indexInParent() + 1 : 0;
        for (MarkupPointer *p : m_pointers) {
            if (!p->m_container)
                continue;
            if (p->m_container == r.parent) {
                if (p->m_offset > index)
                    --p->m_offset;
            } else if (r.node->contains(p->m_container)) {
                p->m_container = r.parent;
                p->m_offset = index;
            }
        }
        break;
    }
    case MutationRecord::AttributeChanged:
    case MutationRecord::StyleSheetChanged:
        break;
    }
}

void MarkupServices::documentMutated(const MutationRecord &record)
{
    adjustPointers(record);
    m_recorder->mutated(record);
    if (record.type == MutationRecord::ChildRemoved)
        maybeQueueRelease();
}

void MarkupServices::maybeQueueRelease()
{
    if (!m_releaseRemoved || m_releaseQueued || !QCoreApplication::instance()
        || m_document->allocatedNodeCount() <= 2 * m_liveNodes + 512)
        return;
    m_releaseQueued = true;
    std::weak_ptr<MarkupServices *> self = m_self;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (auto s = self.lock()) {
                (*s)->m_releaseQueued = false;
                (*s)->releaseRemovedNodes();
            }
        },
        Qt::QueuedConnection);
}

qsizetype MarkupServices::releaseRemovedNodes()
{
    if (m_recorder->depth() > 0)
        return 0;
    m_recorder->pathCache()->forget();
    const qsizetype freed = m_document->releaseDetachedNodes();
    m_liveNodes = m_document->allocatedNodeCount();
    return freed;
}

void MarkupServices::documentReloaded()
{
    for (MarkupPointer *p : m_pointers)
        p->unposition();
    m_hasRestoredSelection = false;
    m_recorder->reloaded();
}

void MarkupServices::compoundChangeBegin() { m_recorder->open(ChangeOrigin::ProgramWrite); }

void MarkupServices::compoundChangeEnd() { m_recorder->close(); }

// ---- tree surgery that keeps pointers with their content ------------------

namespace {
struct SavedPlace {
    MarkupPointer *pointer;
    Node *container;
    int offset;
};
} // namespace

void MarkupServices::carryNode(Node *node, Element *parent, Node *reference)
{
    std::vector<SavedPlace> inside;
    for (MarkupPointer *p : m_pointers)
        if (p->m_container && node->contains(p->m_container))
            inside.push_back({p, p->m_container, p->m_offset});
    parent->insertBefore(node, reference);
    for (const SavedPlace &s : inside) {
        s.pointer->m_container = s.container;
        s.pointer->m_offset = s.offset;
    }
}

int MarkupServices::splitElement(Element *element, int index)
{
    Element *parent = element->parentElement();
    const int at = element->indexInParent();
    if (index <= 0)
        return at;
    if (index >= element->childNodeCount())
        return at + 1;
    std::vector<SavedPlace> moving;
    for (MarkupPointer *p : m_pointers)
        if (p->m_container == element
            && (p->m_offset > index || (p->m_offset == index && p->m_gravity == PointerGravity::Right)))
            moving.push_back({p, nullptr, p->m_offset - index});
    auto *second = static_cast<Element *>(element->cloneNode(false));
    parent->insertBefore(second, element->nextSibling());
    while (Node *c = childAt(element, index))
        carryNode(c, second, nullptr);
    for (const SavedPlace &s : moving) {
        s.pointer->m_container = second;
        s.pointer->m_offset = s.offset;
    }
    return at + 1;
}

void MarkupServices::splitTextAt(const MarkupPointer &at)
{
    if (!at.isPositioned() || !at.m_container->isText())
        return;
    Text *text = at.m_container->asText();
    const int k = at.m_offset;
    if (k <= 0 || k >= text->length() || !text->parentElement())
        return;
    Element *parent = text->parentElement();
    const int index = text->indexInParent();
    std::vector<SavedPlace> second, after;
    for (MarkupPointer *p : m_pointers) {
        if (p->m_container == text && (p->m_offset > k || (p->m_offset == k && p->m_gravity == PointerGravity::Right)))
            second.push_back({p, nullptr, p->m_offset - k});
        else if (p->m_container == parent && p->m_offset == index + 1)
            after.push_back({p, nullptr, index + 2});
    }
    Text *rest = text->splitText(k);
    for (const SavedPlace &s : second) {
        s.pointer->m_container = rest;
        s.pointer->m_offset = s.offset;
    }
    for (const SavedPlace &s : after)
        s.pointer->m_offset = s.offset;
}

void MarkupServices::joinTextsAt(const MarkupPointer &at)
{
    if (!at.isPositioned())
        return;
    Node *prev = nullptr, *next = nullptr;
    if (at.m_container->isText()) {
        Text *t = at.m_container->asText();
        if (at.m_offset >= t->length()) {
            prev = t;
            next = t->nextSibling();
        } else if (at.m_offset == 0) {
            prev = t->previousSibling();
            next = t;
        }
    } else {
        next = childAt(at.m_container, at.m_offset);
        prev = next ? next->previousSibling() : at.m_container->lastChild();
    }
    if (!prev || !next || !prev->isText() || !next->isText())
        return;
    Text *first = prev->asText();
    Text *second = next->asText();
    Element *parent = first->parentElement();
    const int length = first->length();
    const int between = second->indexInParent();
    std::vector<SavedPlace> places;
    for (MarkupPointer *p : m_pointers) {
        if (p->m_container == first)
            places.push_back({p, first, p->m_offset});
        else if (p->m_container == second)
            places.push_back({p, first, length + p->m_offset});
        else if (p->m_container == parent && p->m_offset == between)
            places.push_back({p, first, length});
    }
    first->appendData(second->data());
    parent->removeChild(second);
    for (const SavedPlace &s : places) {
        s.pointer->m_container = s.container;
        s.pointer->m_offset = s.offset;
    }
}

std::pair<Element *, int> MarkupServices::elementBoundary(const MarkupPointer &at)
{
    splitTextAt(at);
    return asElementPlace(at.m_container, at.m_offset);
}

// ---- markup ----------------------------------------------------------------

Element *MarkupServices::createElement(const QString &tag, const QString &attributes)
{
    const QString t = tag.trimmed();
    if (attributes.trimmed().isEmpty() || t.startsWith(u'<'))
        return m_document->createElement(t);
    return m_document->createElement(QLatin1Char('<') + t + QLatin1Char(' ') + attributes.trimmed() + QLatin1Char('>'));
}

bool MarkupServices::insertText(const QString &text, const MarkupPointer &at)
{
    if (!at.isPositioned() || text.isEmpty())
        return false;
    Document::CompoundChange compound(m_document);
    Node *c = at.m_container;
    if (c->isText()) {
        c->asText()->insertData(at.m_offset, text);
        return true;
    }
    Element *e = c->asElement();
    const int k = at.m_offset;
    Node *before = k > 0 ? childAt(e, k - 1) : nullptr;
    Node *after = childAt(e, k);
    // Typing next to a text goes into that text; the pointers standing
    // there move into it first so that their gravity decides their side.
    Text *into = before && before->isText() ? before->asText() : (after && after->isText() ? after->asText() : nullptr);
    if (!into) {
        e->insertBefore(m_document->createTextNode(text), after);
        return true;
    }
    const int offset = into == before ? into->length() : 0;
    for (MarkupPointer *p : m_pointers)
        if (p->m_container == e && p->m_offset == k) {
            p->m_container = into;
            p->m_offset = offset;
        }
    into->insertData(offset, text);
    return true;
}

bool MarkupServices::insertNodes(const QList<Node *> &nodes, const MarkupPointer &at)
{
    if (!at.isPositioned())
        return false;
    for (Node *n : nodes)
        if (!n || n->ownerDocument() != m_document || n->parentNode() || n->isConnected())
            return false;
    Document::CompoundChange compound(m_document);
    MarkupPointer place(at);
    auto [element, index] = elementBoundary(place);
    const bool hasBlock = std::any_of(nodes.begin(), nodes.end(),
                                      [](Node *n) { return n->isElement() && isBlockTag(n->asElement()->localName()); });
    while (hasBlock && element->parentElement() && cannotHoldBlocks(element)) {
        index = splitElement(element, index);
        element = element->parentElement();
    }
    Node *reference = childAt(element, index);
    // Pointers at the edge of a neighbouring text stand at the same place:
    // bring them to the boundary so that their gravity decides their side.
    Node *previous = reference ? reference->previousSibling() : element->lastChild();
    for (MarkupPointer *p : m_pointers)
        if ((previous && p->m_container == previous && previous->isText() && p->m_offset == previous->asText()->length())
            || (reference && p->m_container == reference && reference->isText() && p->m_offset == 0)) {
            p->m_container = element;
            p->m_offset = index;
        }
    for (Node *n : nodes)
        element->insertBefore(n, reference);
    return true;
}

bool MarkupServices::insertHtml(const QString &html, const MarkupPointer &at)
{
    if (!at.isPositioned())
        return false;
    return insertNodes(m_document->parseFragment(html, at.currentScope()->localName()), at);
}

bool MarkupServices::insertElement(Element *element, const MarkupPointer &start, const MarkupPointer &end)
{
    if (!element || element->ownerDocument() != m_document || element->parentNode() || !start.isPositioned()
        || !end.isPositioned() || element->isVoidElement())
        return false;
    Document::CompoundChange compound(m_document);
    MarkupPointer s(start), e(end);
    if (s.isRightOf(e))
        std::swap(s, e);
    if (s.isEqualTo(e))
        return insertNodes({element}, s);
    s.setGravity(PointerGravity::Right);
    e.setGravity(PointerGravity::Left);
    splitTextAt(e);
    splitTextAt(s);
    auto [sc, so] = asElementPlace(s.m_container, s.m_offset);
    Element *ec = asElementPlace(e.m_container, e.m_offset).first;
    Element *common = commonAncestor(sc, ec);
    while (sc != common) {
        so = splitElement(sc, so);
        sc = sc->parentElement();
    }
    auto [ec2, eo] = asElementPlace(e.m_container, e.m_offset);
    while (ec2 != common) {
        eo = splitElement(ec2, eo);
        ec2 = ec2->parentElement();
    }
    common->insertBefore(element, childAt(common, so));
    for (int i = so; i < eo; ++i)
        carryNode(element->nextSibling(), element, nullptr);
    return true;
}

bool MarkupServices::removeElement(Element *element)
{
    if (!element || element->ownerDocument() != m_document || !element->parentElement() || !element->isConnected())
        return false;
    Document::CompoundChange compound(m_document);
    Element *parent = element->parentElement();
    const int at = element->indexInParent();
    std::vector<SavedPlace> inside;
    for (MarkupPointer *p : m_pointers)
        if (p->m_container == element)
            inside.push_back({p, parent, at + p->m_offset});
    while (Node *c = element->firstChild())
        carryNode(c, parent, element);
    parent->removeChild(element);
    for (const SavedPlace &s : inside) {
        s.pointer->m_container = s.container;
        s.pointer->m_offset = s.offset;
    }
    return true;
}

// Takes out a node inside the removed content; table parts whose table
// stays keep their structure and lose only their content.
static void removeContained(Node *node)
{
    Element *parent = node->parentElement();
    if (node->isElement() && isTableStructure(node->asElement()) && !node->asElement()->hasTagName(QLatin1StringView("table"))
        && isTableStructure(parent)) {
        Element *e = node->asElement();
        if (e->hasTagName(QLatin1StringView("td")) || e->hasTagName(QLatin1StringView("th"))) {
            while (Node *c = e->firstChild())
                e->removeChild(c);
        } else {
            for (Node *c : e->childNodes())
                removeContained(c);
        }
        return;
    }
    parent->removeChild(node);
}

bool MarkupServices::remove(MarkupPointer &start, MarkupPointer &end)
{
    if (!start.isPositioned() || !end.isPositioned() || start.m_document != m_document || end.m_document != m_document)
        return false;
    Document::CompoundChange compound(m_document);
    MarkupPointer s(start), e(end);
    if (s.isRightOf(e))
        std::swap(s, e);
    s.setGravity(PointerGravity::Left);
    e.setGravity(PointerGravity::Right);
    if (s.m_container == e.m_container && s.m_container->isText()) {
        if (e.m_offset > s.m_offset)
            s.m_container->asText()->deleteData(s.m_offset, e.m_offset - s.m_offset);
    } else if (!s.isEqualTo(e)) {
        splitTextAt(e);
        splitTextAt(s);
        auto [sc, so] = asElementPlace(s.m_container, s.m_offset);
        auto [ec, eo] = asElementPlace(e.m_container, e.m_offset);
        Element *common = commonAncestor(sc, ec);
        std::vector<Element *> startChain, endChain; // top-down, below the common ancestor
        for (Element *x = sc; x != common; x = x->parentElement())
            startChain.insert(startChain.begin(), x);
        for (Element *x = ec; x != common; x = x->parentElement())
            endChain.insert(endChain.begin(), x);

        std::vector<Node *> doomed;
        int fromAtCommon = so;
        for (Element *x = sc; x != common; x = x->parentElement()) {
            for (Node *c = childAt(x, fromAtCommon); c; c = c->nextSibling())
                doomed.push_back(c);
            fromAtCommon = x->indexInParent() + 1;
        }
        int toAtCommon = eo;
        for (Element *x = ec; x != common; x = x->parentElement()) {
            int i = 0;
            for (Node *c = x->firstChild(); c && i < toAtCommon; c = c->nextSibling(), ++i)
                doomed.push_back(c);
            toAtCommon = x->indexInParent();
        }
        {
            Node *c = childAt(common, fromAtCommon);
            for (int i = fromAtCommon; c && i < toAtCommon; ++i, c = c->nextSibling())
                doomed.push_back(c);
        }
        for (Node *n : doomed)
            removeContained(n);

        // Join the two sides level by level: what is left of each end-side
        // element moves into its start-side partner.
        const size_t pairs = std::min(startChain.size(), endChain.size());
        size_t level = 0;
        for (; level < pairs; ++level) {
            Element *a = startChain[level], *b = endChain[level];
            if (isTableStructure(a) || isTableStructure(b))
                break;
            while (Node *c = b->firstChild())
                carryNode(c, a, nullptr);
            b->parentElement()->removeChild(b);
        }
        // End-side blocks without a partner open no new block at the join.
        if (level == startChain.size())
            for (; level < endChain.size(); ++level) {
                Element *b = endChain[level];
                if (!isBlockTag(b->localName()) || isTableStructure(b))
                    break;
                removeElement(b);
            }
        joinTextsAt(s);
    }
    start.moveToPointer(s);
    end.moveToPointer(s);
    return true;
}

namespace {
struct Place {
    Node *container;
    int offset;
};

// Copies the part of parent's content between s and e (null: from the
// start / to the end of parent), as DOM ranges clone their contents.
void cloneBetween(Node *parent, const Place *s, const Place *e, const std::function<void(Node *)> &out)
{
    Document *doc = parent->ownerDocument();
    Node *startPartial = nullptr, *endPartial = nullptr;
    int from = 0;
    int to = parent->childNodeCount(); // exclusive
    if (s) {
        if (s->container == parent) {
            from = s->offset;
        } else {
            startPartial = childHolding(parent, s->container);
            from = startPartial->indexInParent();
        }
    }
    if (e) {
        if (e->container == parent) {
            to = e->offset;
        } else {
            endPartial = childHolding(parent, e->container);
            to = endPartial->indexInParent() + 1;
        }
    }
    Node *c = childAt(parent, from);
    for (int i = from; c && i < to; ++i, c = c->nextSibling()) {
        const bool ps = c == startPartial, pe = c == endPartial;
        if (!ps && !pe) {
            out(c->cloneNode(true));
        } else if (c->isText()) {
            const QString &d = c->asText()->data();
            const int a = ps && s->container == c ? s->offset : 0;
            const int b = pe && e->container == c ? e->offset : int(d.size());
            if (b > a)
                out(doc->createTextNode(d.mid(a, b - a)));
        } else if (c->isElement()) {
            Node *copy = c->cloneNode(false);
            cloneBetween(c, ps ? s : nullptr, pe ? e : nullptr, [copy](Node *n) { copy->appendChild(n); });
            out(copy);
        }
    }
}
} // namespace

bool MarkupServices::copy(const MarkupPointer &start, const MarkupPointer &end, const MarkupPointer &target)
{
    if (!start.isPositioned() || !end.isPositioned() || !target.isPositioned())
        return false;
    MarkupPointer s(start), e(end);
    if (s.isRightOf(e))
        std::swap(s, e);
    if (s.isEqualTo(e))
        return true;
    Element *common = commonAncestor(s.currentScope(), e.currentScope());
    if (s.m_container == e.m_container && s.m_container->isText()) {
        Text *t = s.m_container->asText();
        return insertNodes({m_document->createTextNode(t->data().mid(s.m_offset, e.m_offset - s.m_offset))}, target);
    }
    const Place ps{s.m_container, s.m_offset}, pe{e.m_container, e.m_offset};
    QList<Node *> nodes;
    cloneBetween(common, &ps, &pe, [&nodes](Node *n) { nodes.append(n); });
    return insertNodes(nodes, target);
}

bool MarkupServices::move(const MarkupPointer &start, const MarkupPointer &end, const MarkupPointer &target)
{
    if (!start.isPositioned() || !end.isPositioned() || !target.isPositioned())
        return false;
    MarkupPointer s(start), e(end);
    if (s.isRightOf(e))
        std::swap(s, e);
    if (target.isRightOf(s) && target.isLeftOf(e))
        return false;
    Document::CompoundChange compound(m_document);
    s.setGravity(PointerGravity::Right);
    e.setGravity(PointerGravity::Left);
    if (!copy(s, e, target))
        return false;
    return remove(s, e);
}

void MarkupServices::selectAll(MarkupPointer &start, MarkupPointer &end)
{
    Element *body = m_document->body() ? m_document->body() : m_document->documentElement();
    if (!body)
        return;
    start.moveAdjacentToElement(body, Adjacency::AfterBegin);
    end.moveAdjacentToElement(body, Adjacency::BeforeEnd);
}

bool MarkupServices::queryCommandEnabled(QStringView command) const
{
    if (command.compare(u"undo", Qt::CaseInsensitive) == 0)
        return m_recorder->changedSinceLoad();
    if (command.compare(u"delete", Qt::CaseInsensitive) == 0 || command.compare(u"selectall", Qt::CaseInsensitive) == 0)
        return m_document->documentElement() != nullptr;
    return false;
}

// ---- undo units and change logs ---------------------------------------------

void MarkupServices::beginUndoUnit(ChangeOrigin origin) { m_recorder->open(origin); }

void MarkupServices::endUndoUnit() { m_recorder->close(); }

int MarkupServices::undoUnitDepth() const { return m_recorder->depth(); }

void MarkupServices::setSelectionBefore(const MarkupPointer &anchor, const MarkupPointer &focus)
{
    if (m_recorder->depth() > 0 && anchor.isPositioned() && focus.isPositioned())
        m_recorder->add(ChangeRecord::selection(m_recorder->origin(), false, anchor.m_container, anchor.m_offset,
                                                focus.m_container, focus.m_offset));
}

void MarkupServices::setSelectionAfter(const MarkupPointer &anchor, const MarkupPointer &focus)
{
    if (m_recorder->depth() > 0 && anchor.isPositioned() && focus.isPositioned())
        m_recorder->add(ChangeRecord::selection(m_recorder->origin(), true, anchor.m_container, anchor.m_offset,
                                                focus.m_container, focus.m_offset));
}

bool MarkupServices::takeRestoredSelection(MarkupPointer &anchor, MarkupPointer &focus)
{
    if (!m_hasRestoredSelection)
        return false;
    m_hasRestoredSelection = false;
    anchor.moveToPointer(*m_restoredAnchor);
    focus.moveToPointer(*m_restoredFocus);
    return m_restoredAnchor->isPositioned();
}

std::unique_ptr<ChangeLog> MarkupServices::createChangeLog(ChangeSink *sink)
{
    return std::unique_ptr<ChangeLog>(m_recorder->createLog(this, sink));
}

MarkupServices::ExecResult MarkupServices::execChange(QByteArrayView record, bool forward, QString *error)
{
    m_recorder->open(ChangeOrigin::Replay);
    ChangeRecord::SelectionToRestore selection;
    QByteArray inverse;
    const ChangeRecord::Result result =
        ChangeRecord::apply(m_document, record, forward, error, selection, inverse, m_recorder->pathCache());
    if (!inverse.isEmpty())
        m_recorder->add(std::move(inverse));
    if (selection.set) {
        m_hasRestoredSelection = true;
        if (!selection.anchor || !m_restoredAnchor->moveTo(selection.anchor, selection.anchorOffset))
            m_restoredAnchor->unposition();
        if (!selection.focus || !m_restoredFocus->moveTo(selection.focus, selection.focusOffset))
            m_restoredFocus->moveToPointer(*m_restoredAnchor);
    }
    m_recorder->close();
    switch (result) {
    case ChangeRecord::Result::Applied:
        return ExecResult::Applied;
    case ChangeRecord::Result::Malformed:
        return ExecResult::Malformed;
    case ChangeRecord::Result::Stale:
        break;
    }
    return ExecResult::Stale;
}

ChangeOrigin MarkupServices::recordOrigin(QByteArrayView record) { return ChangeRecord::originOf(record); }

void MarkupServices::suspendRecording() { m_recorder->suspend(); }

void MarkupServices::resumeRecording() { m_recorder->resume(); }

bool MarkupServices::isRecording() const { return m_recorder->isRecording(); }

ChangeLog::~ChangeLog()
{
    if (m_services)
        m_services->m_recorder->forget(this);
}

qsizetype ChangeLog::getNextChange(char *buffer, qsizetype bufferSize)
{
    if (m_queue.empty())
        return 0;
    const QByteArray &r = m_queue.front();
    const qsizetype size = r.size();
    if (!buffer || bufferSize < size)
        return size;
    memcpy(buffer, r.constData(), size_t(size));
    m_queue.pop_front();
    return size;
}

QByteArray ChangeLog::takeNextChange()
{
    if (m_queue.empty())
        return {};
    QByteArray r = std::move(m_queue.front());
    m_queue.pop_front();
    return r;
}

// ---- highlight segments -------------------------------------------------------

HighlightSegment *MarkupServices::addSegment(const MarkupPointer &start, const MarkupPointer &end,
                                             const RenderStyle &style)
{
    if (!start.isPositioned() || !end.isPositioned())
        return nullptr;
    auto *segment = new HighlightSegment(m_document, this, style);
    const bool reversed = start.isRightOf(end);
    segment->m_start.moveToPointer(reversed ? end : start);
    segment->m_end.moveToPointer(reversed ? start : end);
    // Text typed at either edge stays outside.
    segment->m_start.setGravity(PointerGravity::Right);
    segment->m_end.setGravity(PointerGravity::Left);
    m_segments.emplace_back(segment);
    return segment;
}

void MarkupServices::removeSegment(HighlightSegment *segment)
{
    std::erase_if(m_segments, [segment](const std::unique_ptr<HighlightSegment> &s) { return s.get() == segment; });
}

void MarkupServices::clearSegments() { m_segments.clear(); }

QList<HighlightSegment *> MarkupServices::segments() const
{
    QList<HighlightSegment *> out;
    for (const auto &s : m_segments)
        out.append(s.get());
    return out;
}

QList<TextHighlight> MarkupServices::highlights() const
{
    QList<TextHighlight> out;
    for (const auto &s : m_segments) {
        if (s->isEmpty())
            continue;
        out.append({s->m_start.m_container, s->m_start.m_offset, s->m_end.m_container, s->m_end.m_offset, s->m_style});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TextHighlight &a, const TextHighlight &b) { return a.style.priority < b.style.priority; });
    return out;
}

// ---- rules ---------------------------------------------------------------------

// Pointer rules, checked here with the batch rules of ChangeRecorder:
//  P1 A positioned pointer's container is a node of this document that is
//     in the tree; never a comment or an element that cannot have content.
//  P2 Its offset lies within the container (0..length of a text, 0..child
//     count of an element).
//  P3 A highlight segment's ends are both positioned or both not.
bool MarkupServices::checkInvariants(QString *why) const
{
    const auto broken = [why](const char *rule) {
        if (why)
            *why = QString::fromLatin1(rule);
        return false;
    };
    for (const MarkupPointer *p : m_pointers) {
        if (!p->m_container)
            continue;
        const Node *c = p->m_container;
        if (c->ownerDocument() != m_document || !c->isConnected())
            return broken("P1: a pointer stands outside the tree");
        if (MarkupPosition::holdsNoPlace(c))
            return broken("P1: a pointer stands inside an empty element");
        const int length = c->isText() ? c->asText()->length() : c->childNodeCount();
        if (p->m_offset < 0 || p->m_offset > length)
            return broken("P2: a pointer's offset is outside its container");
    }
    for (const auto &s : m_segments)
        if (s->m_start.isPositioned() != s->m_end.isPositioned())
            return broken("P3: a segment with one end only");
    return m_recorder->checkRules(why);
}

} // namespace mirevo::engine

/*
 * Keeps a document's markup pointers in place across edits, records those edits, and performs the
 * tree edits of a word processor. As the document's observer, documentMutated first moves every
 * registered pointer by its gravity, then hands the record to the ChangeRecorder, which groups
 * records into undo units and change logs. The public calls that take MarkupPointers turn them
 * into DomPositions and run the *At edits inside a Document::CompoundChange. The surgery helpers
 * carryNode, splitOff, splitText and joinTexts save the places of the pointers they touch before
 * changing the tree and set them afterwards, so pointers stay with their content rather than where
 * the mutation records alone would put them. Highlight segments are owned pairs of pointers, and
 * detached nodes are freed in batches once allocation outgrows the live count.
 */
#include "engine/editing/MarkupServices.h"

#include "engine/Verify.h"
#include "engine/dom/Document.h"
#include "engine/dom/HtmlSerializer.h"
#include "engine/dom/HtmlTags.h"
#include "engine/editing/ChangeRecord.h"
#include "engine/editing/ChangeRecorder.h"
#include "engine/editing/HtmlSanitizer.h"
#include "engine/editing/MarkupPosition.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <utility>

namespace mirevo::engine {

namespace {

// The tags that make up a table: HtmlTags' table parts plus the table itself and its caption.
bool isTableStructure(const Element *e)
{
    const QString &t = e->localName();
    return HtmlTags::isTablePart(t) || t == u"table" || t == u"caption";
}

// Elements whose content model has no room for a paragraph or a list.
bool cannotHoldBlocks(const Element *e)
{
    // Example: "h3", "pre" and any non-block tag such as "span" give true, while "div", "body" and
    // table structure give false. The heading test accepts "h" followed by any single digit.
    const QString &t = e->localName();
    if (t == u"p" || t == u"pre" || t == u"address" || t == u"dt" || (t.size() == 2 && t[0] == u'h' && t[1].isDigit()))
        return true;
    return !HtmlTags::isBlock(t) && t != u"body" && t != u"html" && !isTableStructure(e);
}

Node *childAt(const Node *parent, int index)
{
    // Walks siblings from the first child, and gives null when index is at or past the child
    // count.
    Node *c = parent->firstChild();
    for (int k = 0; c && k < index; ++k)
        c = c->nextSibling();
    return c;
}

// Whether n is one of the nodes of a run just taken out, or inside one.
bool inRun(const QList<Node *> &run, Node *n)
{
    // The run's nodes are already detached, so climbing from n ends at one of them when n was
    // inside the run. Reaching the document element instead means n is still in the tree.
    while (Element *up = n->parentElement())
        n = up;
    return n != n->ownerDocument()->documentElement() && run.contains(n);
}

Element *commonAncestor(Element *a, Element *b)
{
    // The first of a and its ancestors that contains b; null when the two share no tree.
    for (Element *x = a; x; x = x->parentElement())
        if (x->contains(b))
            return x;
    return nullptr;
}

// The child of `parent` that holds `node` (or is it).
Node *childHolding(const Node *parent, Node *node)
{
    // Climbs from node until the step just below parent. Gives null when parent is not an ancestor
    // of node.
    for (Node *n = node; n; n = n->parentElement())
        if (n->parentElement() == parent)
            return n;
    return nullptr;
}

// ---- what the word processor's edits look at

bool isTag(const Node *n, const char *tag)
{
    const Element *e = n ? n->asElement() : nullptr;
    return e && e->hasTagName(QLatin1StringView(tag));
}

bool isCell(const Node *n)
{
    return isTag(n, "td") || isTag(n, "th");
}

// A part of a table's structure below the table itself.
bool isTablePart(const Node *n)
{
    const Element *e = n ? n->asElement() : nullptr;
    return e && (HtmlTags::isTablePart(e->localName()) || e->hasTagName(QLatin1StringView("caption")));
}

bool isInlineLevel(const Node *n)
{
    // Text and comments count as inline, as does any element that edit::isBlock rejects.
    return n->isText() || n->isComment() || (n->isElement() && !edit::isBlock(n));
}

bool holdsBlocks(const Element *e)
{
    // Only direct children are looked at, so a block nested inside an inline child does not count.
    for (Node *c = e->firstChild(); c; c = c->nextSibling())
        if (edit::isBlock(c))
            return true;
    return false;
}

// Text, a picture or a line break shows in e.
bool hasShownContent(const Element *e)
{
    for (const Node *x = e->firstChild(); x; x = x->nextInPreOrder(e)) {
        if (const Text *t = x->asText()) {
            // Whitespace-only text (space, tab, CR, LF) shows nothing, while any other character
            // does.
            for (QChar c : t->data())
                if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'))
                    return true;
        } else if (edit::isAtomic(x) || isTag(x, "br")) {
            return true;
        }
    }
    return false;
}

// Empties a table part without taking the cells out of their table.
void clearTablePart(Node *n)
{
    // A cell keeps its place in the row and only its content goes. Other table parts recurse, so
    // nested rows and cells stay while anything else inside them is removed.
    if (isCell(n)) {
        while (Node *c = n->firstChild())
            c->removeNode(true);
        return;
    }
    for (Node *c = n->firstChild(); c;) {
        Node *next = c->nextSibling();
        if (isTablePart(c))
            clearTablePart(c);
        else
            c->removeNode(true);
        c = next;
    }
}

// Removes inline elements left with nothing in them (after a split).
void dropEmptyInlines(Element *e)
{
    // Children are cleaned before their own emptiness is checked, so <b><i></i></b> loses the i
    // and then the b. BR, A, blocks and atomic elements stay even when empty.
    for (Node *c = e->firstChild(); c;) {
        Node *next = c->nextSibling();
        if (Element *ce = c->asElement()) {
            dropEmptyInlines(ce);
            if (!ce->hasChildNodes() && !edit::isBlock(ce) && !edit::isAtomic(ce) && !isTag(ce, "br") && !isTag(ce, "a"))
                ce->removeNode(true);
        }
        c = next;
    }
}

// An empty paragraph holds a BR so that it keeps a line (and a caret).
void keepLineOpen(Element *block, Element *root)
{
    // Cells, table structure, blocks holding blocks, the root and any block already showing
    // content are left as they are. Otherwise leftover whitespace text or empty inlines go before
    // the BR is added, so the block ends with that one child.
    if (!block || block == root || !block->isConnected() || isCell(block) || holdsBlocks(block) || hasShownContent(block)
        || isTag(block, "table") || isTablePart(block))
        return;
    while (Node *c = block->firstChild())
        c->removeNode(true);
    block->appendChild(block->ownerDocument()->createElement(QStringLiteral("br")));
}

// After a deletion: an emptied text node and the inline elements left empty
// around p go; returns p, or where the removed nodes stood.
DomPosition dropEmptied(DomPosition p, Element *root)
{
    // p is clamped into root first. A nonempty text, or an element that has children, is a block
    // or is the root, needs nothing removed.
    p = p.clamped(root);
    Node *n = p.node;
    if (Text *t = p.text()) {
        if (t->length() > 0)
            return p;
    } else if (n->hasChildNodes() || edit::isBlock(n) || n == root) {
        return p;
    }
    // climb while the node is empty and inline
    while (n != root && n->parentNode() && !edit::isBlock(n) && !edit::isAtomic(n) && !n->hasChildNodes()
           && !(n->isText() && n->asText()->length() > 0)) {
        // BR and A end the climb even when empty, so they keep their place.
        if (isTag(n, "br") || isTag(n, "a"))
            break;
        Element *parent = n->parentElement();
        const int index = n->indexInParent();
        // Each removal leaves p at the gap the node left, (parent, index), and the parent is
        // checked next. Example: deleting the x of <b>x</b> removes the emptied text, then the b,
        // and p ends between b's former siblings.
        n->removeNode(true);
        p = {parent, index};
        n = parent;
    }
    // rest against neighbouring text when there is some
    Element *c = p.container();
    Node *before = p.offset > 0 ? childAt(c, p.offset - 1) : nullptr;
    Node *after = childAt(c, p.offset);
    // A text just before p is preferred and gives its end; otherwise the start of a text just
    // after p is used.
    if (before && before->isText())
        return {before, before->asText()->length()};
    if (after && after->isText())
        return {after, 0};
    return p;
}

// ---- preparing a pasted fragment

// Splits an inline element holding blocks: returns what replaces it.
QList<Node *> distributeOne(Element *inl)
{
    // The children are first detached from inl and then regrouped. Each run of inline siblings
    // goes into a fresh shallow copy of inl, and each block receives such a copy inside it.
    // Example: <b>x<p>y</p>z</b> gives <b>x</b>, <p><b>y</b></p>, <b>z</b>. inl itself is left
    // empty and is not in the result.
    QList<Node *> out;
    QList<Node *> kids = inl->childNodes();
    for (Node *k : kids)
        k->removeNode(true);
    Element *run = nullptr;
    for (Node *k : kids) {
        if (edit::isBlock(k)) {
            // A block ends the current inline run, so inline content after it starts a new copy.
            run = nullptr;
            Element *blk = k->asElement();
            // the block's own content goes inside a copy of the wrapper
            if (!holdsBlocks(blk)) {
                Element *w = inl->cloneNode(false)->asElement();
                while (Node *c = blk->firstChild())
                    w->appendChild(c);
                blk->appendChild(w);
            } else {
                // A block that holds blocks wraps its whole content in one copy and distributes
                // that copy again, so the wrapper ends up inside each nested block.
                QList<Node *> inner = blk->childNodes();
                for (Node *c : inner)
                    c->removeNode(true);
                Element *w = inl->cloneNode(false)->asElement();
                for (Node *c : inner)
                    w->appendChild(c);
                QList<Node *> parts = distributeOne(w);
                for (Node *c : parts)
                    blk->appendChild(c);
            }
            out << blk;
        } else {
            if (!run) {
                run = inl->cloneNode(false)->asElement();
                out << run;
            }
            run->appendChild(k);
        }
    }
    return out;
}

void distributeIn(Element *e)
{
    // Children are handled before their parent is checked. next is read first so that the parts
    // inserted before ce are not visited again.
    for (Node *c = e->firstChild(); c;) {
        Node *next = c->nextSibling();
        if (Element *ce = c->asElement()) {
            distributeIn(ce);
            if (!edit::isBlock(ce) && holdsBlocks(ce)) {
                const QList<Node *> parts = distributeOne(ce);
                for (Node *p : parts)
                    e->insertBefore(p, ce);
                ce->removeNode(true);
            }
        }
        c = next;
    }
}

// An inline element holding blocks becomes one copy per block (and per run
// of inline content between them).
void distributeInlineWrappers(QList<Node *> &nodes)
{
    // Non-elements pass through unchanged. Each element is fixed inside first, and a top-level
    // inline holding blocks is replaced in the list by its parts.
    QList<Node *> out;
    for (Node *n : nodes) {
        Element *e = n->asElement();
        if (!e) {
            out << n;
            continue;
        }
        distributeIn(e);
        if (!edit::isBlock(e) && holdsBlocks(e))
            out << distributeOne(e);
        else
            out << e;
    }
    nodes = out;
}

} // namespace

MarkupServices::MarkupServices(Document *document)
    : m_document(document), m_recorder(std::make_unique<ChangeRecorder>(document))
{
    // The caret's Right gravity keeps it after text inserted at its place. m_self is the token
    // whose lifetime the queued release checks, and m_liveNodes is the count that
    // maybeQueueRelease compares against.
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
    // m_self goes first so that a queued release finds its weak pointer expired. Pointers still
    // registered get a null services link, so they no longer call back into this object, and the
    // recorder then detaches its logs.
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
    // Searches from the back and erases the last match; std::next(it).base() is the forward
    // iterator to the element it points at. A pointer that is not in the list is ignored.
    const auto it = std::find(m_pointers.rbegin(), m_pointers.rend(), p);
    if (it != m_pointers.rend())
        m_pointers.erase(std::next(it).base());
}

// ---- keeping pointers in place -------------------------------------------

void MarkupServices::adjustPointers(const MutationRecord &r)
{
    // The previous insertion is used only by a ChildInserted record that directly follows another
    // one, because every other record leaves it cleared here.
    const Node *lastInserted = std::exchange(m_lastInserted, nullptr);
    const int lastInsertedIndex = m_lastInsertedIndex;
    switch (r.type) {
    case MutationRecord::TextChanged: {
        if (!r.node->isText())
            return;
        // The record describes one replacement: removedCount units at spliceOffset s are replaced
        // by insertedCount new ones.
        const int s = r.spliceOffset, removed = r.removedCount, inserted = r.insertedCount;
        const int length = static_cast<const Text *>(r.node)->length();
        for (MarkupPointer *p : m_pointers) {
            if (p->m_container != r.node)
                continue;
            int &o = p->m_offset;
            if (o < s)
                continue;
            // Pointers before the splice are untouched. A pure insertion at a pointer's offset
            // moves only a Right-gravity pointer past it.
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
        // a run counts as its nodes inserted one after another
        const int count = r.run.isEmpty() ? 1 : int(r.run.size());
        const Node *previous = r.node->previousSibling();
        // When the node's previous sibling is the node the last record inserted, its index follows
        // from the stored one, so consecutive insertions skip indexInParent.
        const int index = previous && previous == lastInserted ? lastInsertedIndex + 1 : r.node->indexInParent();
        m_lastInserted = r.run.isEmpty() ? r.node : r.run.last();
        m_lastInsertedIndex = index + count - 1;
        // Example: inserting a run of 2 at index 3 moves offset 4 to 6. Offset 3 moves to 5 only
        // with Right gravity, so a Left pointer stays before the run.
        for (MarkupPointer *p : m_pointers)
            if (p->m_container == r.parent
                && (p->m_offset > index || (p->m_offset == index && p->m_gravity == PointerGravity::Right)))
                p->m_offset += count;
        break;
    }
    case MutationRecord::ChildRemoved: {
        const int count = r.run.isEmpty() ? 1 : int(r.run.size());
        // The node is already gone, so its former index comes from the recorded previous sibling,
        // or is 0 without one.
        const int index = r.previousSibling ? r.previousSibling->indexInParent() + 1 : 0;
        for (MarkupPointer *p : m_pointers) {
            if (!p->m_container)
                continue;
            if (p->m_container == r.parent) {
                // Offsets past the gap shrink but never below it: removing 2 nodes at index 1 maps
                // offset 2 to 1 and offset 4 to 2.
                if (p->m_offset > index)
                    p->m_offset = std::max(index, p->m_offset - count);
            } else if (r.run.isEmpty() ? r.node->contains(p->m_container) : inRun(r.run, p->m_container)) {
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
    // Pointers are moved before the recorder sees the record, and a release is considered only
    // after a removal.
    adjustPointers(record);
    m_recorder->mutated(record);
    if (record.type == MutationRecord::ChildRemoved)
        maybeQueueRelease();
}

void MarkupServices::maybeQueueRelease()
{
    // A release is queued only when it is enabled, not already queued and there is an application
    // to post to. Allocated nodes must also exceed twice the live count plus 512: with 1000 live
    // nodes, more than 2512.
    if (!m_releaseRemoved || m_releaseQueued || !QCoreApplication::instance()
        || m_document->allocatedNodeCount() <= 2 * m_liveNodes + 512)
        return;
    m_releaseQueued = true;
    // The lambda holds only a weak pointer, so it does nothing once the services are destroyed. It
    // also checks the flag, which releaseNow clears when it has already released.
    std::weak_ptr<MarkupServices *> self = m_self;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            // not when releaseNow() did it already
            if (auto s = self.lock(); s && (*s)->m_releaseQueued) {
                (*s)->m_releaseQueued = false;
                (*s)->releaseRemovedNodes();
            }
        },
        Qt::QueuedConnection);
}

void MarkupServices::releaseNow()
{
    // Nothing is released while an undo unit is open.
    if (!m_releaseRemoved || m_recorder->depth() > 0)
        return;
    m_releaseQueued = false;
    releaseRemovedNodes();
}

qsizetype MarkupServices::releaseRemovedNodes()
{
    // Returns how many nodes were freed, or 0 inside an open undo unit. The path cache is
    // forgotten before the release, and the live count is measured again after it so the next
    // threshold starts from there.
    if (m_recorder->depth() > 0)
        return 0;
    m_recorder->pathCache()->forget();
    const qsizetype freed = m_document->releaseDetachedNodes();
    m_liveNodes = m_document->allocatedNodeCount();
    return freed;
}

void MarkupServices::documentReloaded()
{
    // After a reload every pointer loses its place, and any restored selection from before is
    // dropped.
    m_lastInserted = nullptr;
    for (MarkupPointer *p : m_pointers)
        p->unposition();
    m_hasRestoredSelection = false;
    m_recorder->reloaded();
}

void MarkupServices::nodesLeaving(Node *root)
{
    // Both the insertion chain and the places of pointers inside root end here; the recorder is
    // told last.
    m_lastInserted = nullptr;
    // Pointers left inside nodes already out of the tree lose their place.
    for (MarkupPointer *p : m_pointers)
        if (p->m_container && root->contains(p->m_container))
            p->unposition();
    m_recorder->nodesLeaving(root);
}

void MarkupServices::compoundChangeBegin()
{
    // The flag lets compoundChangeEnd close only a unit that compoundChangeBegin opened, and only
    // once.
    m_compoundOpen = true;
    m_recorder->open(ChangeOrigin::ProgramWrite);
}

void MarkupServices::compoundChangeEnd()
{
    if (std::exchange(m_compoundOpen, false))
        m_recorder->close();
}

// ---- tree surgery that keeps pointers with their content ------------------

namespace {
// A pointer with the place to give back to it after a tree change; container stays null where the
// caller sets it later.
struct SavedPlace {
    MarkupPointer *pointer;
    Node *container;
    int offset;
};
} // namespace

void MarkupServices::carryNode(Node *node, Element *parent, Node *reference)
{
    // insertBefore on an attached node removes it first, and that ChildRemoved record would move
    // every pointer inside it to the old parent. Saving and restoring their places keeps them
    // inside the moved node.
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

Element *MarkupServices::splitOff(Element *element, int index)
{
    // The copy of a split element is no second holder of its id.
    auto *second = static_cast<Element *>(element->cloneNode(false));
    second->removeAttribute(u"id");
    Element *parent = element->parentElement();
    const int at = element->indexInParent();
    std::vector<SavedPlace> moving, after;
    // Pointers after index, or at it with Right gravity, go to the copy with their offset minus
    // index, and a pointer just after element goes after the copy. Example: splitting at 2 moves
    // offset 3 to the copy's 1, and offset 2 goes to the copy's 0 only with Right gravity.
    for (MarkupPointer *p : m_pointers) {
        if (p->m_container == element
            && (p->m_offset > index || (p->m_offset == index && p->m_gravity == PointerGravity::Right)))
            moving.push_back({p, nullptr, p->m_offset - index});
        // Just after the element is after all of its content: after the copy.
        else if (p->m_container == parent && p->m_offset == at + 1)
            after.push_back({p, nullptr, at + 2});
    }
    // The copy goes in before the children move, and carryNode moves them in order with the
    // pointers inside them.
    parent->insertBefore(second, element->nextSibling());
    for (Node *c = childAt(element, index); c;) {
        Node *next = c->nextSibling();
        carryNode(c, second, nullptr);
        c = next;
    }
    for (const SavedPlace &s : moving) {
        s.pointer->m_container = second;
        s.pointer->m_offset = s.offset;
    }
    // These are set last, after the insertion and the moves, so gravity at the insertion point
    // cannot leave them between the halves.
    for (const SavedPlace &s : after)
        s.pointer->m_offset = s.offset;
    return second;
}

int MarkupServices::splitElement(Element *element, int index)
{
    // Returns a child index in element's parent. An index of 0 or less gives the boundary before
    // element, and the child count or more gives the one after it, both without a split. Otherwise
    // the result is at + 1, the boundary between the two halves.
    const int at = element->indexInParent();
    if (index <= 0)
        return at;
    if (index >= element->childNodeCount())
        return at + 1;
    splitOff(element, index);
    return at + 1;
}

Text *MarkupServices::splitText(Text *text, int k)
{
    // Nothing is split at either edge or for a text without a parent element, and null comes back.
    if (k <= 0 || k >= text->length() || !text->parentElement())
        return nullptr;
    Element *parent = text->parentElement();
    const int index = text->indexInParent();
    std::vector<SavedPlace> second, after;
    // Same rule as splitOff: splitting "hello" at 2 sends offset 4 to rest's 2, and offset 2 to
    // rest's 0 only with Right gravity. A pointer right after the text goes to after rest.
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
    return rest;
}

void MarkupServices::splitTextAt(const MarkupPointer &at)
{
    if (at.isPositioned() && at.m_container->isText())
        splitText(at.m_container->asText(), at.m_offset);
}

int MarkupServices::splitDownTo(const DomPosition &p, Element *top)
{
    // Splits the text at p, then each element from p's up to top, and returns the boundary in top
    // as a child index. Example: for "ab|cd" in <b> in <p> with top the p, the text splits, then
    // the b, and the index of the second b in p comes back. top must be an ancestor of p;
    // otherwise the climb stops at the element without a parent, which is never split.
    Node *c = p.node;
    int o = p.offset;
    if (Text *t = c->asText()) {
        // the boundary before the text's second part (or before or after it)
        if (Text *rest = splitText(t, o))
            o = rest->indexInParent();
        else
            o = o <= 0 ? t->indexInParent() : t->indexInParent() + 1;
        c = t->parentElement();
    }
    for (Element *e = c->asElement(); e != top && e->parentElement(); e = e->parentElement())
        o = splitElement(e, o);
    return o;
}

void MarkupServices::joinTexts(Text *first, Text *second)
{
    // second must follow first in the same parent. Pointers in second land at first's length plus
    // their offset, and a pointer at the boundary between the two lands at first's end. The places
    // are applied after appendData and the removal, which would otherwise move these pointers by
    // gravity or into the parent.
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

void MarkupServices::joinTextsAt(const MarkupPointer &at)
{
    if (!at.isPositioned())
        return;
    // A pointer at a text's end joins that text with its next sibling, and one at offset 0 joins
    // it with its previous sibling. At an element boundary the children on either side are joined.
    // Nothing happens unless both sides are texts.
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
    if (prev && next && prev->isText() && next->isText())
        joinTexts(prev->asText(), next->asText());
}

// ---- markup ----------------------------------------------------------------

Element *MarkupServices::createElement(const QString &tag, const QString &attributes)
{
    const QString t = tag.trimmed();
    // Without attributes, or when tag already starts with '<', the tag goes straight to
    // createElement. Otherwise the attributes join it in a start tag: "a" with "href=x" becomes
    // "<a href=x>".
    if (attributes.trimmed().isEmpty() || t.startsWith(u'<'))
        return m_document->createElement(t);
    return m_document->createElement(QLatin1Char('<') + t + QLatin1Char(' ') + attributes.trimmed() + QLatin1Char('>'));
}

bool MarkupServices::insertText(const QString &text, const MarkupPointer &at)
{
    if (!at.isPositioned() || text.isEmpty())
        return false;
    insertTextAt({at.m_container, at.m_offset}, text);
    return true;
}

void MarkupServices::placeNodes(const QList<Node *> &nodes, const DomPosition &at, Element *holder)
{
    // p is split down to holder so that the nodes go in as holder's children at index.
    const int index = splitDownTo(at, holder);
    Node *reference = childAt(holder, index);
    // Pointers at the edge of a neighbouring text stand at the same place:
    // bring them to the boundary so that their gravity decides their side.
    Node *previous = reference ? reference->previousSibling() : holder->lastChild();
    for (MarkupPointer *p : m_pointers)
        if ((previous && p->m_container == previous && previous->isText() && p->m_offset == previous->asText()->length())
            || (reference && p->m_container == reference && reference->isText() && p->m_offset == 0)) {
            p->m_container = holder;
            p->m_offset = index;
        }
    // Inserting each node before the same reference keeps the list's order.
    for (Node *n : nodes)
        holder->insertBefore(n, reference);
}

bool MarkupServices::insertNodes(const QList<Node *> &nodes, const MarkupPointer &at)
{
    if (!at.isPositioned())
        return false;
    // Only detached nodes of this document are accepted, and nothing is inserted when any node
    // fails the check.
    for (Node *n : nodes)
        if (!n || n->ownerDocument() != m_document || n->parentNode() || n->isConnected())
            return false;
    Document::CompoundChange compound(m_document);
    const bool hasBlock = std::any_of(nodes.begin(), nodes.end(), [](Node *n) {
        return n->isElement() && HtmlTags::isBlock(n->asElement()->localName());
    });
    // the nearest element that can hold what comes
    Element *holder = at.currentScope();
    // A block climbs past elements that cannot hold one: from a span inside a p it goes up to the
    // p's parent.
    while (hasBlock && holder->parentElement() && cannotHoldBlocks(holder))
        holder = holder->parentElement();
    placeNodes(nodes, {at.m_container, at.m_offset}, holder);
    return true;
}

bool MarkupServices::insertHtml(const QString &html, const MarkupPointer &at)
{
    if (!at.isPositioned())
        return false;
    pasteHtmlAt({at.m_container, at.m_offset}, html);
    return true;
}

bool MarkupServices::splitBlock(MarkupPointer &at)
{
    if (!at.isPositioned())
        return false;
    const DomPosition p = splitBlockAt({at.m_container, at.m_offset});
    // splitBlockAt gives the start of the second block, and the result of moving at there is
    // returned.
    return at.moveTo(p.node, p.offset);
}

namespace {

// Text that only spaces a container's blocks apart belongs to no run.
bool isBlockSpacing(const Text *text)
{
    // Whitespace alone is not enough: the parent must also hold a block child, as between
    // paragraphs.
    for (QChar c : text->data())
        if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'))
            return false;
    const Element *parent = text->parentElement();
    for (Node *c = parent ? parent->firstChild() : nullptr; c; c = c->nextSibling())
        if (edit::isBlock(c))
            return true;
    return false;
}

// The parts of start..end that each lie inside one block: a block's start
// or end tag (a paragraph's, a list item's, a cell's) ends a run. Runs
// with nothing shown in them are left out.
std::vector<std::pair<MarkupPointer, MarkupPointer>> blockRuns(const MarkupPointer &start, const MarkupPointer &end)
{
    std::vector<std::pair<MarkupPointer, MarkupPointer>> runs;
    // runStart opens each run while p walks toward end. content records whether anything shown has
    // been passed since runStart.
    MarkupPointer runStart(start), p(start);
    bool content = false;
    while (p.isLeftOf(end)) {
        Element *e = nullptr;
        // The context and its element are read with right(false), and the step over them is taken
        // with right(true).
        const MarkupContext ctx = p.right(false, &e);
        if (ctx == MarkupContext::None)
            break;
        // A block's start or end tag ends the current run, which is kept only if it showed
        // something; the next run starts past the tag.
        if (ctx != MarkupContext::Text && e && edit::isBlock(e)) {
            if (content)
                runs.emplace_back(runStart, p);
            p.right(true);
            runStart.moveToPointer(p);
            content = false;
            continue;
        }
        p.right(true);
        // Text counts unless it only spaces blocks apart, and a NoScope element counts unless it
        // is a BR.
        if (ctx == MarkupContext::Text && p.container()->isText())
            content = content || !isBlockSpacing(p.container()->asText());
        else if (ctx == MarkupContext::NoScope && e && !e->hasTagName(QLatin1StringView("br")))
            content = true;
    }
    if (content)
        runs.emplace_back(runStart, end);
    return runs;
}

} // namespace

bool MarkupServices::insertElement(Element *element, const MarkupPointer &start, const MarkupPointer &end,
                                   QList<Element *> *inserted)
{
    if (inserted)
        inserted->clear();
    // Void elements are rejected because nothing could be wrapped in them, as are elements already
    // in a tree or belonging to another document.
    if (!element || element->ownerDocument() != m_document || element->parentNode() || !start.isPositioned()
        || !end.isPositioned() || element->isVoidElement())
        return false;
    Document::CompoundChange compound(m_document);
    MarkupPointer s(start), e(end);
    if (s.isRightOf(e))
        std::swap(s, e);
    // An empty range gives no runs.
    const auto runs = s.isEqualTo(e) ? std::vector<std::pair<MarkupPointer, MarkupPointer>>() : blockRuns(s, e);
    if (runs.empty()) {
        // Nothing to wrap: the element goes in empty at the start.
        if (inserted)
            inserted->append(element);
        return insertNodes({element}, s);
    }
    // Each run gets its own copy, made while the element is still empty.
    QList<Element *> elements{element};
    for (size_t i = 1; i < runs.size(); ++i)
        elements.append(static_cast<Element *>(element->cloneNode(false)));
    for (size_t i = 0; i < runs.size(); ++i)
        wrapRun(elements[qsizetype(i)], runs[i].first, runs[i].second);
    if (inserted)
        *inserted = elements;
    return true;
}

void MarkupServices::wrapRun(Element *element, const MarkupPointer &start, const MarkupPointer &end)
{
    MarkupPointer s(start), e(end);
    // With Right gravity on s and Left gravity on e, the two stay on the content side of the
    // splits made at their places.
    s.setGravity(PointerGravity::Right);
    e.setGravity(PointerGravity::Left);
    Element *common = commonAncestor(s.currentScope(), e.currentScope());
    const int so = splitDownTo({s.m_container, s.m_offset}, common);
    // eo is taken after the first split, which may shift the indices in common.
    const int eo = splitDownTo({e.m_container, e.m_offset}, common);
    common->insertBefore(element, childAt(common, so));
    // Each pass moves the element's next sibling into it, eo - so times, which takes exactly the
    // children that lay between the two boundaries.
    for (int i = so; i < eo; ++i)
        carryNode(element->nextSibling(), element, nullptr);
}

bool MarkupServices::removeElement(Element *element)
{
    // Only a connected element of this document that has a parent element can be unwrapped.
    if (!element || element->ownerDocument() != m_document || !element->parentElement() || !element->isConnected())
        return false;
    Document::CompoundChange compound(m_document);
    Element *parent = element->parentElement();
    const int at = element->indexInParent();
    std::vector<SavedPlace> inside;
    // A pointer inside element maps to the same offset past element's index in the parent: with
    // element at index 3, offset 2 becomes (parent, 5).
    for (MarkupPointer *p : m_pointers)
        if (p->m_container == element)
            inside.push_back({p, parent, at + p->m_offset});
    // Children are carried before element one by one, which keeps their order and the pointers
    // inside them.
    while (Node *c = element->firstChild())
        carryNode(c, parent, element);
    parent->removeChild(element);
    for (const SavedPlace &s : inside) {
        s.pointer->m_container = s.container;
        s.pointer->m_offset = s.offset;
    }
    return true;
}

bool MarkupServices::remove(MarkupPointer &start, MarkupPointer &end)
{
    if (!start.isPositioned() || !end.isPositioned() || start.m_document != m_document || end.m_document != m_document)
        return false;
    // Both pointers collapse onto the place the removal leaves.
    const DomPosition p = removeBetween({start.m_container, start.m_offset}, {end.m_container, end.m_offset});
    start.moveTo(p.node, p.offset);
    end.moveTo(p.node, p.offset);
    return true;
}

// ---- the word processor's edits --------------------------------------------

Element *MarkupServices::scopeFor(const DomPosition &p, Element *scope) const
{
    // An explicit scope wins. Otherwise the body is used when it contains p, and the root element
    // when it does not.
    if (scope)
        return scope;
    Element *body = m_document->body();
    if (body && p.node && body->contains(p.node))
        return body;
    return m_document->documentElement();
}

DomPosition MarkupServices::insertPlainText(const DomPosition &p, const QString &text)
{
    // Inside a text the string goes in at the offset, and the place after it is returned.
    if (Text *t = p.text()) {
        t->insertData(p.offset, text);
        return {t, p.offset + int(text.size())};
    }
    Element *e = p.container();
    const int k = p.offset;
    Node *before = k > 0 ? childAt(e, k - 1) : nullptr;
    Node *after = childAt(e, k);
    // Typing next to a text goes into that text; the pointers standing
    // there move into it first so that their gravity decides their side.
    Text *into = before && before->isText() ? before->asText() : (after && after->isText() ? after->asText() : nullptr);
    // With no neighbouring text a new text node is made at the boundary.
    if (!into) {
        Text *t = m_document->createTextNode(text);
        e->insertBefore(t, after);
        return {t, t->length()};
    }
    // With a text before the boundary the pointers go to its end; with a text after it, to its
    // start.
    const int offset = into == before ? into->length() : 0;
    for (MarkupPointer *ptr : m_pointers)
        if (ptr->m_container == e && ptr->m_offset == k) {
            ptr->m_container = into;
            ptr->m_offset = offset;
        }
    into->insertData(offset, text);
    return {into, offset + int(text.size())};
}

DomPosition MarkupServices::insertTextAt(const DomPosition &at, const QString &text, Element *scope)
{
    Element *root = scopeFor(at, scope);
    if (!root)
        return {};
    DomPosition p = at.clamped(root);
    if (text.isEmpty())
        return p;
    Document::CompoundChange compound(m_document);
    QString norm = text;
    // CRLF and a lone CR both become LF, so "a\r\nb" and "a\rb" both give two lines.
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = norm.split(u'\n');
    // Each line after the first starts with a BR split in at the caret: "a\nb" gives a, BR, b, and
    // an empty line adds only the BR.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // a BR at the caret; at a line's end a second one holds the new line open
            Element *c = p.container();
            const int k = splitDownTo(p, c);
            Element *br = m_document->createElement(QStringLiteral("br"));
            c->insertBefore(br, childAt(c, k));
            if (edit::isTrailingBreak(br))
                c->insertBefore(m_document->createElement(QStringLiteral("br")), br->nextSibling());
            p = DomPosition::after(br);
        }
        if (!lines[i].isEmpty())
            p = insertPlainText(p, lines[i]);
    }
    // text typed into an empty paragraph replaces the BR that held it open
    if (Text *t = p.text()) {
        Node *next = t->nextSibling();
        Element *blk = edit::blockOf(t, root);
        // A BR is treated as the placeholder only when it is the last child of the text's own
        // block and that block's text is exactly this text.
        if (isTag(next, "br") && !next->nextSibling() && next->parentNode() == blk && blk->textContent() == t->data())
            next->removeNode(true);
    }
    return p;
}

DomPosition MarkupServices::settle(DomPosition p, Element *root)
{
    // dropEmptied clears what the deletion emptied, then the texts meeting at p are joined. A
    // block left showing nothing gets its BR and the caret at its start.
    p = dropEmptied(p, root);
    // the two texts meeting at the join become one
    if (Text *t = p.text(); t && p.offset == t->length() && t->nextSibling() && t->nextSibling()->isText())
        joinTexts(t, t->nextSibling()->asText());
    Element *blk = edit::blockOf(p.node, root);
    if (blk != root && !hasShownContent(blk)) {
        keepLineOpen(blk, root);
        return edit::firstPositionIn(blk);
    }
    return p;
}

DomPosition MarkupServices::removeBetween(const DomPosition &from, const DomPosition &to, Element *scope)
{
    Element *root = scopeFor(from, scope);
    if (!root)
        return {};
    DomPosition a = from.clamped(root), b = to.clamped(root);
    // The ends are clamped into the scope and ordered first, and an empty range changes nothing.
    if (comparePositions(a, b) > 0)
        std::swap(a, b);
    if (a == b)
        return a;
    Document::CompoundChange compound(m_document);
    // Within a single text only the characters between the two offsets go.
    if (a.node == b.node && a.isInText()) {
        a.text()->deleteData(a.offset, b.offset - a.offset);
        return settle(a, root);
    }
    Element *startBlock = edit::blockOf(a.node, root);
    Element *endBlock = edit::blockOf(b.node, root);

    // trim the text at both ends
    if (Text *t = a.text())
        if (a.offset < t->length())
            t->deleteData(a.offset, t->length() - a.offset);
    // After trimming, b is the start of what remains of its text.
    if (Text *t = b.text()) {
        if (b.offset > 0)
            t->deleteData(0, b.offset);
        b = {t, 0};
    }

    // whole nodes between the two ends
    QList<Node *> doomed;
    Node *n = nullptr;
    // The walk starts at the first node after a. That is the node after a's text skipping its
    // subtree, or the child at a's offset, or the node after a's container when the offset is at
    // its end.
    if (a.isInText())
        n = a.node->nextSkippingChildren(root);
    else if (Node *c = childAt(a.node, a.offset))
        n = c;
    else
        n = a.node->nextSkippingChildren(root);
    while (n) {
        if (b.isInText() && n == b.node)
            break;
        // On reaching b's element, only its children before b's offset are doomed.
        if (!b.isInText() && n == b.node) {
            int i = 0;
            for (Node *c = b.node->firstChild(); c && i < b.offset; c = c->nextSibling(), ++i)
                if (!doomed.contains(c))
                    doomed.append(c);
            break;
        }
        // An ancestor of b is entered rather than removed, since part of it lies after b.
        if (n->contains(b.node)) {
            n = n->firstChild();
            continue;
        }
        // The walk stops at the first node that starts at or after b.
        if (comparePositions(DomPosition::before(n), b) >= 0)
            break;
        doomed.append(n);
        n = n->nextSkippingChildren(root);
    }
    for (Node *d : doomed) {
        // A table part is only emptied, unless a node holding its whole table is also doomed.
        if (isTablePart(d)) {
            Element *table = d->asElement()->table();
            const bool wholeTable =
                table && std::any_of(doomed.begin(), doomed.end(), [table](Node *x) { return x->contains(table); });
            if (!wholeTable) {
                clearTablePart(d);
                continue;
            }
        }
        d->removeNode(true);
    }

    // join the blocks
    if (startBlock != endBlock && startBlock->isConnected() && endBlock->isConnected() && !startBlock->contains(endBlock)
        && !endBlock->contains(startBlock) && !isCell(startBlock) && !isCell(endBlock) && endBlock != root
        && !isTablePart(endBlock) && !isTag(endBlock, "table")) {
        // what follows b inside its block, up to a nested block
        Node *move = b.isInText() ? b.node : childAt(b.node, b.offset);
        Node *top = move;
        while (top && top->parentNode() != endBlock)
            top = top->parentNode();
        // x starts at the child of endBlock that holds b, or at endBlock's first child. The inline
        // siblings from there up to the next block move to the end of startBlock only when
        // endBlock shows content.
        Node *x = top ? top : endBlock->firstChild();
        const bool endShows = hasShownContent(endBlock);
        while (x && !edit::isBlock(x)) {
            Node *next = x->nextSibling();
            if (endShows)
                carryNode(x, startBlock, nullptr);
            else
                x->removeNode(true);  // an empty paragraph's BR holds nothing
            x = next;
        }
        // the emptied block goes, with empty ancestors up to the common one
        Element *e = endBlock;
        // The climb stops at the root, at an ancestor holding startBlock, or at one that still has
        // children.
        while (e && e != root && !e->contains(startBlock) && !e->hasChildNodes()) {
            Element *parent = e->parentElement();
            e->removeNode(true);
            e = parent;
        }
    }
    return settle(a, root);
}

// Gives the run of inline siblings around child k of `parent` a paragraph
// of its own; *runStart is the run's first child index before.
Element *MarkupServices::wrapInlineRun(Element *parent, int k, int *runStart)
{
    // A null at means k is at the end, and first is then the last child. A block at k makes first
    // its previous sibling.
    Node *at = childAt(parent, k);
    Node *first = at ? at : parent->lastChild();
    if (first && !isInlineLevel(first))
        first = at ? at->previousSibling() : nullptr;
    Element *p = m_document->createElement(QStringLiteral("p"));
    const QString dir = parent->getAttribute(u"dir");
    if (!dir.isEmpty())
        p->setAttribute(QStringLiteral("dir"), dir);
    // With no inline neighbour, an empty paragraph is inserted at k.
    if (!first || !isInlineLevel(first)) {
        *runStart = k;
        parent->insertBefore(p, at);
        return p;
    }
    Node *start = first;
    while (start->previousSibling() && isInlineLevel(start->previousSibling()))
        start = start->previousSibling();
    Node *end = first;
    while (end->nextSibling() && isInlineLevel(end->nextSibling()))
        end = end->nextSibling();
    *runStart = start->indexInParent();
    // The paragraph takes the run's place, and the run's nodes are carried into it in order
    // together with their pointers. It gets the parent's dir when the parent has one.
    parent->insertBefore(p, start);
    for (Node *n = start; n;) {
        Node *next = n->nextSibling();
        carryNode(n, p, nullptr);
        if (n == end)
            break;
        n = next;
    }
    return p;
}

DomPosition MarkupServices::splitBlockAt(const DomPosition &at, Element *scope)
{
    Element *root = scopeFor(at, scope);
    if (!root)
        return {};
    DomPosition p = at.clamped(root);
    Document::CompoundChange compound(m_document);
    Element *block = edit::blockOf(p.node, root);
    // A place directly in the root, a cell, a block holding blocks or the body has no paragraph to
    // split, so its inline run is wrapped first.
    if (block == root || isCell(block) || holdsBlocks(block) || isTag(block, "body")) {
        // the inline run at p gets a paragraph of its own first
        Node *top = p.node;
        while (top && top->parentNode() != block)
            top = top->parentNode();
        const int k = top ? top->indexInParent() : p.offset;
        int runStart = 0;
        Element *para = wrapInlineRun(block, k, &runStart);
        // A place in block itself moves into the paragraph by subtracting runStart: offset 5 with
        // the run starting at 3 becomes 2. A place outside the new paragraph goes to the
        // paragraph's start.
        if (p.node == block)
            p = {para, qBound(0, p.offset - runStart, para->childNodeCount())};
        else if (!para->contains(p.node))
            p = {para, 0};
        block = para;
    }
    const int k = splitDownTo(p, block);
    // Everything after k moves into the copy. Both halves then drop their empty inlines and get a
    // BR if they show nothing, and the caret goes to the start of the second half.
    Element *copy = splitOff(block, k);
    dropEmptyInlines(block);
    dropEmptyInlines(copy);
    keepLineOpen(block, root);
    keepLineOpen(copy, root);
    return edit::firstPositionIn(copy);
}

QList<Node *> MarkupServices::parseOutsideHtml(const QString &html, const Element *context)
{
    // parsed where it lands: inside a paragraph, blocks are still allowed
    QString contextTag = context ? context->localName() : QStringLiteral("div");
    // The fragment is parsed with the landing container's tag as context. p, body, html and
    // raw-text tags use div instead, so that blocks and markup come through.
    if (contextTag == u"p" || contextTag == u"body" || contextTag == u"html" || HtmlSerializer::isRawTextTag(contextTag))
        contextTag = QStringLiteral("div");
    QList<Node *> nodes = m_document->parseFragment(html, contextTag);
    // The fragment is sanitized, then inline wrappers around blocks are split so that no block
    // stays inside an inline.
    HtmlSanitizer::clean(nodes);
    distributeInlineWrappers(nodes);
    return nodes;
}

DomPosition MarkupServices::pasteHtmlAt(const DomPosition &at, const QString &html, Element *scope)
{
    Element *root = scopeFor(at, scope);
    if (!root)
        return {};
    DomPosition p = at.clamped(root);
    Document::CompoundChange compound(m_document);
    const QList<Node *> nodes = parseOutsideHtml(html, p.container());
    if (nodes.isEmpty())
        return p;
    const bool anyBlock = std::any_of(nodes.begin(), nodes.end(), [](Node *n) { return edit::isBlock(n); });

    Element *block = edit::blockOf(p.node, root);
    // the BR that held an empty paragraph open goes once the paste fills it
    Node *filler = block != root && block->firstChild() && block->firstChild() == block->lastChild()
                           && isTag(block->firstChild(), "br")
                       ? block->firstChild()
                       : nullptr;
    auto dropFiller = [&] {
        Element *holder = filler ? filler->parentElement() : nullptr;
        // The BR is removed only when another child of its holder shows something: text that is
        // not blank, an atomic element, a block, or an element with shown content.
        if (!holder || holder->firstChild() == holder->lastChild())
            return;
        for (Node *c = holder->firstChild(); c; c = c->nextSibling()) {
            if (c == filler)
                continue;
            const Text *t = c->asText();
            if ((t && !t->data().trimmed().isEmpty()) || edit::isAtomic(c)
                || (c->isElement() && (edit::isBlock(c) || hasShownContent(c->asElement())))) {
                filler->removeNode(true);
                return;
            }
        }
    };
    // Inline-only pastes go in at p's container. Blocks go in at p only when the block can take
    // them (the root, a cell or a block holding blocks), and then into that block itself.
    if (!anyBlock || block == root || isCell(block) || holdsBlocks(block)) {
        // straight in at p; blocks go in beside the inline elements around p
        placeNodes(nodes, p, anyBlock ? block : p.container());
        dropFiller();
        Node *last = nodes.back();
        const DomPosition end = edit::lastPositionIn(last);
        // When lastPositionIn stays on the last node itself and that node has a parent, the result
        // is just after it.
        return end.node == last && last->parentNode() ? DomPosition::after(last) : end;
    }
    // blocks inside a paragraph: split it, put the blocks between the
    // halves, and join the first and last with the halves
    const int k = splitDownTo(p, block);
    Element *right = splitOff(block, k);
    Element *parent = block->parentElement();
    int i = 0;
    // leading inline nodes and the first block's content join the left half
    while (i < nodes.size() && !edit::isBlock(nodes[i]))
        block->appendChild(nodes[i++]);
    Node *lastPlaced = nullptr;
    // The first block gives its content to the left half only when it holds no blocks, and
    // lastPlaced is then the left half itself.
    if (i < nodes.size() && !holdsBlocks(nodes[i]->asElement())) {
        Element *first = nodes[i++]->asElement();
        while (Node *c = first->firstChild())
            block->appendChild(c);
        lastPlaced = block;
    }
    for (; i < nodes.size(); ++i) {
        if (edit::isBlock(nodes[i])) {
            parent->insertBefore(nodes[i], right);
            lastPlaced = nodes[i];
        } else {
            // trailing inline nodes open the right half
            right->insertBefore(nodes[i], right->firstChild());
        }
    }
    DomPosition end = lastPlaced ? edit::lastPositionIn(lastPlaced) : edit::firstPositionIn(right);
    // the last pasted block takes the right half's content
    if (lastPlaced && lastPlaced != block && !holdsBlocks(lastPlaced->asElement())) {
        end = edit::lastPositionIn(lastPlaced);
        for (Node *c = right->firstChild(); c;) {
            Node *next = c->nextSibling();
            carryNode(c, lastPlaced->asElement(), nullptr);
            c = next;
        }
        right->removeNode(true);
    } else if (!right->hasChildNodes() && right->innerText().isEmpty()) {
        right->removeNode(true);
    }
    dropFiller();
    // A left half that ended up empty goes as well.
    if (!block->hasChildNodes())
        block->removeNode(true);
    return end.clamped(root);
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
    // Children lying wholly between s and e are deep-cloned. The ones holding s or e are
    // shallow-cloned and filled by recursion, and partial texts are cut at the offsets. Example:
    // with s at 1 in "ab" of <p>ab<b>cd</b></p> and e at 1 in "cd", cloning from the p gives "b"
    // and <b>c</b>.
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
    // Equal ends copy nothing but still count as success.
    if (s.isEqualTo(e))
        return true;
    Element *common = commonAncestor(s.currentScope(), e.currentScope());
    // Within one text, the substring is inserted as a new text node.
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
    // A target strictly inside the range is refused, while a target at either end is allowed.
    if (target.isRightOf(s) && target.isLeftOf(e))
        return false;
    Document::CompoundChange compound(m_document);
    // The copy lands at target before the removal. With s at Right and e at Left gravity, a copy
    // inserted at either end stays outside the range that remove then clears.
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
    // Undo is enabled once anything has changed since load, and delete and selectall need a root
    // element. Every other command reports false.
    if (command.compare(u"undo", Qt::CaseInsensitive) == 0)
        return m_recorder->changedSinceLoad();
    if (command.compare(u"delete", Qt::CaseInsensitive) == 0 || command.compare(u"selectall", Qt::CaseInsensitive) == 0)
        return m_document->documentElement() != nullptr;
    return false;
}

// ---- undo units and change logs ---------------------------------------------

void MarkupServices::beginUndoUnit(ChangeOrigin origin) { m_recorder->open(origin); }

void MarkupServices::endUndoUnit()
{
    m_recorder->close();
    // With verification on, every unit that closes checks the pointer rules and the recorder's
    // rules.
    if (MIREVO_VERIFYING()) {
        QString why;
        MIREVO_VERIFY(checkInvariants(&why), "the editing rules hold at the end of an undo unit (checkInvariants)", why);
    }
}

int MarkupServices::undoUnitDepth() const { return m_recorder->depth(); }

void MarkupServices::setSelectionBefore(const MarkupPointer &anchor, const MarkupPointer &focus)
{
    // Selection records go only into an open unit and only with both ends positioned; the bool
    // marks whether the selection is the one before or after the change.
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
    // The restored selection is handed out only once, and the result says whether its anchor had a
    // place.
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
    // The replay runs in its own Replay unit. While a record that files its own record is applied,
    // recording is suspended, and any inverse that apply returns is added to the unit afterwards.
    m_recorder->open(ChangeOrigin::Replay);
    ChangeRecord::SelectionToRestore selection;
    QByteArray inverse;
    const bool ownRecord = ChangeRecord::filesItsOwnRecord(record);
    if (ownRecord)
        m_recorder->suspend();
    const ChangeRecord::Result result =
        ChangeRecord::apply(m_document, record, forward, error, selection, inverse, m_recorder->pathCache());
    if (ownRecord)
        m_recorder->resume();
    if (!inverse.isEmpty())
        m_recorder->add(std::move(inverse));
    // An anchor that no longer resolves leaves the restored anchor unpositioned, and a focus that
    // does not resolve falls back to the anchor, collapsing the selection.
    if (selection.set) {
        m_hasRestoredSelection = true;
        if (!selection.anchor || !m_restoredAnchor->moveTo(selection.anchor, selection.anchorOffset))
            m_restoredAnchor->unposition();
        if (!selection.focus || !m_restoredFocus->moveTo(selection.focus, selection.focusOffset))
            m_restoredFocus->moveToPointer(*m_restoredAnchor);
    }
    m_recorder->close();
    // Applied and Malformed pass through unchanged, and Stale gives Stale.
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
    // A log whose services are gone has nothing to unregister from.
    if (m_services)
        m_services->m_recorder->forget(this);
}

qsizetype ChangeLog::getNextChange(char *buffer, qsizetype bufferSize)
{
    if (m_queue.empty())
        return 0;
    const QByteArray &r = m_queue.front();
    const qsizetype size = r.size();
    // Returns 0 when the queue is empty. With no buffer, or one too small, it returns the size
    // needed and keeps the record queued, so a caller can ask for the size first. Otherwise it
    // copies the record and drops it from the queue.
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
    // Destroying the unique_ptr destroys the segment, and a segment not owned here changes
    // nothing.
    std::erase_if(m_segments, [segment](const std::unique_ptr<HighlightSegment> &s) { return s.get() == segment; });
}

void MarkupServices::removeSegments(const QList<HighlightSegment *> &segments)
{
    if (segments.isEmpty())
        return;
    // gone lists the segments to drop, and ends gathers their two pointers so that m_pointers is
    // filtered in one pass.
    const QSet<const HighlightSegment *> gone(segments.cbegin(), segments.cend());
    QSet<const MarkupPointer *> ends;
    for (const auto &s : m_segments) {
        if (gone.contains(s.get())) {
            ends.insert(&s->m_start);
            ends.insert(&s->m_end);
            // Their pointers leave the list below, not one search each.
            s->m_start.m_services = nullptr;
            s->m_end.m_services = nullptr;
        }
    }
    std::erase_if(m_pointers, [&ends](const MarkupPointer *p) { return ends.contains(p); });
    std::erase_if(m_segments, [&gone](const std::unique_ptr<HighlightSegment> &s) { return gone.contains(s.get()); });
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
        // Segments whose ends coincide are left out.
        if (s->isEmpty())
            continue;
        out.append({s->m_start.m_container, s->m_start.m_offset, s->m_end.m_container, s->m_end.m_offset, s->m_style});
    }
    // The stable sort keeps segments of equal priority in the order they were added.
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
    // broken writes the failed rule into why, when why is given, and makes the check return false,
    // so the first broken rule ends the check.
    const auto broken = [why](const char *rule) {
        if (why)
            *why = QString::fromLatin1(rule);
        return false;
    };
    for (const MarkupPointer *p : m_pointers) {
        // Unpositioned pointers are exempt from P1 and P2.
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
    // The recorder's batch rules are checked last.
    return m_recorder->checkRules(why);
}

} // namespace mirevo::engine

/*
 * Reshapes the compose document's lists: making a list from a selection, ending an item on Enter,
 * and changing item levels, all by moving existing sibling runs between covers and their parents.
 * Each operation calls Renumber on every cover whose items it changed, so markers are written by
 * the operation itself. A cover split in two uses a shallow clone, so the second part keeps the
 * first part's attributes until they are overwritten. Blank text and comments between blocks are
 * skipped when deciding whether an item has neighbours.
 */
#include "writing/lists/ListStructure.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "writing/lists/ListModel.h"

#include <limits>

namespace mirevo::ListStructure {

using engine::DomPosition;
using engine::Element;
using engine::Node;

namespace {

bool isCollapsible(QChar c)
{
    // Only these collapse; a no-break space counts as visible text.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool blankText(const QString &data)
{
    // An empty string counts as blank.
    for (QChar c : data)
        if (!isCollapsible(c))
            return false;
    return true;
}

// Text of blanks only, or a comment: nothing a reader sees between blocks.
bool insignificant(const Node *n)
{
    return n->isComment() || (n->isText() && blankText(n->asText()->data()));
}

bool isTag(const Node *n, const char *lowerTag)
{
    const Element *e = n ? n->asElement() : nullptr;
    return e && e->hasTagName(QLatin1StringView(lowerTag));
}

// Moves the siblings first .. last (in order) into parent before `before`.
void moveRun(Node *first, Node *last, Element *parent, Node *before)
{
    for (Node *n = first; n;) {
        // The next sibling is read before the move, since insertBefore takes n out of this run.
        // Inserting each node before the same `before` keeps their order; a null `before` appends.
        Node *next = n == last ? nullptr : n->nextSibling();
        parent->insertBefore(n, before);
        n = next;
    }
}

Element *copyOf(const Element *cover)
{
    // Attributes only; no children are cloned.
    return static_cast<Element *>(cover->cloneNode(false));
}

QString numberText(qint64 v) { return QString::number(v); }

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 out = 0;
    // Overflow can happen only when both have the same sign, so b's sign tells which limit was
    // crossed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

Element *nearestParagraph(const DomPosition &p, const Element *root)
{
    // Stops at root: a paragraph at or above it does not count.
    for (Element *e = p.container(); e && e != root; e = e->parentElement()) {
        if (isTag(e, "p"))
            return e;
    }
    return nullptr;
}

bool inside(const Node *n, const Element *ancestor)
{
    return n && ancestor && ancestor->contains(n);
}

// The element whose children a selection's blocks are: a DIV, a cell or
// the root, at or above e and never above root.
Element *blockContainer(Element *e, Element *root)
{
    // A null element, or one outside root, falls back to root.
    if (!inside(e, root))
        return root;
    while (e != root && !isTag(e, "div") && !isTag(e, "td") && !isTag(e, "th"))
        e = e->parentElement();
    return e;
}

Element *commonAncestor(Node *a, Node *b)
{
    for (Node *n = a; n; n = n->parentNode())
        if (n->isElement() && n->contains(b))
            return n->asElement();
    return nullptr;
}

// The child of `parent` a selection starting (or ending) at p begins (or
// ends) with; a place before or after parent gives its first or last child.
Node *boundaryChild(Element *parent, const DomPosition &p, bool start)
{
    if (p.node == parent) {
        const QList<Node *> children = parent->childNodes();
        // A start takes the child after the offset, an end the one before it; an offset past
        // either end gives null.
        return children.value(start ? p.offset : p.offset - 1);
    }
    if (inside(p.node, parent))
        return ChildHolding(parent, p);
    // From here p lies outside parent: a start before it covers from the first child, an end after
    // it reaches the last; the other cases give null.
    const int where = engine::comparePositions(p, DomPosition{parent, 0});
    if (start)
        return where <= 0 ? parent->firstChild() : nullptr;
    return where > 0 ? parent->lastChild() : nullptr;
}

bool follows(const Node *first, const Node *last)
{
    // True also when first is last; false when last lies before first or under another parent.
    for (const Node *n = first; n; n = n->nextSibling())
        if (n == last)
            return true;
    return false;
}

} // namespace

int Renumber(Element *cover)
{
    const QList<Element *> items = ListItems(cover);
    if (items.isEmpty())
        return 0;
    const QStringList markers = ItemMarkers(cover);
    int written = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An item already showing its marker is left alone, so a renumber that changes nothing
        // writes no attribute. Returns how many items got a new marker.
        const QString *now = items[i]->attributeValue(ListAttr::Marker);
        if (now && *now == markers[i])
            continue;
        items[i]->setAttribute(ListAttr::Marker, markers[i]);
        ++written;
    }
    return written;
}

Element *ItemAt(const DomPosition &p, const Element *root)
{
    // A place between the children of a cover is at the edge of the item
    // beside it.
    if (!p.isNull() && IsListCover(p.node->asElement())) {
        const QList<Node *> children = p.node->childNodes();
        // The child after the place is tried before the one before it.
        for (int i : {p.offset, p.offset - 1})
            if (Element *e = children.value(i) ? children.value(i)->asElement() : nullptr; IsListItem(e))
                return e;
        return nullptr;
    }
    // The first P met decides; a DIV, TD or TH met first, a cover among them, means the place is
    // not in an item.
    for (Element *e = p.isNull() ? nullptr : p.container(); e && e != root; e = e->parentElement()) {
        if (isTag(e, "p"))
            return IsListItem(e) ? e : nullptr;
        if (isTag(e, "div") || isTag(e, "td") || isTag(e, "th"))
            return nullptr;
    }
    return nullptr;
}

qint64 LevelOf(const Element *cover)
{
    const QString level = cover->getAttribute(ListAttr::Level);
    // A missing or unreadable lvl counts as level 1.
    return IsListNumber(level) ? ListNumber(level) : 1;
}

Node *NextSignificant(const Node *n)
{
    Node *s = n->nextSibling();
    while (s && insignificant(s))
        s = s->nextSibling();
    return s;
}

Node *PreviousSignificant(const Node *n)
{
    Node *s = n->previousSibling();
    while (s && insignificant(s))
        s = s->previousSibling();
    return s;
}

bool HasSignificantChildren(const Element *e)
{
    for (Node *c = e->firstChild(); c; c = c->nextSibling())
        if (!insignificant(c))
            return true;
    return false;
}

bool IsEmptyItem(const Element *item)
{
    // Any non-blank text, or an atomic element other than a line break, anywhere in the item makes
    // it non-empty.
    for (Node *n = item->firstChild(); n; n = n->nextInPreOrder(item)) {
        if (n->isText() && !blankText(n->asText()->data()))
            return false;
        if (n->isElement() && engine::edit::isAtomic(n) && !isTag(n, "br"))
            return false;
    }
    return true;
}

bool AtItemStart(const Element *item, const DomPosition &p)
{
    for (Node *n = item->firstChild(); n; n = n->nextInPreOrder(item)) {
        // With p inside this text, only the part before the offset matters.
        if (n == p.node && n->isText())
            return blankText(n->asText()->data().left(p.offset));
        // This node and all after it start at or after p, so nothing visible came before p.
        if (engine::comparePositions(DomPosition::before(n), p) >= 0)
            return true;
        if (n->isText() && !blankText(n->asText()->data())) {
            // A text wholly before p.
            if (engine::comparePositions(DomPosition::after(n), p) <= 0)
                return false;
        }
        // An atomic element starting before p counts as content.
        if (n->isElement() && engine::edit::isAtomic(n))
            return false;
    }
    return true;
}

Node *ChildHolding(const Element *parent, const DomPosition &p)
{
    // Walks up from p's node; null when p is not under parent.
    for (Node *n = p.node; n; n = n->parentNode())
        if (n->parentNode() == parent)
            return n;
    return nullptr;
}

EnterResult EndItem(Element *item, bool rtl)
{
    EnterResult result;
    Element *cover = item->parentElement();
    Element *parent = cover ? cover->parentElement() : nullptr;
    // Needs a list item whose cover has a parent; otherwise the empty result is returned and
    // nothing changes.
    if (!IsListItem(item) || !parent)
        return result;
    const bool nested = IsListCover(parent);
    engine::Document *doc = item->ownerDocument();

    Element *p = doc->createElement(QStringLiteral("p"));
    if (nested) {
        // It becomes an item of the parent list.
        p->setAttribute(ListAttr::Item, QStringLiteral("1"));
        // A placeholder marker, replaced when the parent list is renumbered at the end.
        p->setAttribute(ListAttr::Marker, QStringLiteral("0"));
        while (Node *c = item->firstChild())
            p->appendChild(c);
    } else {
        p->setAttribute(QStringLiteral("dir"), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
        p->setAttribute(QStringLiteral("name"), QStringLiteral("parablock"));
        // A plain paragraph holds only a no-break space; the item's own content is not carried
        // over.
        p->appendChild(doc->createTextNode(QString(QChar(0x00A0))));
    }

    // Neighbours are found before the item is taken out.
    Node *const previous = PreviousSignificant(item);
    Node *const next = NextSignificant(item);
    result.paragraph = p;
    result.cover = cover;
    if (!next) {
        // The last item: the paragraph follows the list. Earlier markers do not change, so there
        // is no renumber; a cover left without items is removed as well.
        parent->insertBefore(p, cover->nextSibling());
        cover->removeChild(item);
        if (!HasSignificantChildren(cover)) {
            parent->removeChild(cover);
            result.cover = nullptr;
        }
    } else if (!previous) {
        parent->insertBefore(p, cover);
        cover->removeChild(item);
        Renumber(cover);
    } else {
        // The list goes on after the new paragraph in a copy of its cover.
        Element *second = copyOf(cover);
        // The items after the ended one move into the copy.
        moveRun(item->nextSibling(), cover->lastChild(), second, nullptr);
        cover->removeChild(item);
        parent->insertBefore(p, cover->nextSibling());
        parent->insertBefore(second, p->nextSibling());
        if (nested) {
            second->setAttribute(ListAttr::Start, QStringLiteral("1"));
        } else if (const QString *start = cover->attributeValue(ListAttr::Start)) {
            // Continues the numbering: with lstart 1 and two items left in the first part, the
            // copy starts at 3. The shallow copy already carries the old lstart, which is
            // overwritten here.
            second->setAttribute(ListAttr::Start,
                                 numberText(saturatedSum(ListNumber(*start), qint64(ListItems(cover).size()))));
        }
        Renumber(second);
        result.cover = second;
    }
    // The new item of the parent list needs its marker.
    if (nested)
        Renumber(parent);
    return result;
}

bool ChangeLevel(Element *first, Node *last, bool outdent)
{
    Element *cover = first->parentElement();
    // The run first .. last must be siblings in first's cover, in that order.
    if (!IsListItem(first) || !last || last->parentNode() != cover || !follows(first, last))
        return false;
    const qint64 level = LevelOf(cover);
    if (outdent) {
        Element *parent = cover->parentElement();
        // Only a nested cover, level 2 or more inside another cover, can be outdented.
        if (level < 2 || !IsListCover(parent))
            return false;
        Node *const previous = PreviousSignificant(first);
        Node *const next = NextSignificant(last);
        if (previous && next) {
            Element *second = copyOf(cover);
            // Split: the items after the run go into a copy numbered from 1; the tail moves out
            // first, so cover->lastChild still ends it.
            moveRun(last->nextSibling(), cover->lastChild(), second, nullptr);
            second->setAttribute(ListAttr::Start, QStringLiteral("1"));
            moveRun(first, last, parent, cover->nextSibling());
            // The copy lands right after the run, which now stands after cover in the parent.
            parent->insertBefore(second, last->nextSibling());
            Renumber(second);
        } else if (!previous) {
            moveRun(first, last, parent, cover);
            // The run was at the start: it goes before the cover, and a cover left without items
            // is removed.
            if (!HasSignificantChildren(cover))
                parent->removeChild(cover);
            else
                Renumber(cover);
        } else {
            moveRun(first, last, parent, cover->nextSibling());
            Renumber(cover);
        }
        // The moved items keep listitem and so become items of the parent list.
        Renumber(parent);
        return true;
    }

    const qint64 deeper = level + 1;
    // Levels run from 1 to 4.
    if (deeper >= 5)
        return false;
    auto coverAt = [deeper](Node *n) {
        Element *e = n ? n->asElement() : nullptr;
        return IsListCover(e) && LevelOf(e) == deeper ? e : nullptr;
    };
    // A neighbouring cover one level deeper takes the run: appended to the one before, or else
    // prepended to the one after.
    if (Element *before = coverAt(PreviousSignificant(first))) {
        moveRun(first, last, before, nullptr);
        Renumber(before);
    } else if (Element *after = coverAt(NextSignificant(last))) {
        moveRun(first, last, after, after->firstChild());
        Renumber(after);
    } else {
        Element *nested = copyOf(cover);
        nested->setAttribute(ListAttr::Level, numberText(deeper));
        nested->setAttribute(ListAttr::Start, QStringLiteral("1"));
        if (cover->hasAttribute(ListAttr::Ordered)) {
            const qint64 code = ListNumber(cover->getAttribute(ListAttr::Type));
            // Only an explicit "ltr" dir, or none at all, counts as left to right.
            const bool rtl = cover->hasAttribute(ListAttr::Dir) && cover->getAttribute(ListAttr::Dir) != u"ltr";
            // A negative or oversized ltype becomes 0, which NextStyleCode maps to its cycle's
            // first code.
            const int style = code >= 0 && code <= std::numeric_limits<int>::max() ? int(code) : 0;
            nested->setAttribute(ListAttr::Type, numberText(NextStyleCode(style, rtl)));
        } else {
            nested->setAttribute(ListAttr::Bullet, NextBullet(cover->getAttribute(ListAttr::Bullet)));
        }
        // The new cover takes the run's place among the items.
        cover->insertBefore(nested, first);
        moveRun(first, last, nested, nullptr);
        Renumber(nested);
    }
    // The cover lost items, so its remaining ones are renumbered.
    Renumber(cover);
    return true;
}

bool MakeList(const DomPosition &start, const DomPosition &end, Element *root, bool numbered, int styleCode,
              const QString &bullet, bool rtl)
{
    if (!root)
        return false;
    Element *firstP = nearestParagraph(start, root);
    Element *lastP = nearestParagraph(end, root);
    // A paragraph found at or above root is not used.
    if (!inside(firstP, root))
        firstP = nullptr;
    if (!inside(lastP, root))
        lastP = nullptr;
    Element *holder = nullptr;
    Node *first = nullptr, *last = nullptr;
    // Both ends are in paragraphs that are siblings, in order: the run is exactly these
    // paragraphs.
    if (firstP && lastP && follows(firstP, lastP)) {
        holder = firstP->parentElement();
        first = firstP;
        last = lastP;
    } else {
        // The blocks between the two ends, at the first paragraph's level.
        if (firstP)
            holder = firstP->parentElement();
        else if (lastP)
            holder = lastP->parentElement();
        else
            holder = blockContainer(commonAncestor(start.node, end.node), root);
        first = boundaryChild(holder, start, true);
        last = boundaryChild(holder, end, false);
        // The run must exist and go forward under holder.
        if (!first || !last || !follows(first, last))
            return false;
    }
    bool anyParagraph = false;
    // The run may hold other blocks, but at least one P must be in it.
    for (Node *n = first;; n = n->nextSibling()) {
        anyParagraph = anyParagraph || isTag(n, "p");
        if (n == last)
            break;
    }
    if (!anyParagraph)
        return false;

    // A provisional marker; a numbered list is renumbered below, so only a bullet list keeps it.
    const QString marker = numbered ? bullet + QLatin1Char('.') : bullet;
    for (Node *n = first;; n = n->nextSibling()) {
        // Only P blocks become items; other blocks move into the cover unmarked.
        if (isTag(n, "p")) {
            n->asElement()->setAttribute(ListAttr::Marker, marker);
            n->asElement()->setAttribute(ListAttr::Item, QStringLiteral("1"));
        }
        if (n == last)
            break;
    }
    Element *cover = root->ownerDocument()->createElement(QStringLiteral("div"));
    cover->setAttribute(QStringLiteral("id"), QStringLiteral("listcover"));
    cover->setAttribute(ListAttr::Dir, rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    cover->setAttribute(ListAttr::Level, QStringLiteral("1"));
    cover->setAttribute(ListAttr::Bullet, bullet);
    cover->setAttribute(ListAttr::Type, QStringLiteral("1"));
    // An empty separator makes ItemMarkers give the bare bullet, matching the marker already
    // written, so a bullet list needs no renumber.
    cover->setAttribute(ListAttr::Separator, numbered ? QStringLiteral(".") : QString());
    // The cover takes the run's place before the run moves into it.
    holder->insertBefore(cover, first);
    moveRun(first, last, cover, nullptr);
    if (numbered) {
        cover->setAttribute(ListAttr::Ordered, QStringLiteral("1"));
        // The provisional ltype "1" gives way to the chosen style.
        cover->setAttribute(ListAttr::Type, numberText(styleCode));
        cover->setAttribute(ListAttr::Start, QStringLiteral("1"));
        Renumber(cover);
    }
    return true;
}

} // namespace mirevo::ListStructure

/*
 * Implements DomPosition's boundary-point helpers and the edit:: tests that editing code uses to
 * sort nodes into block or inline, shown or hidden, atomic, editable and selectable. Most tests
 * climb parentNode() from a node towards the document, so the nearest ancestor with a say decides.
 * isTrailingBreak and firstPositionIn instead walk forward in pre-order, bounded by a block or the
 * node itself. isBlock reads the computed display for connected elements and falls back to tag
 * tables for detached fragments; isRendered's display check, blockOf and isTrailingBreak build on
 * these tests. None of these functions change the tree.
 */
#include "engine/editing/DomPosition.h"

#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "engine/dom/HtmlTags.h"
#include "engine/editing/MarkupPosition.h"


namespace mirevo::engine {

bool DomPosition::isInText() const
{
    return node && node->isText();
}

Text *DomPosition::text() const
{
    return node ? node->asText() : nullptr;
}

Element *DomPosition::container() const
{
    if (!node)
        return nullptr;
    // A text position reports its parent element; an element position reports the element itself.
    return node->isElement() ? node->asElement() : node->parentElement();
}

DomPosition DomPosition::before(Node *n)
{
    // The node's place is named from its parent, as a child index, so the result is null when n
    // has no parent.
    return {n->parentNode(), n->indexInParent()};
}

DomPosition DomPosition::after(Node *n)
{
    return {n->parentNode(), n->indexInParent() + 1};
}

DomPosition DomPosition::clamped(Element *root) const
{
    if (!root)
        return {};
    // A position outside root, or on a detached node, falls back to the start of root.
    if (!node || !root->contains(node) || !node->isConnected())
        return {root, 0};
    if (const Text *t = node->asText())
        return {node, qBound(0, offset, t->length())};
    if (node->isComment())
        return before(node);
    return {node, qBound(0, offset, node->childNodeCount())};
}

int comparePositions(const DomPosition &a, const DomPosition &b)
{
    // A null position on either side compares as equal (0).
    if (a.isNull() || b.isNull())
        return 0;
    return MarkupPosition::compare(a.node, a.offset, b.node, b.offset);
}

namespace edit {

bool isBlock(const Node *node)
{
    if (!node || !node->isElement())
        return false;
    auto *e = const_cast<Element *>(node->asElement());
    // body and html count as blocks whatever their style says.
    if (e->hasTagName(QLatin1StringView("body")) || e->hasTagName(QLatin1StringView("html")))
        return true;
    if (!e->isConnected()) {
        // detached (a parsed fragment): the tag's usual display
        const QString &t = e->localName();
        // Table parts count as blocks, except col and colgroup.
        return HtmlTags::isBlock(t) || (HtmlTags::isTablePart(t) && t != u"col" && t != u"colgroup");
    }
    // Only these displays make a block; inline, inline-block, none and any other value return
    // false.
    switch (e->computedStyle().display) {
    case Display::Block:
    case Display::ListItem:
    case Display::Table:
    case Display::TableRowGroup:
    case Display::TableHeaderGroup:
    case Display::TableFooterGroup:
    case Display::TableRow:
    case Display::TableCell:
    case Display::TableCaption:
        return true;
    default:
        return false;
    }
}

bool isRendered(const Node *node)
{
    // Every ancestor up to the top is checked: one comment, hidden tag or display: none anywhere
    // on the chain hides the node.
    for (const Node *n = node; n; n = n->parentNode()) {
        if (n->isComment())
            return false;
        const Element *e = n->asElement();
        if (!e)
            continue;
        if (e->hasTagName(QLatin1StringView("head")) || e->hasTagName(QLatin1StringView("script"))
            || e->hasTagName(QLatin1StringView("style")) || e->hasTagName(QLatin1StringView("title")))
            return false;
        if (const_cast<Element *>(e)->computedStyle().display == Display::None)
            return false;
    }
    return true;
}

bool isAtomic(const Node *node)
{
    const Element *e = node ? node->asElement() : nullptr;
    if (!e)
        return false;
    // Matched by tag name only; no style or attribute is looked at.
    static const char *const tags[] = {"img", "hr", "input", "select", "textarea", "button", "object", "embed", "iframe"};
    for (const char *t : tags)
        if (e->hasTagName(QLatin1StringView(t)))
            return true;
    return false;
}

Element *blockOf(const Node *n, const Element *root)
{
    for (const Node *a = n; a; a = a->parentNode()) {
        // root ends the climb even when it is inline; when no block is found, root is returned,
        // which is null when root is null.
        if (a->isElement() && (isBlock(a) || a == root))
            return const_cast<Element *>(a->asElement());
    }
    return const_cast<Element *>(root);
}

namespace {

// The nearest element at or above n that says whether it is editable
// (contenteditable "true" or empty, or "false"); null when none does.
const Element *editableSetting(const Node *n, bool *editable)
{
    for (const Node *a = n; a; a = a->parentNode()) {
        const Element *e = a->asElement();
        const QString *v = e ? e->attributeValue(u"contenteditable") : nullptr;
        if (!v)
            continue;
        // The value is trimmed and lowercased before the test; any other value, such as "inherit",
        // is passed over and the climb goes on.
        const QString s = v->trimmed().toLower();
        if (s == u"false" || s == u"true" || s.isEmpty()) {
            *editable = s != u"false";
            return e;
        }
    }
    return nullptr;
}

} // namespace

bool isEditable(const Node *n, bool designMode)
{
    bool editable = false;
    // With no contenteditable setting on the chain, designMode alone decides.
    return editableSetting(n, &editable) ? editable : designMode;
}

Element *editingHost(const Node *n, bool designMode)
{
    bool editable = false;
    const Element *host = editableSetting(n, &editable);
    // In designMode the contenteditable host is ignored and editing spans the whole body; a host
    // marked "false" also falls back to the body.
    if (host && editable && !designMode)
        return const_cast<Element *>(host);
    return n && n->ownerDocument() ? n->ownerDocument()->body() : nullptr;
}

bool isTrailingBreak(const Node *br)
{
    // With a null root, blockOf gives the nearest block or null, and the pre-order walk is bounded
    // by that block.
    const Element *block = blockOf(br, nullptr);
    for (const Node *x = br->nextInPreOrder(block); x; x = x->nextInPreOrder(block)) {
        if (x->isComment())
            continue;
        // Text made only of spaces, tabs and line breaks shows nothing, so the walk continues past
        // it.
        if (const Text *t = x->asText()) {
            for (QChar c : t->data())
                if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'))
                    return false;
            continue;
        }
        // An unrendered node is passed over, but the pre-order walk still visits its children.
        if (!isRendered(x)) {
            continue;
        }
        // A nested block after the BR starts a new line, so the BR ends its own.
        if (isBlock(x))
            return true;
        const Element *e = x->asElement();
        // An atomic element or another BR shows after this BR; other inline elements such as span
        // are entered and their contents tested.
        if (isAtomic(e) || e->hasTagName(QLatin1StringView("br")))
            return false;
    }
    return true;
}

DomPosition firstPositionIn(Node *n)
{
    // Only rendered text with non-blank content counts; the check x != n lets n itself be atomic
    // or a BR without stopping the walk.
    for (Node *x = n; x; x = x->nextInPreOrder(n)) {
        if (x->isText() && isRendered(x) && !x->asText()->data().trimmed().isEmpty())
            return {x, 0};
        // Before an atomic element or a BR, the caret stands just before it in its parent.
        if (x != n && (isAtomic(x) || (x->isElement() && x->asElement()->hasTagName(QLatin1StringView("br")))))
            return DomPosition::before(x);
    }
    return {n, 0};
}

DomPosition lastPositionIn(Node *n)
{
    // Walks backwards through the descendants, last child first and deepest first; unlike
    // firstPositionIn it does not check rendering and does not stop at a BR.
    for (Node *x = n->lastChild(); x;) {
        if (x->isText() && !x->asText()->data().trimmed().isEmpty())
            return {x, x->asText()->length()};
        if (isAtomic(x))
            return DomPosition::after(x);
        if (x->lastChild()) {
            x = x->lastChild();
            continue;
        }
        // Climbs until a node with a previous sibling is found; reaching n means no more content
        // is left.
        while (x && x != n && !x->previousSibling())
            x = x->parentNode();
        if (!x || x == n)
            break;
        x = x->previousSibling();
    }
    return {n, n->childNodeCount()};
}

bool isUnselectable(const Node *n)
{
    for (const Node *a = n; a; a = a->parentNode())
        if (const Element *e = a->asElement())
            if (e->getAttribute(u"unselectable").trimmed().compare(u"on", Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

} // namespace edit

} // namespace mirevo::engine

#include "engine/editing/DomPosition.h"

#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"

#include <QVarLengthArray>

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
    return node->isElement() ? node->asElement() : node->parentElement();
}

DomPosition DomPosition::before(Node *n)
{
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
    if (!node || !root->contains(node) || !node->isConnected())
        return {root, 0};
    if (const Text *t = node->asText())
        return {node, qBound(0, offset, t->length())};
    if (node->isComment())
        return before(node);
    return {node, qBound(0, offset, node->childNodeCount())};
}

namespace {

// The chain from the root down to n.
QVarLengthArray<const Node *, 32> pathTo(const Node *n)
{
    QVarLengthArray<const Node *, 32> path;
    for (const Node *a = n; a; a = a->parentNode())
        path.append(a);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

int comparePositions(const DomPosition &a, const DomPosition &b)
{
    if (a.node == b.node)
        return a.offset < b.offset ? -1 : (a.offset > b.offset ? 1 : 0);
    const auto pa = pathTo(a.node), pb = pathTo(b.node);
    int i = 0;
    const int n = int(qMin(pa.size(), pb.size()));
    while (i < n && pa[i] == pb[i])
        ++i;
    if (i == 0)
        return 0;  // different trees
    if (i == pa.size()) {
        // a.node is an ancestor of b.node: compare a.offset with b's child index there
        const int idx = pb[i]->indexInParent();
        return a.offset <= idx ? -1 : 1;
    }
    if (i == pb.size()) {
        const int idx = pa[i]->indexInParent();
        return b.offset <= idx ? 1 : -1;
    }
    return pa[i]->indexInParent() < pb[i]->indexInParent() ? -1 : 1;
}

namespace edit {

bool isBlock(const Node *node)
{
    if (!node || !node->isElement())
        return false;
    auto *e = const_cast<Element *>(node->asElement());
    if (e->hasTagName(QLatin1StringView("body")) || e->hasTagName(QLatin1StringView("html")))
        return true;
    if (!e->isConnected()) {
        // detached (a parsed fragment): the tag's usual display
        static const char *const blocks[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li",
                                             "table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption",
                                             "blockquote", "pre", "center", "address", "dl", "dt", "dd", "hr",
                                             "form", "fieldset", "section", "article", "header", "footer", "nav"};
        for (const char *t : blocks)
            if (e->hasTagName(QLatin1StringView(t)))
                return true;
        return false;
    }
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
    static const char *const tags[] = {"img", "hr", "input", "select", "textarea", "button", "object", "embed", "iframe"};
    for (const char *t : tags)
        if (e->hasTagName(QLatin1StringView(t)))
            return true;
    return false;
}

Element *blockOf(const Node *n, const Element *root)
{
    for (const Node *a = n; a; a = a->parentNode()) {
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
    return editableSetting(n, &editable) ? editable : designMode;
}

Element *editingHost(const Node *n, bool designMode)
{
    bool editable = false;
    const Element *host = editableSetting(n, &editable);
    if (host && editable && !designMode)
        return const_cast<Element *>(host);
    return n && n->ownerDocument() ? n->ownerDocument()->body() : nullptr;
}

bool isTrailingBreak(const Node *br)
{
    const Element *block = blockOf(br, nullptr);
    for (const Node *x = br->nextInPreOrder(block); x; x = x->nextInPreOrder(block)) {
        if (x->isComment())
            continue;
        if (const Text *t = x->asText()) {
            for (QChar c : t->data())
                if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'))
                    return false;
            continue;
        }
        if (!isRendered(x)) {
            continue;
        }
        if (isBlock(x))
            return true;
        const Element *e = x->asElement();
        if (isAtomic(e) || e->hasTagName(QLatin1StringView("br")))
            return false;
    }
    return true;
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

/*
 * Carries out the tree edits behind typing, deleting, splitting a paragraph, pasting HTML and
 * copying a range as markup. Each public edit first clamps its positions into root. It then
 * changes the tree through splitUpTo, wrapInlineRun and node moves, and tidies up with
 * dropEmptied, dropEmptyInlines and keepLineOpen, so that an emptied paragraph keeps a BR as its
 * line. Each edit returns the caret position to use next. insertHtml runs pasted markup through
 * parseFragment, sanitize and distributeInlineWrappers before placing it, and rangeHtml goes the
 * other way, writing the covered part of the tree as markup. Table cells and parts are emptied
 * rather than removed unless their whole table goes.
 */
#include "engine/editing/EditOperations.h"

#include "engine/dom/Document.h"
#include "engine/dom/HtmlSerializer.h"

#include <QRegularExpression>

namespace mirevo::engine::edit {

namespace {

bool isTablePart(const Node *n)
{
    const Element *e = n ? n->asElement() : nullptr;
    if (!e)
        return false;
    // Unlike isBlock, this list includes col and colgroup.
    static const char *const tags[] = {"td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "col"};
    for (const char *t : tags)
        if (e->hasTagName(QLatin1StringView(t)))
            return true;
    return false;
}

bool isCell(const Node *n)
{
    const Element *e = n ? n->asElement() : nullptr;
    return e && (e->hasTagName(QLatin1StringView("td")) || e->hasTagName(QLatin1StringView("th")));
}

// Returns null when index is at or past the child count; an index of 0 or below gives the first
// child.
Node *childAt(Node *parent, int index)
{
    Node *c = parent->firstChild();
    for (int i = 0; c && i < index; ++i)
        c = c->nextSibling();
    return c;
}

// Empties a table part without taking the cells out of their table.
void clearTablePart(Node *n)
{
    // A cell keeps its place and loses all of its content.
    if (isCell(n)) {
        while (Node *c = n->firstChild())
            c->removeNode(true);
        return;
    }
    for (Node *c = n->firstChild(); c;) {
        Node *next = c->nextSibling();
        // Nested table parts, such as the rows of a tbody, are cleared in turn so the table's
        // frame stays; any other child is removed.
        if (isTablePart(c))
            clearTablePart(c);
        else
            c->removeNode(true);
        c = next;
    }
}

// A shallow copy for the right half of a split element.
Element *splitCopy(Element *e)
{
    Element *copy = e->cloneNode(false)->asElement();
    // The id is dropped so the two halves never share one.
    copy->removeAttribute(u"id");
    return copy;
}

// Splits the ancestors of p below `top` so that p falls between two
// children of top; returns the child index in top.
int splitUpTo(DomPosition p, Element *top)
{
    // A text position is first turned into a child index in the text's parent. At offset 0 this is
    // before the text, at its length after it, and in between the text is split: "hello" at offset
    // 2 becomes "he" and "llo", with p before "llo".
    if (Text *t = p.text()) {
        if (p.offset <= 0)
            p = DomPosition::before(t);
        else if (p.offset >= t->length())
            p = DomPosition::after(t);
        else {
            Text *right = t->splitText(p.offset);
            p = DomPosition::before(right);
        }
    }
    // Each step moves p up one level. An offset strictly inside element c moves c's children from
    // that offset into a copy placed after c, so <b>ab</b>|<b>cd</b> results and p sits after the
    // left half. Each step assumes p.node is an element.
    while (p.node != top && p.node && p.node->parentNode()) {
        Element *c = p.node->asElement();
        const int count = c->childNodeCount();
        if (p.offset <= 0) {
            p = DomPosition::before(c);
        } else if (p.offset >= count) {
            p = DomPosition::after(c);
        } else {
            Element *copy = splitCopy(c);
            while (Node *moved = childAt(c, p.offset))
                copy->appendChild(moved);
            c->parentNode()->insertBefore(copy, c->nextSibling());
            p = DomPosition::after(c);
        }
    }
    // This is the index in top when the climb reached it; if it stopped at an ancestor with no
    // parent, it is the index in that ancestor.
    return p.offset;
}

// Removes inline elements left with nothing in them (after a split).
void dropEmptyInlines(Element *e)
{
    for (Node *c = e->firstChild(); c;) {
        Node *next = c->nextSibling();
        if (Element *ce = c->asElement()) {
            // Children are cleaned first, so a wrapper whose contents all went is itself removed
            // in the same pass.
            dropEmptyInlines(ce);
            if (!ce->hasChildNodes() && !isBlock(ce) && !isAtomic(ce) && !ce->hasTagName(QLatin1StringView("br"))
                && !ce->hasTagName(QLatin1StringView("a")))
                ce->removeNode(true);
        }
        c = next;
    }
}

bool isInlineLevel(const Node *n)
{
    // Comments count as inline so they travel with the run they sit in.
    return n->isText() || n->isComment() || (n->isElement() && !isBlock(n));
}

// Wraps the run of inline siblings around child index k of `parent` in a
// new paragraph and returns it.
Element *wrapInlineRun(Element *parent, int k, Element *root)
{
    Document *doc = parent->ownerDocument();
    Node *at = childAt(parent, k);
    // When k is past the end, the run is sought at the last child. When the node at k is a block,
    // the run just before it is used, and none when nothing precedes.
    Node *first = at ? at : parent->lastChild();
    if (first && !isInlineLevel(first))
        first = at ? at->previousSibling() : nullptr;
    Element *p = doc->createElement(QStringLiteral("p"));
    // The parent's dir is copied so the new paragraph keeps the text direction.
    const QString dir = parent->getAttribute(u"dir");
    if (!dir.isEmpty())
        p->setAttribute(QStringLiteral("dir"), dir);
    // Without an inline run, an empty paragraph is inserted at index k (appended when k is past
    // the end).
    if (!first || !isInlineLevel(first)) {
        parent->insertBefore(p, at);
        return p;
    }
    Node *start = first;
    // The run is widened both ways over every adjacent inline sibling, then moved whole into p,
    // which takes its place.
    while (start->previousSibling() && isInlineLevel(start->previousSibling()))
        start = start->previousSibling();
    Node *end = first;
    while (end->nextSibling() && isInlineLevel(end->nextSibling()))
        end = end->nextSibling();
    Node *after = end->nextSibling();
    parent->insertBefore(p, start);
    for (Node *n = start; n;) {
        Node *next = n->nextSibling();
        p->appendChild(n);
        if (n == end)
            break;
        n = next;
    }
    Q_UNUSED(after);
    Q_UNUSED(root);
    return p;
}

// Text, a picture or a line break shows in e.
bool hasShownContent(const Element *e)
{
    // Whitespace-only text does not count; rendering is not checked.
    for (const Node *x = e->firstChild(); x; x = x->nextInPreOrder(e)) {
        if (const Text *t = x->asText()) {
            for (QChar c : t->data())
                if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'))
                    return true;
        } else if (isAtomic(x) || (x->isElement() && x->asElement()->hasTagName(QLatin1StringView("br")))) {
            return true;
        }
    }
    return false;
}

bool holdsBlocks(const Element *e)
{
    // Only direct children are looked at.
    for (Node *c = e->firstChild(); c; c = c->nextSibling())
        if (isBlock(c))
            return true;
    return false;
}

// An empty paragraph holds a BR so that it keeps a line (and a caret).
void keepLineOpen(Element *block, Element *root)
{
    // Cells, tables, table parts, root, detached blocks, blocks holding blocks and blocks that
    // already show something are left as they are.
    if (!block || block == root || !block->isConnected() || isCell(block) || holdsBlocks(block) || hasShownContent(block)
        || block->hasTagName(QLatin1StringView("table")) || isTablePart(block))
        return;
    // Leftovers such as whitespace text or empty inlines are cleared before the single BR goes in.
    while (Node *c = block->firstChild())
        c->removeNode(true);
    block->appendChild(block->ownerDocument()->createElement(QStringLiteral("br")));
}

} // namespace

DomPosition firstPositionIn(Node *n)
{
    // Only rendered text with non-blank content counts; n itself never stops the walk.
    for (Node *x = n; x; x = x->nextInPreOrder(n)) {
        if (x->isText() && isRendered(x) && !x->asText()->data().trimmed().isEmpty())
            return {x, 0};
        if (x != n && (isAtomic(x) || (x->isElement() && x->asElement()->hasTagName(QLatin1StringView("br")))))
            return DomPosition::before(x);
    }
    return {n, 0};
}

DomPosition lastPositionIn(Node *n)
{
    // Walks the descendants backwards, deepest last child first, without checking rendering and
    // without stopping at a BR.
    for (Node *x = n->lastChild(); x;) {
        if (x->isText() && !x->asText()->data().trimmed().isEmpty())
            return {x, x->asText()->length()};
        if (isAtomic(x))
            return DomPosition::after(x);
        if (x->lastChild()) {
            x = x->lastChild();
            continue;
        }
        while (x && x != n && !x->previousSibling())
            x = x->parentNode();
        if (!x || x == n)
            break;
        x = x->previousSibling();
    }
    return {n, n->childNodeCount()};
}

DomPosition insertText(const DomPosition &p0, const QString &text, Element *root)
{
    DomPosition p = p0.clamped(root);
    if (text.isEmpty())
        return p;
    Document *doc = root->ownerDocument();
    QString norm = text;
    // CRLF and lone CR both become LF, so "a\r\nb" splits into the lines "a" and "b", and an empty
    // line adds only a BR.
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = norm.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // a BR at the caret; at a line's end a second one holds the new line open
            const int k = splitUpTo(p, p.container());
            Element *c = p.container();
            Element *br = doc->createElement(QStringLiteral("br"));
            c->insertBefore(br, childAt(c, k));
            // A BR with nothing shown after it makes no line, so a second BR is added after it and
            // the caret goes between the two.
            if (isTrailingBreak(br))
                c->insertBefore(doc->createElement(QStringLiteral("br")), br->nextSibling());
            p = DomPosition::after(br);
        }
        const QString &line = lines[i];
        if (line.isEmpty())
            continue;
        // Inside text the line is inserted at the caret, and the caret moves past it.
        if (Text *t = p.text()) {
            t->insertData(p.offset, line);
            p.offset += line.size();
            continue;
        }
        Element *c = p.container();
        // Between children the line joins adjacent text: it is appended to the text before,
        // prepended to the text after, or put in a new text node.
        Node *before = p.offset > 0 ? childAt(c, p.offset - 1) : nullptr;
        Node *after = childAt(c, p.offset);
        if (before && before->isText()) {
            Text *t = before->asText();
            t->appendData(line);
            p = {t, t->length()};
        } else if (after && after->isText()) {
            after->asText()->insertData(0, line);
            p = {after, int(line.size())};
        } else {
            Text *t = doc->createTextNode(line);
            c->insertBefore(t, after);
            p = {t, t->length()};
        }
    }
    // text typed into an empty paragraph replaces the BR that held it open
    if (Text *t = p.text()) {
        // The removed BR must be the block's last child, follow the caret's text and the block
        // must hold no other text, so a BR that ends real content stays.
        Node *next = t->nextSibling();
        Element *blk = blockOf(t, root);
        if (next && next->isElement() && next->asElement()->hasTagName(QLatin1StringView("br")) && !next->nextSibling()
            && next->parentNode() == blk && blk->textContent() == t->data())
            next->removeNode(true);
    }
    return p;
}

namespace {

// After a deletion: an emptied text node and the inline elements left empty
// around p go; returns p, or where the removed nodes stood.
DomPosition dropEmptied(DomPosition p, Element *root)
{
    // Text that still has characters, an element with children, a block and root itself are
    // returned unchanged.
    p = p.clamped(root);
    Node *n = p.node;
    if (Text *t = p.text()) {
        if (t->length() > 0)
            return p;
    } else if (n->hasChildNodes() || isBlock(n) || n == root) {
        return p;
    }
    // climb while the node is empty and inline
    while (n != root && n->parentNode() && !isBlock(n) && !isAtomic(n) && !n->hasChildNodes()
           && !(n->isText() && n->asText()->length() > 0)) {
        // A BR or an empty link is kept and ends the climb.
        if (const Element *e = n->asElement(); e && (e->hasTagName(QLatin1StringView("br")) || e->hasTagName(QLatin1StringView("a"))))
            break;
        Element *parent = n->parentElement();
        const int index = n->indexInParent();
        n->removeNode(true);
        // After each removal the position names the removed node's old index in its parent.
        p = {parent, index};
        n = parent;
    }
    // rest against neighbouring text when there is some
    Element *c = p.container();
    // QList::value gives null outside the list, so a position at either end of the container
    // works.
    Node *before = p.offset > 0 ? c->childNodes().value(p.offset - 1) : nullptr;
    Node *after = c->childNodes().value(p.offset);
    if (before && before->isText())
        return {before, before->asText()->length()};
    if (after && after->isText())
        return {after, 0};
    return p;
}

} // namespace

DomPosition deleteContents(DomPosition a, DomPosition b, Element *root)
{
    a = a.clamped(root);
    b = b.clamped(root);
    // The ends are put in document order, so a reversed selection deletes the same content.
    if (comparePositions(a, b) > 0)
        std::swap(a, b);
    if (a == b)
        return a;
    // Both ends in one text: only the characters between them go.
    if (a.node == b.node && a.isInText()) {
        a.text()->deleteData(a.offset, b.offset - a.offset);
        return dropEmptied(a, root);
    }
    // The blocks are found before any removal, while both ends' nodes are still in the tree.
    Element *startBlock = blockOf(a.node, root);
    Element *endBlock = blockOf(b.node, root);

    // trim the text at both ends
    if (Text *t = a.text())
        if (a.offset < t->length())
            t->deleteData(a.offset, t->length() - a.offset);
    if (Text *t = b.text()) {
        if (b.offset > 0)
            t->deleteData(0, b.offset);
        // What remains of b's text is what followed b, so b moves to its start.
        b = {t, 0};
    }

    // whole nodes between the two ends
    QList<Node *> doomed;
    Node *n = nullptr;
    // The walk starts just after a: after a's text, at the child at a's offset, or after a's
    // element when no such child exists.
    if (a.isInText())
        n = a.node->nextSkippingChildren(root);
    else if (Node *c = childAt(a.node, a.offset))
        n = c;
    else
        n = a.node->nextSkippingChildren(root);
    while (n) {
        // The walk stops at b's text, or at b's element after dooming the children before b's
        // offset. An ancestor of b is entered, and any node starting at or after b ends the walk.
        // Everything else is doomed whole without its children being visited.
        if (b.isInText() ? n == b.node : false)
            break;
        if (!b.isInText() && n == b.node) {
            for (int i = 0; i < b.offset; ++i)
                if (Node *c = childAt(b.node, i); c && !doomed.contains(c))
                    doomed.append(c);
            break;
        }
        if (n->contains(b.node)) {
            n = n->firstChild();
            continue;
        }
        if (comparePositions(DomPosition::before(n), b) >= 0)
            break;
        doomed.append(n);
        n = n->nextSkippingChildren(root);
    }
    for (Node *d : doomed) {
        if (isTablePart(d)) {
            Element *table = d->asElement()->table();
            // A table part is only cleared unless a doomed node also holds its whole table, in
            // which case it is removed like any other node.
            const bool wholeTable = table && std::any_of(doomed.begin(), doomed.end(), [table](Node *x) { return x->contains(table); });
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
        && !isTablePart(endBlock) && !endBlock->hasTagName(QLatin1StringView("table"))) {
        // what follows b inside its block, up to a nested block
        Node *move = b.isInText() ? b.node : childAt(b.node, b.offset);
        Node *top = move;
        while (top && top->parentNode() != endBlock)
            top = top->parentNode();
        Node *x = top ? top : endBlock->firstChild();
        const bool endShows = hasShownContent(endBlock);
        while (x && !isBlock(x)) {
            Node *next = x->nextSibling();
            if (endShows)
                startBlock->appendChild(x);
            else
                x->removeNode(true);  // an empty paragraph's BR holds nothing
            x = next;
        }
        // the emptied block goes, with empty ancestors up to the common one
        Element *e = endBlock;
        // The emptied end block and empty ancestors go, stopping at root or at an ancestor of
        // startBlock.
        while (e && e != root && !e->contains(startBlock) && !e->hasChildNodes()) {
            Element *parent = e->parentElement();
            e->removeNode(true);
            e = parent;
        }
    }
    a = dropEmptied(a, root);
    Element *blk = blockOf(a.node, root);
    // A block left showing nothing gets its BR back, and the caret goes to its start.
    if (blk != root && !hasShownContent(blk)) {
        keepLineOpen(blk, root);
        return firstPositionIn(blk);
    }
    return a;
}

DomPosition splitBlock(const DomPosition &p0, Element *root)
{
    DomPosition p = p0.clamped(root);
    Element *block = blockOf(p.node, root);
    // Root, a cell, a block holding blocks and body are not split themselves: the inline run at p
    // is first wrapped in a paragraph, and that paragraph is split.
    if (block == root || isCell(block) || holdsBlocks(block) || block->hasTagName(QLatin1StringView("body"))) {
        // the inline run at p gets a paragraph of its own first
        Node *top = p.node;
        while (top && top->parentNode() != block)
            top = top->parentNode();
        // top is p's ancestor among block's children. When p.node is block itself, the climb finds
        // none and p's offset is already the child index.
        const int k = top ? top->indexInParent() : p.offset;
        const int textOffset = p.offset;
        Node *textNode = p.node;
        Element *para = wrapInlineRun(block, k, root);
        block = para;
        // When the wrapped run does not hold the caret's node, including a caret on block itself,
        // the caret moves to the new paragraph's start.
        if (!para->hasChildNodes() || !para->contains(textNode))
            p = {para, 0};
        else
            p = {textNode, textOffset};
    }
    const int k = splitUpTo(p, block);
    // Children from index k move into the copy: <p>ab|cd</p> becomes <p>ab</p><p>cd</p>, with the
    // caret at the start of "cd".
    Element *copy = splitCopy(block);
    while (Node *moved = childAt(block, k))
        copy->appendChild(moved);
    block->parentNode()->insertBefore(copy, block->nextSibling());
    dropEmptyInlines(block);
    dropEmptyInlines(copy);
    keepLineOpen(block, root);
    keepLineOpen(copy, root);
    return firstPositionIn(copy);
}

void sanitize(QList<Node *> &nodes)
{
    // Top-level elements with these tags are dropped from the list, and matching descendants of
    // kept elements are removed from the tree.
    static const char *const active[] = {"script", "iframe", "frame", "frameset", "object", "embed", "applet", "meta", "link", "base"};
    static const QRegularExpression scheme(QStringLiteral("^(javascript|vbscript|livescript):"), QRegularExpression::CaseInsensitiveOption);
    auto isActive = [](const Element *e) {
        for (const char *t : active)
            if (e->hasTagName(QLatin1StringView(t)))
                return true;
        return false;
    };
    auto cleanElement = [&](Element *e) {
        QStringList drop;
        for (const Attribute &a : e->attributes()) {
            QString v = a.value;
            // Whitespace and control characters are removed before matching, so a value like "java
            // script:x" still matches the scheme test.
            v.remove(QRegularExpression(QStringLiteral("[\\s\\x00-\\x1f]")));
            // Attributes whose names start with "on", values with a javascript, vbscript or
            // livescript scheme, and style values holding "javascript:" or "expression(" are
            // dropped. Names are collected first because attributes are removed after the loop.
            if (a.name.startsWith(u"on", Qt::CaseInsensitive) || scheme.match(v).hasMatch()
                || (a.name.compare(u"style", Qt::CaseInsensitive) == 0
                    && (v.contains(u"javascript:", Qt::CaseInsensitive) || v.contains(u"expression(", Qt::CaseInsensitive))))
                drop << a.name;
        }
        for (const QString &name : drop)
            e->removeAttribute(name);
    };
    QList<Node *> kept;
    for (Node *n : nodes) {
        if (Element *e = n->asElement()) {
            if (isActive(e))
                continue;
            // The list of descendants is taken before any removal.
            QList<Element *> inner = e->all();
            for (Element *d : inner)
                if (d->isConnected() || d->parentNode())
                    if (isActive(d))
                        d->removeNode(true);
            cleanElement(e);
            // all() is read again so elements removed above are not cleaned.
            for (Element *d : e->all())
                cleanElement(d);
        } else if (n->isComment()) {
            // Comments are dropped; text nodes and other nodes are kept as they are.
            continue;
        }
        kept.append(n);
    }
    nodes = kept;
}

namespace {

// Splits an inline element holding blocks: returns what replaces it.
QList<Node *> distributeOne(Element *inl)
{
    QList<Node *> out;
    // The children are detached first and then rebuilt in order: <b>x<p>y</p>z</b> gives <b>x</b>,
    // <p><b>y</b></p> and <b>z</b>.
    QList<Node *> kids = inl->childNodes();
    for (Node *k : kids)
        k->removeNode(true);
    Element *run = nullptr;
    for (Node *k : kids) {
        if (isBlock(k)) {
            run = nullptr;
            Element *blk = k->asElement();
            // the block's own content goes inside a copy of the wrapper
            if (!holdsBlocks(blk)) {
                Element *w = inl->cloneNode(false)->asElement();
                while (Node *c = blk->firstChild())
                    w->appendChild(c);
                blk->appendChild(w);
            } else {
                QList<Node *> inner = blk->childNodes();
                for (Node *c : inner)
                    c->removeNode(true);
                Element *w = inl->cloneNode(false)->asElement();
                for (Node *c : inner)
                    w->appendChild(c);
                // A block holding blocks has its content wrapped and split again, so the wrapper
                // reaches every level.
                QList<Node *> parts = distributeOne(w);
                for (Node *c : parts)
                    blk->appendChild(c);
            }
            out << blk;
        } else {
            // Adjacent inline children share one wrapper copy until a block ends the run.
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
    for (Node *c = e->firstChild(); c;) {
        Node *next = c->nextSibling();
        if (Element *ce = c->asElement()) {
            // Descendants are handled first, so inner wrappers are already split when this level
            // is tested.
            distributeIn(ce);
            if (!isBlock(ce) && holdsBlocks(ce)) {
                const QList<Node *> parts = distributeOne(ce);
                for (Node *p : parts)
                    e->insertBefore(p, ce);
                ce->removeNode(true);
            }
        }
        c = next;
    }
}

} // namespace

void distributeInlineWrappers(QList<Node *> &nodes)
{
    QList<Node *> out;
    for (Node *n : nodes) {
        Element *e = n->asElement();
        if (!e) {
            out << n;
            continue;
        }
        distributeIn(e);
        // Top-level elements are also split when inline and holding blocks; non-elements pass
        // through unchanged.
        if (!isBlock(e) && holdsBlocks(e))
            out << distributeOne(e);
        else
            out << e;
    }
    nodes = out;
}

DomPosition insertHtml(const DomPosition &p0, const QString &html, Element *root)
{
    DomPosition p = p0.clamped(root);
    Document *doc = root->ownerDocument();
    Element *context = p.container();
    // parse where it lands: inside a paragraph, blocks are still allowed
    QString contextTag = context->localName();
    // A paragraph, body, html or raw-text context is parsed as div, so pasted blocks are kept as
    // blocks and not reshaped by the context.
    if (contextTag == u"p" || contextTag == u"body" || contextTag == u"html" || HtmlSerializer::isRawTextTag(contextTag))
        contextTag = QStringLiteral("div");
    QList<Node *> nodes = doc->parseFragment(html, contextTag);
    sanitize(nodes);
    distributeInlineWrappers(nodes);
    bool anyBlock = false;
    for (Node *n : nodes)
        anyBlock = anyBlock || isBlock(n);
    // Nothing left after sanitizing means no change, and the caret stays at the clamped position.
    if (nodes.isEmpty())
        return p;

    Element *block = blockOf(p.node, root);
    // the BR that held an empty paragraph open goes once the paste fills it
    Node *filler = block != root && block->firstChild() && block->firstChild() == block->lastChild()
                           && block->firstChild()->isElement()
                           && block->firstChild()->asElement()->hasTagName(QLatin1StringView("br"))
                       ? block->firstChild()
                       : nullptr;
    auto dropFiller = [&] {
        Element *holder = filler ? filler->parentElement() : nullptr;
        // The filler stays unless its holder now has something shown besides it: non-blank text,
        // an atomic node, a block or an element with shown content.
        if (!holder || holder->firstChild() == holder->lastChild())
            return;
        for (Node *c = holder->firstChild(); c; c = c->nextSibling()) {
            if (c == filler)
                continue;
            const Text *t = c->asText();
            if ((t && !t->data().trimmed().isEmpty()) || isAtomic(c)
                || (c->isElement() && (isBlock(c) || hasShownContent(c->asElement())))) {
                filler->removeNode(true);
                return;
            }
        }
    };
    // Inline-only pastes, and blocks landing in root, a cell or a block holding blocks, go in at p
    // without splitting the block. Blocks are placed among the block's children after splitting
    // the inline elements around p.
    if (!anyBlock || block == root || isCell(block) || holdsBlocks(block)) {
        // straight in at p; blocks go in beside the inline elements around p
        Element *c = anyBlock ? block : p.container();
        int k = splitUpTo(p, c);
        Node *ref = childAt(c, k);
        for (Node *n : nodes)
            c->insertBefore(n, ref);
        dropFiller();
        // When the last pasted node holds no text or atomic content, the caret goes after it while
        // it is still attached; otherwise it goes to the end of its last text.
        return lastPositionIn(nodes.back()).node == nodes.back() && nodes.back()->parentNode()
                   ? DomPosition::after(nodes.back())
                   : lastPositionIn(nodes.back());
    }
    // blocks inside a paragraph: split it, put the blocks between the
    // halves, and join the first and last with the halves
    const int k = splitUpTo(p, block);
    Element *right = splitCopy(block);
    while (Node *moved = childAt(block, k))
        right->appendChild(moved);
    Element *parent = block->parentElement();
    parent->insertBefore(right, block->nextSibling());
    int i = 0;
    // leading inline nodes and the first block's content join the left half
    while (i < nodes.size() && !isBlock(nodes[i]))
        block->appendChild(nodes[i++]);
    Node *lastPlaced = nullptr;
    // The first block's content joins the left half only when it holds no blocks; otherwise it is
    // placed whole.
    if (i < nodes.size() && !holdsBlocks(nodes[i]->asElement())) {
        Element *first = nodes[i++]->asElement();
        while (Node *c = first->firstChild())
            block->appendChild(c);
        lastPlaced = block;
    }
    for (; i < nodes.size(); ++i) {
        if (isBlock(nodes[i])) {
            parent->insertBefore(nodes[i], right);
            lastPlaced = nodes[i];
        } else {
            // trailing inline nodes open the right half
            right->insertBefore(nodes[i], right->firstChild());
        }
    }
    // With nothing placed, the caret goes to the start of the right half.
    DomPosition end = lastPlaced ? lastPositionIn(lastPlaced) : firstPositionIn(right);
    // the last pasted block takes the right half's content
    if (lastPlaced && lastPlaced != block && !holdsBlocks(lastPlaced->asElement())) {
        end = lastPositionIn(lastPlaced);
        Node *keep = end.node;
        const int keepOffset = end.offset;
        while (Node *c = right->firstChild())
            lastPlaced->appendChild(c);
        right->removeNode(true);
        end = {keep, keepOffset};
    } else if (!right->hasChildNodes() && right->innerText().isEmpty()) {
        right->removeNode(true);
    }
    dropFiller();
    // A left half left empty, as when p was at the block's start with nothing joined to it, is
    // removed.
    if (!block->hasChildNodes())
        block->removeNode(true);
    return end.clamped(root);
}

QString rangeHtml(const DomPosition &a, const DomPosition &b)
{
    // Null ends, or a that is not strictly before b, give an empty string.
    if (a.isNull() || b.isNull() || comparePositions(a, b) >= 0)
        return {};
    // the deepest element holding both ends
    Node *common = a.node;
    // The climb from a's node stops at the first node that contains b's node, so both ends in one
    // text give that text itself.
    while (common && !common->contains(b.node))
        common = common->parentNode();
    if (!common)
        return {};
    QString out;
    const bool inOneText = common->isText();
    if (inOneText) {
        HtmlSerializer::appendEscapedText(common->asText()->data().mid(a.offset, b.offset - a.offset), out, false);
        // For a single text, the covered characters are written and the climb below starts from
        // the text's parent, so its inline ancestors wrap the result.
        common = common->parentNode();
    }
    // writes the part of n inside [a, b]
    std::function<void(Node *)> write = [&](Node *n) {
        const DomPosition s = DomPosition::before(n), e = DomPosition::after(n);
        // Nodes wholly before a or wholly after b write nothing.
        if (comparePositions(e, a) <= 0 || comparePositions(s, b) >= 0)
            return;
        if (Text *t = n->asText()) {
            int from = 0, to = t->length();
            // A text holding an end is cut at that end's offset.
            if (a.node == t)
                from = a.offset;
            if (b.node == t)
                to = b.offset;
            HtmlSerializer::appendEscapedText(t->data().mid(from, to - from), out, false);
            return;
        }
        const bool whole = comparePositions(s, a) >= 0 && comparePositions(e, b) <= 0;
        if (whole || !n->isElement()) {
            HtmlSerializer::appendNode(n, out);
            return;
        }
        // partly covered: the tag with the covered children
        QString tag;
        Element *el = n->asElement();
        Element *shallow = el->cloneNode(false)->asElement();
        tag = shallow->outerHTML();
        // A shallow clone's markup is split at its last "</" into open and close tags, so <b
        // class="x"></b> gives "<b class="x">" and "</b>". A tag with no "</", such as img, is
        // written once with nothing to close.
        const int close = tag.lastIndexOf(QLatin1String("</"));
        out += close > 0 ? tag.left(close) : tag;
        for (Node *c = n->firstChild(); c; c = c->nextSibling())
            write(c);
        if (close > 0)
            out += tag.mid(close);
    };
    if (!inOneText)
        for (Node *c = common->firstChild(); c; c = c->nextSibling())
            write(c);
    // inline ancestors of the covered part travel with it
    for (Node *anc = common; anc && anc->isElement() && !isBlock(anc); anc = anc->parentNode()) {
        QString tag = anc->cloneNode(false)->asElement()->outerHTML();
        const int close = tag.lastIndexOf(QLatin1String("</"));
        if (close > 0)
            out = tag.left(close) + out + tag.mid(close);
    }
    return out;
}

} // namespace mirevo::engine::edit

#include "engine/editing/WordsBefore.h"

#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"

#include <memory>

namespace mirevo::engine {

namespace {

QString fromWholeScope(const TextRange &range, int words)
{
    TextRange r = range.duplicate();
    r.moveStart(QStringLiteral("word"), -words);
    return r.text().trimmed();
}

// The node before n in document order that is not one of its ancestors
// (the last leaf of the nearest earlier sibling subtree); null at the
// start of scope.
Node *leafBefore(Node *n, const Element *scope)
{
    while (n && n != scope && !n->previousSibling())
        n = n->parentNode();
    if (!n || n == scope)
        return nullptr;
    Node *x = n->previousSibling();
    while (x->lastChild())
        x = x->lastChild();
    return x;
}

// A node that adds nothing to the text: a comment, collapsed white space,
// an empty inline element, anything not rendered.
bool showsNothing(Node *n)
{
    if (n->isComment())
        return true;
    if (Text *t = n->asText()) {
        Element *p = t->parentElement();
        const WhiteSpace ws = p ? p->computedStyle().whiteSpace : WhiteSpace::Normal;
        if (ws != WhiteSpace::Pre && ws != WhiteSpace::PreWrap) {
            bool blank = true;
            for (QChar c : t->data())
                if (!(c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f'))
                    blank = false;
            if (blank)
                return true;
        }
        return !edit::isRendered(n);
    }
    Element *e = n->asElement();
    if (!e)
        return true;
    if (!edit::isRendered(e))
        return true;
    return !e->hasChildNodes() && !edit::isAtomic(e) && !edit::isBlock(e)
        && !e->hasTagName(QLatin1StringView("br"));
}

} // namespace

QString WordsBefore(const TextRange &range, int words)
{
    if (range.isNull())
        return {};
    Element *scope = range.scope();
    const DomPosition caret = range.start();
    if (caret != range.end() || !caret.node || !scope->contains(caret.node))
        return fromWholeScope(range, words);
    Element *block = edit::blockOf(caret.node, scope);
    if (block == scope || !edit::isRendered(block))
        return fromWholeScope(range, words);

    // The scope's text is its blocks' texts, one break between two blocks
    // that follow each other; word stops fall at those breaks, so the words
    // can be counted back block by block.
    std::unique_ptr<TextFlow> flow;
    int at = 0;
    bool caretBlock = true;
    // What the count stood at when the current block was begun.
    int blockRemaining = words;
    QString blockText;
    int remaining = words;
    QString text;
    // Reads block b: from the caret when b holds it (the count starts over),
    // else from its end.
    auto read = [&](Element *b) {
        block = b;
        flow = std::make_unique<TextFlow>(block);
        caretBlock = block->contains(caret.node);
        if (caretBlock) {
            blockRemaining = words;
            blockText.clear();
        }
        remaining = blockRemaining;
        text = blockText;
        at = caretBlock ? flow->indexOf(caret) : flow->length();
        // A caret in something not shown (collapsed blanks, hidden content)
        // at either end of its block takes its place from what the whole
        // text shows next, which may lie beyond the block.
        return !caretBlock || !(at == 0 || at == flow->length()) || flow->placesDirectly(caret);
    };
    if (!read(block))
        return fromWholeScope(range, words);
    while (remaining > 0) {
        int moved = 0;
        const int to = flow->step(at, TextFlow::Word, -remaining, &moved);
        remaining += moved;
        text.prepend(flow->text().mid(to, at - to));
        if (remaining == 0)
            break;
        // What shows before this block?
        Element *before = nullptr;
        bool enclosing = false;
        for (Node *q = leafBefore(block, scope); q;) {
            Element *b = edit::blockOf(q, scope);
            if (!b->contains(block)) {
                if (edit::isRendered(b)) {
                    before = b;
                    break;
                }
                q = leafBefore(b, scope);
                continue;
            }
            if (!showsNothing(q)) {
                // Text of an enclosing block comes first: read that block
                // (from the caret if it holds it; else it ends where this
                // one does).
                before = b;
                enclosing = true;
                break;
            }
            q = leafBefore(q, scope);
        }
        if (!before)
            break;  // the scope's text starts here
        if (enclosing) {
            if (before == scope || !read(before))
                return fromWholeScope(range, words);
            continue;
        }
        text.prepend(u'\n');  // the break between the two blocks is a word
        if (--remaining == 0)
            break;
        blockRemaining = remaining;
        blockText = text;
        read(before);
    }
    text.replace(u'\n', QLatin1String("\r\n"));
    return text.trimmed();
}

} // namespace mirevo::engine

/*
 * Flattens the shown content under a root element into one string and maps between indices in that
 * string and DOM positions. The constructor walks the tree once. Each text node becomes a TextRun
 * segment with collapsed white space, each line break or boundary between blocks a Break ('\n'),
 * each atomic element an Object (kObject) and each empty block a zero-length Anchor; m_segmentOf
 * finds a node's segment. indexOf and position convert in both directions, and step moves over the
 * string by grapheme, word, sentence or whole. Static helpers judge whether a mutation may alter
 * the flow and build a smaller flow for a single block.
 */
#include "engine/editing/TextFlow.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CssParser.h"
#include "engine/css/StyleRule.h"
#include "engine/dom/Document.h"
#include "engine/dom/MutationObserver.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirevo::engine {

namespace {

// Blanks for word and sentence stops: space, tab, no-break space and carriage return. A newline is
// not blank, because the stop tests handle it before calling this.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == u'\r';
}

// Characters that can end a sentence; isSentenceStop looks back past blanks to find one.
bool isTerminator(QChar c)
{
    return c == u'.' || c == u'?' || c == u'!' || c == QChar(0x061F);
}

// Only pre and pre-wrap keep white space, so every other value, and a text node without a parent
// element, collapses.
bool collapsesSpace(const Node *text)
{
    Element *p = text->parentElement();
    if (!p)
        return true;
    const WhiteSpace ws = p->computedStyle().whiteSpace;
    return ws != WhiteSpace::Pre && ws != WhiteSpace::PreWrap;
}

// These tags are skipped by name whatever their style; any other element is hidden only when its
// computed display is none.
bool isHiddenElement(Element *e)
{
    if (e->hasTagName(QLatin1StringView("head")) || e->hasTagName(QLatin1StringView("script"))
        || e->hasTagName(QLatin1StringView("style")) || e->hasTagName(QLatin1StringView("title")))
        return true;
    return e->computedStyle().display == Display::None;
}

// The declarations of an inline style that decide the flow, normalised.
QStringList flowDeclarations(QStringView style)
{
    // Each kept declaration becomes "name:value", trimmed and lower-cased, with "!" added when
    // important, in the order written and with duplicates kept; "Display: Block; color: red" gives
    // ["display:block"]. Because the lists are compared in order, a mere reordering also counts as
    // a change.
    static const QLatin1StringView names[] = {QLatin1StringView("display"), QLatin1StringView("white-space"),
                                              QLatin1StringView("float"), QLatin1StringView("position")};
    QStringList out;
    for (const CssDeclaration &d : CssParser::parseDeclarations(style)) {
        const QString name = d.name.trimmed().toLower();
        for (QLatin1StringView n : names)
            if (name == n)
                out << name + u':' + d.value.trimmed().toLower() + (d.important() ? QStringLiteral("!") : QString());
    }
    return out;
}

// Position and float decide the flow only by making boxes blocks: hidden
// elements, and blocks, list items and tables in flow that were not made
// so, stay what they are wherever they are placed.
bool keepsDisplayWhereverPlaced(const QList<Element *> &elements)
{
    // True only when every element is hidden or is an in-flow, non-floating block, list item or
    // table; an empty list gives true.
    return std::all_of(elements.begin(), elements.end(), [](Element *e) {
        const ComputedStyle &s = e->computedStyle();
        if (s.display == Display::None)
            return true;
        return !s.isFloating() && !s.isOutOfFlow()
            && (s.display == Display::Block || s.display == Display::ListItem || s.display == Display::Table);
    });
}

// Whether declarations before and after, written for `elements`, may flow
// their text differently.
bool flowDiffers(const QString &before, const QString &after, const QList<Element *> &elements)
{
    // Position and float are dropped before comparing, and the change counts only if the rest
    // differs or some element is not a block-like box in flow. For example, adding "float:none" to
    // an in-flow paragraph differs at first, leaves two empty lists and gives false.
    QStringList a = flowDeclarations(before), b = flowDeclarations(after);
    if (a == b)
        return false;
    const auto placement = [](const QString &d) { return d.startsWith(u"position:") || d.startsWith(u"float:"); };
    a.removeIf(placement);
    b.removeIf(placement);
    return a != b || !keepsDisplayWhereverPlaced(elements);
}

} // namespace

// Answers conservatively: true unless the record is a narrow stylesheet change to known rules or a
// style attribute change, whose flow declarations can be compared.
bool TextFlow::mayChange(const MutationRecord &r)
{
    if (r.type == MutationRecord::StyleSheetChanged) {
        // Only a rule that restyled its own elements alone is looked at: a
        // changed selector or a rewritten sheet may change anything.
        if (!r.narrowRestyle)
            return true;
        // A rule edited in place compares its old text with its current text; an appended or
        // removed rule compares its text with nothing. A record that names no rule counts as a
        // change.
        if (r.rule)
            return flowDiffers(r.oldValue, r.rule->style()->cssText(), r.restyled);
        const StyleRule *one = r.appendedRule ? r.appendedRule : r.removedRule;
        return !one || flowDiffers(QString(), one->style()->cssText(), r.restyled);
    }
    // Any other record type, or an attribute other than style (matched without regard to case),
    // may change the flow.
    if (r.type != MutationRecord::AttributeChanged || !r.element
        || r.name.compare(u"style", Qt::CaseInsensitive) != 0)
        return true;
    // Here all four declarations are compared, position and float included, and a missing value
    // counts as empty; "color:red" becoming "color:blue" gives two empty lists and so false.
    const QString *now = r.element->attributeValue(u"style");
    return flowDeclarations(r.hadOldValue ? QStringView(r.oldValue) : QStringView())
        != flowDeclarations(now ? QStringView(*now) : QStringView());
}

// Walks up from the clamped position to root and returns the innermost block met on the way. It
// gives null when the walk runs out of parents before root, when the node or any ancestor below
// root is hidden, atomic or a br, or when no block lies below root.
Element *TextFlow::shownBlockOf(Element *root, const DomPosition &p0)
{
    if (!root || !p0.node)
        return nullptr;
    const DomPosition p = p0.clamped(root);
    // A shown block is walked the same way wherever its flow starts: a break
    // comes before and after it, and its line starts there. So its own flow
    // is a slice of root's, and maps the positions it places directly alike.
    Element *block = nullptr;
    for (Node *a = p.node; a != root; a = a->parentNode()) {
        if (!a)
            return nullptr;
        Element *e = a->asElement();
        if (!e)
            continue;
        if (isHiddenElement(e) || edit::isAtomic(e) || e->hasTagName(QLatin1StringView("br")))
            return nullptr;
        if (!block && edit::isBlock(e))
            block = e;
    }
    return block;
}

// Snaps p to the nearest position the block's own flow shows by going to an index and back. In a
// text node "a   b", DOM offset 2 inside the collapsed spaces comes back as offset 4, just before
// the b. It gives null when there is no shown block or the block's flow does not place p's node
// directly.
DomPosition TextFlow::nearestShownInBlock(Element *root, const DomPosition &p0)
{
    Element *block = shownBlockOf(root, p0);
    if (!block)
        return {};
    const DomPosition p = p0.clamped(root);
    const TextFlow local(block);
    if (!local.placesDirectly(p))
        return {};
    return local.position(local.indexOf(p));
}

// Builds the flow of the one shown block holding both ends, owned by the caller. It gives null
// when the ends lie in different blocks, outside any shown block, or where the block's flow could
// place them differently from root's.
std::unique_ptr<TextFlow> TextFlow::blockFlowOf(Element *root, const DomPosition &a0, const DomPosition &b0)
{
    if (!root || !a0.node || !b0.node)
        return nullptr;
    const DomPosition a = a0.clamped(root), b = b0.clamped(root);
    // the block's flow is a slice of root's (see nearestShownInBlock)
    Element *block = shownBlockOf(root, a);
    if (!block || shownBlockOf(root, b) != block)
        return nullptr;
    auto local = std::make_unique<TextFlow>(block);
    // placed by its own node, or (between nodes) by the shown text that
    // starts the node after it, as indexOf finds it
    const auto alike = [&local](DomPosition p) {
        // Descends through the child at p's offset until reaching a node the flow places directly.
        // It gives up on a text node without a run, on an offset past the last child, and on a
        // non-text child that has its own segment (an object, break or anchor) or no children.
        while (!local->placesDirectly(p)) {
            if (p.node->isText() || p.offset >= p.node->childNodeCount())
                return false;
            Node *child = p.node->firstChild();
            for (int i = 0; i < p.offset; ++i)
                child = child->nextSibling();
            if (!child->isText() && (local->m_segmentOf.contains(child) || !child->hasChildNodes()))
                return false;
            p = {child, 0};
        }
        return true;
    };
    if (!alike(a) || !alike(b))
        return nullptr;
    return local;
}

bool TextFlow::textInBlock(Element *root, const DomPosition &a, const DomPosition &b, QString &out)
{
    const std::unique_ptr<TextFlow> local = blockFlowOf(root, a, b);
    if (!local)
        return false;
    // Reversed or equal ends give an empty string instead of being swapped; on failure out is not
    // written at all.
    const int s = local->indexOf(a), e = local->indexOf(b);
    out = e > s ? local->text().mid(s, e - s) : QString();
    return true;
}

// Only root's children are walked, so root becomes an anchor only when nothing produced a segment.
// The final trim drops a collapsible space ending the last line, and a block break still pending
// after the last block is never emitted, so the flow does not end with '\n'.
TextFlow::TextFlow(Element *root)
    : m_root(root)
{
    if (!root)
        return;
    for (Node *c = root->firstChild(); c; c = c->nextSibling())
        walk(c);
    trimTrailingSpace();
    if (m_segments.empty())
        emitSegment(Anchor, root);
}

// Combining marks count as word characters so a letter written with combining characters stays
// inside one word.
bool TextFlow::isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

void TextFlow::walk(Node *n)
{
    if (Text *t = n->asText()) {
        const QString &d = t->data();
        const bool collapse = collapsesSpace(t);
        for (int i = 0; i < d.size(); ++i) {
            QChar c = d[i];
            // Collapsible white space becomes one space and is dropped at a line start, while a
            // block break is pending, or after a space already in the text, even one from an
            // earlier text node. Skipped characters still advance i, and emitChar notices the gap
            // from the DOM offset. In pre and pre-wrap text only carriage returns are dropped.
            if (collapse && (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f')) {
                if (m_pendingBreak || m_lineStart || (!m_text.isEmpty() && m_text.back() == u' '))
                    continue;
                c = u' ';
            } else if (!collapse && c == u'\r') {
                continue;
            }
            emitChar(c, t, i);
        }
        return;
    }
    Element *e = n->asElement();
    if (!e || isHiddenElement(e))
        return;
    // A br that edit::isTrailingBreak accepts adds nothing. Any other br first emits a pending
    // block break, then trims the space before it, adds a '\n' Break tied to the element and
    // starts a new line.
    if (e->hasTagName(QLatin1StringView("br"))) {
        if (edit::isTrailingBreak(e))
            return;  // no line of its own
        flushBreak();
        trimTrailingSpace();
        emitSegment(Break, e);
        m_lineStart = true;
        return;
    }
    // An atomic element is a single kObject character and its children are never walked.
    if (edit::isAtomic(e)) {
        flushBreak();
        emitSegment(Object, e);
        return;
    }
    // A block asks for a break before it only when something was already emitted, and always asks
    // for one after it. flushBreak emits the break lazily, so adjacent or nested blocks give a
    // single '\n' and no block break appears at either end of the flow.
    const bool block = edit::isBlock(e);
    if (block && !m_segments.empty())
        m_pendingBreak = true;
    const size_t before = m_segments.size();
    const int textBefore = length();
    for (Node *c = e->firstChild(); c; c = c->nextSibling())
        walk(c);
    if (block) {
        // A block that added neither text nor segments gets a zero-length Anchor so that positions
        // inside it still have an index. For <p>a</p><p></p><p>b</p> the text is "a\n\nb" and the
        // anchor starts at index 2, just after the first break.
        if (length() == textBefore && m_segments.size() == before) {
            flushBreak();
            emitSegment(Anchor, e);
        }
        m_pendingBreak = true;
    }
}

// A break asked for before anything was emitted is discarded, so the flow never starts with '\n'.
void TextFlow::flushBreak()
{
    if (!m_pendingBreak)
        return;
    m_pendingBreak = false;
    if (m_segments.empty())
        return;
    trimTrailingSpace();
    emitSegment(Break, nullptr);
    m_lineStart = true;
}

void TextFlow::trimTrailingSpace()
{
    // Runs only when the text ends in a space belonging to the last segment, a collapsing TextRun.
    // For a text node "ab " with implicit offsets from 0, spaceEnd is 3; the text becomes "ab" and
    // the boundaries become [0,1,3], so index 2 maps to DOM offset 3.
    if (m_segments.empty() || m_text.isEmpty() || m_text.back() != u' ')
        return;
    Segment &s = m_segments.back();
    if (s.kind != TextRun || s.length == 0 || !collapsesSpace(s.node))
        return;
    // The line's end stays after the hidden space: a caret put there by
    // End or select-all must not slip before a space the writer typed.
    const int spaceEnd = s.domOffset(s.length);
    m_text.chop(1);
    --s.length;
    // A run that held only the space is removed with its node's mapping, so that text node is no
    // longer placed directly.
    if (s.length == 0) {
        m_segmentOf.remove(s.node);
        m_segments.pop_back();
        return;
    }
    // The explicit map is built, or shortened, to length+1 boundaries before its last entry is
    // moved past the space.
    if (s.offsets.empty()) {
        for (int k = 0; k <= s.length; ++k)
            s.offsets.push_back(s.domStart + k);
    } else {
        s.offsets.pop_back();
    }
    s.offsets.back() = spaceEnd;
}

void TextFlow::emitChar(QChar c, Node *node, int domOffset)
{
    // Appends one shown character. A pending block break goes out first so that it precedes the
    // character, and a new TextRun starts whenever the last segment is not a run of this node;
    // m_segmentOf then points the node at that run.
    flushBreak();
    m_lineStart = false;
    if (m_segments.empty() || m_segments.back().node != node || m_segments.back().kind != TextRun) {
        Segment s;
        s.start = length();
        s.node = node;
        s.domStart = domOffset;
        m_segments.push_back(std::move(s));
        m_segmentOf.insert(node, int(m_segments.size()) - 1);
    }
    Segment &s = m_segments.back();
    // an offset that skipped collapsed characters switches to the explicit map
    if (s.offsets.empty() && domOffset != s.domStart + s.length) {
        for (int k = 0; k <= s.length; ++k)
            s.offsets.push_back(s.domStart + k);
    }
    // The explicit map always holds length+1 boundaries: the last is set to this character's DOM
    // offset and one after it is added. For "a   b", the b at DOM 4 turns [0,1,2] into [0,1,4,5],
    // so the text "a b" maps its index 2 to DOM 4.
    if (!s.offsets.empty()) {
        s.offsets.back() = domOffset;
        s.offsets.push_back(domOffset + 1);
    }
    ++s.length;
    m_text.append(c);
}

// Breaks add '\n' and objects add kObject, while an Anchor adds nothing and has length 0. Block
// breaks have no node and stay out of m_segmentOf. Every kind but Object starts a new line, so
// collapsible space right after it is dropped.
void TextFlow::emitSegment(Kind kind, Node *node)
{
    Segment s;
    s.start = length();
    s.kind = kind;
    s.node = node;
    s.length = kind == Anchor ? 0 : 1;
    m_segments.push_back(std::move(s));
    if (node)
        m_segmentOf.insert(node, int(m_segments.size()) - 1);
    if (kind == Break)
        m_text.append(u'\n');
    else if (kind == Object)
        m_text.append(kObject);
    m_lineStart = kind != Object;
}

// Binary search is valid because each segment is appended with start = length(), so starts never
// decrease. When an anchor and the segment after it share a start, upper_bound passes both and the
// later one is found; -1 comes only for an index before the first start.
int TextFlow::segmentAt(int index) const
{
    // last segment starting at or before index
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                                        [](int i, const auto &s) { return i < s.start; });
    int found = int(after - m_segments.begin()) - 1;
    // prefer the segment whose characters hold index over an empty anchor before it
    while (found > 0 && m_segments[size_t(found)].length == 0 && m_segments[size_t(found)].start > index)
        --found;
    return found;
}

// Null for an index before any segment, or for a block break, which has no node.
Node *TextFlow::nodeAt(int index) const
{
    const int s = segmentAt(index);
    return s < 0 ? nullptr : m_segments[size_t(s)].node;
}

// Gives the end of a run in its text node, the anchor's node at 0, the point after a br or object
// element, and root at 0 for a block break with no node.
DomPosition TextFlow::endOf(const Segment &s) const
{
    switch (s.kind) {
    case TextRun:
        return {s.node, s.domOffset(s.length)};
    case Anchor:
        return {s.node, 0};
    case Object:
    case Break:
        if (s.node)
            return DomPosition::after(s.node);
        break;
    }
    return {m_root, 0};
}

DomPosition TextFlow::position(int index) const
{
    index = qBound(0, index, length());
    if (m_segments.empty())
        return {m_root, 0};
    // the character before: text of this line keeps the position in its node
    if (index > 0) {
        // A text character before index wins, so the end of a line stays in its text node instead
        // of moving to the next line. For <p>ab</p><p>cd</p>, giving "ab\ncd", index 2 maps to
        // (ab, 2) and index 3 to (cd, 0).
        const int si = segmentAt(index - 1);
        if (si >= 0) {
            const Segment &s = m_segments[size_t(si)];
            if (s.kind == TextRun && index - s.start <= s.length && index > s.start)
                return {s.node, s.domOffset(index - s.start)};
        }
    }
    // else the thing at index
    for (size_t i = 0; i < m_segments.size(); ++i) {
        // Otherwise the segment starting exactly at index decides, and a block break there maps to
        // the end of the segment before it. An index with no segment at it, such as the end of the
        // flow, falls through to the end of the last segment.
        const Segment &s = m_segments[i];
        if (s.start < index || (s.start == index && s.length == 0 && s.kind != Anchor))
            continue;
        if (s.start > index)
            break;
        switch (s.kind) {
        case TextRun:
            return {s.node, s.domOffset(0)};
        case Anchor:
            return {s.node, 0};
        case Object:
            return DomPosition::before(s.node);
        case Break:
            if (s.node)
                return DomPosition::before(s.node);
            // a break between blocks: the end of what came before
            if (i > 0)
                return endOf(m_segments[i - 1]);
            return {m_root, 0};
        }
    }
    return endOf(m_segments.back());
}

// True when p's node, clamped to root, has a segment and is a text node or an anchored empty
// block; indexOf and position then keep p in that node. Elements positioned between their
// children, br elements and objects are not placed directly.
bool TextFlow::placesDirectly(const DomPosition &p0) const
{
    if (!p0.node || !m_root)
        return false;
    const DomPosition p = p0.clamped(m_root);
    const auto it = m_segmentOf.find(p.node);
    if (it == m_segmentOf.end())
        return false;
    return p.node->isText() || m_segments[size_t(*it)].kind == Anchor;
}

// Gives -1 for a node without a run. An implicit run clamps the offset into the run; an explicit
// one takes the first boundary at or past the offset, so offsets inside collapsed spaces move
// forward, and with [0,1,4,5] both 2 and 3 give run index 2.
int TextFlow::indexOfText(Node *text, int offset) const
{
    const auto it = m_segmentOf.find(text);
    if (it == m_segmentOf.end())
        return -1;
    const Segment &s = m_segments[size_t(*it)];
    if (s.offsets.empty())
        return s.start + qBound(0, offset - s.domStart, s.length);
    int k = 0;
    while (k < s.length && s.offsets[size_t(k)] < offset)
        ++k;
    return s.start + k;
}

// Scans in pre-order, bounded by root, for the first node with a segment and returns its start, or
// length() when nothing shown follows.
int TextFlow::indexAfterNode(Node *n, bool atEnd) const
{
    // the first shown thing at or after the node (or after its end)
    Node *walk = atEnd ? n->nextSkippingChildren(m_root) : n;
    for (Node *x = walk; x; x = x->nextInPreOrder(m_root)) {
        const auto it = m_segmentOf.find(x);
        if (it == m_segmentOf.end())
            continue;
        const Segment &s = m_segments[size_t(*it)];
        // a block break right before: the position is the end of the previous line
        if (s.start > 0 && *it > 0 && m_segments[size_t(*it - 1)].kind == Break && !m_segments[size_t(*it - 1)].node) {
            const Segment &prev = m_segments[size_t(*it - 1)];
            // only when the node lies outside the block that begins there
            Element *blockHere = edit::blockOf(x, m_root);
            if (!blockHere->contains(n) || (atEnd && blockHere != n && !n->contains(blockHere)))
                return prev.start;
        }
        return s.start;
    }
    return length();
}

// Text positions use the run's map and fall back to the next shown thing when the node shows
// nothing. Element positions take the child at the offset from its start, recursing into elements,
// and an offset past the last child takes the end of that child. An anchored empty block maps to
// its anchor's start.
int TextFlow::indexOf(const DomPosition &p0) const
{
    if (!p0.node || !m_root)
        return 0;
    DomPosition p = p0.clamped(m_root);
    if (p.node->isText()) {
        const int i = indexOfText(p.node, p.offset);
        if (i >= 0)
            return i;
        return indexAfterNode(p.node, p.offset > 0);
    }
    if (auto it = m_segmentOf.find(p.node); it != m_segmentOf.end() && m_segments[size_t(*it)].kind == Anchor)
        return m_segments[size_t(*it)].start;
    // descend to the nearest leaf
    Node *container = p.node;
    const int count = container->childNodeCount();
    if (p.offset < count) {
        Node *child = container->firstChild();
        for (int i = 0; i < p.offset; ++i)
            child = child->nextSibling();
        if (child->isText()) {
            const int i = indexOfText(child, 0);
            if (i >= 0)
                return i;
        }
        if (auto it = m_segmentOf.find(child); it != m_segmentOf.end())
            return m_segments[size_t(*it)].start;
        if (child->hasChildNodes())
            return indexOf({child, 0});
        return indexAfterNode(child, false);
    }
    // A container without children, such as an empty inline element, maps to whatever is shown
    // after it.
    if (count == 0)
        return indexAfterNode(container, true);
    Node *last = container->lastChild();
    if (last->isText()) {
        const int i = indexOfText(last, last->asText()->length());
        if (i >= 0)
            return i;
    }
    if (auto it = m_segmentOf.find(last); it != m_segmentOf.end()) {
        const Segment &s = m_segments[size_t(*it)];
        // An anchor's end is its start; a br or object ends one character later.
        return s.kind == Anchor ? s.start : s.start + s.length;
    }
    if (last->hasChildNodes() && last->isElement())
        return indexOf({last, last->childNodeCount()});
    return indexAfterNode(last, true);
}

namespace {

// Grapheme boundaries looked for in a window around the index.
int graphemeStep(const QString &text, int index, bool forward)
{
    // Searching at most 32 characters on each side keeps each step local. Index 100 in a
    // 500-character text searches [68, 132) starting from window position 32. When the finder
    // reports no boundary, the step falls back to one code unit.
    const int from = qMax(0, index - 32);
    const int to = qMin(int(text.size()), index + 32);
    const QString window = text.mid(from, to - from);
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, window);
    f.setPosition(index - from);
    const qsizetype r = forward ? f.toNextBoundary() : f.toPreviousBoundary();
    if (r < 0)
        return forward ? qMin(int(text.size()), index + 1) : qMax(0, index - 1);
    return from + int(r);
}

} // namespace

// Both directions return the end itself when already at or past it, so repeated steps stop there.
int TextFlow::nextGrapheme(int index) const
{
    if (index >= length())
        return length();
    return graphemeStep(m_text, index, true);
}

int TextFlow::previousGrapheme(int index) const
{
    if (index <= 0)
        return 0;
    return graphemeStep(m_text, index, false);
}

// Word stops are both ends, either side of a line break or object, and before any punctuation.
// Before a blank is never a stop, and before a word character only when a non-word character
// precedes it. In "foo, bar" the inner stops are 3 (the comma) and 5 (the b).
bool TextFlow::isWordStop(int i) const
{
    if (i <= 0 || i >= length())
        return true;
    const QChar c = m_text[i], prev = m_text[i - 1];
    if (c == u'\n' || prev == u'\n' || c == kObject || prev == kObject)
        return true;
    if (isBlank(c))
        return false;
    if (isWordChar(c))
        return !isWordChar(prev);
    // punctuation: each mark its own word
    return true;
}

// A sentence stop is either side of a line break, or the first non-blank after blanks whose last
// non-blank is a terminator. In "Hi. Yo" index 4 is the only inner stop; "e.g.x" has none, since
// no blank follows its dots.
bool TextFlow::isSentenceStop(int i) const
{
    if (i <= 0 || i >= length())
        return true;
    const QChar c = m_text[i], prev = m_text[i - 1];
    if (prev == u'\n')
        return true;
    if (c == u'\n')
        return true;
    if (isBlank(c) || !isBlank(prev))
        return false;
    int j = i - 1;
    while (j >= 0 && isBlank(m_text[j]))
        --j;
    return j >= 0 && isTerminator(m_text[j]);
}

// Moves by count units, whose sign gives the direction, and reports through moved how many were
// taken, fewer when an end is reached first; moved must not be null. Whole jumps straight to an
// end and counts one move only if the index changed. Word and Sentence scan one index at a time to
// the next stop, with the ends acting as stops, and a count of 0 moves nothing.
int TextFlow::step(int index, Unit unit, int count, int *moved) const
{
    *moved = 0;
    const int len = length();
    index = qBound(0, index, len);
    if (unit == Whole) {
        if (count > 0 && index < len) {
            *moved = 1;
            return len;
        }
        if (count < 0 && index > 0) {
            *moved = -1;
            return 0;
        }
        return index;
    }
    auto isStop = [&](int i) { return unit == Word ? isWordStop(i) : isSentenceStop(i); };
    const int dir = count > 0 ? 1 : -1;
    for (int n = 0; n != count; n += dir) {
        int next = index;
        if (dir > 0) {
            if (index >= len)
                break;
            if (unit == Character)
                next = nextGrapheme(index);
            else
                for (next = index + 1; next < len && !isStop(next);)
                    ++next;
        } else {
            if (index <= 0)
                break;
            if (unit == Character)
                next = previousGrapheme(index);
            else
                for (next = index - 1; next > 0 && !isStop(next);)
                    --next;
        }
        index = next;
        *moved += dir;
    }
    return index;
}

} // namespace mirevo::engine

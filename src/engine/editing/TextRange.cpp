/*
 * Implements TextRange by keeping two tree positions, clamped to the scope whenever they are read
 * or set, and doing every unit move, expansion, comparison, search and bookmark over a TextFlow's
 * flat indices. textFlow() takes the view editor's flow when the scope is the body of the view's
 * document, else builds a flow over the scope for the one call. When that editor flow is not
 * current, the block-local shortcuts (blockFlowOf, textInBlock) are tried first so the whole flow
 * is not rebuilt. Edits go through the document's MarkupServices inside a CompoundChange, and
 * geometry and selection go through the view.
 */
#include "engine/editing/TextRange.h"

#include "engine/dom/Document.h"
#include "engine/dom/HtmlSerializer.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <functional>

namespace mirevo::engine {

namespace {

// Returned by unitOf for an unknown name; it differs from every TextFlow::Unit value, and callers
// then return 0 or false without moving.
constexpr int BadUnit = -1;

// Indices outside the text count as non-word, so a match at the very start or end of the flow can
// pass the whole-word test.
bool wordCharAt(const QString &text, int i)
{
    return i >= 0 && i < text.size() && TextFlow::isWordChar(text[i]);
}

// The HTML of what lies between a and b, partly covered elements written
// with just the covered part, and the inline elements around it too.
QString rangeHtml(const DomPosition &a, const DomPosition &b)
{
    // Empty for a null end or when a is not strictly before b.
    if (a.isNull() || b.isNull() || comparePositions(a, b) >= 0)
        return {};
    // the deepest element holding both ends
    Node *common = a.node;
    // Climbs from a's node until it holds b's node; null means the ends share no ancestor.
    while (common && !common->contains(b.node))
        common = common->parentNode();
    if (!common)
        return {};
    QString out;
    // Both ends in one text node: the escaped substring is all the content, and common moves up to
    // the parent so only the inline-ancestor wrapping below runs.
    const bool inOneText = common->isText();
    if (inOneText) {
        HtmlSerializer::appendEscapedText(common->asText()->data().mid(a.offset, b.offset - a.offset), out, false);
        common = common->parentNode();
    }
    // writes the part of n inside [a, b]
    std::function<void(Node *)> write = [&](Node *n) {
        const DomPosition s = DomPosition::before(n), e = DomPosition::after(n);
        // Nodes that only touch the range at a boundary are left out.
        if (comparePositions(e, a) <= 0 || comparePositions(s, b) >= 0)
            return;
        if (Text *t = n->asText()) {
            int from = 0, to = t->length();
            if (a.node == t)
                from = a.offset;
            if (b.node == t)
                to = b.offset;
            HtmlSerializer::appendEscapedText(t->data().mid(from, to - from), out, false);
            return;
        }
        // Comments and other non-element nodes are written whole even when only partly covered.
        const bool whole = comparePositions(s, a) >= 0 && comparePositions(e, b) <= 0;
        if (whole || !n->isElement()) {
            HtmlSerializer::appendNode(n, out);
            return;
        }
        // partly covered: the tag with the covered children
        QString tag;
        Element *el = n->asElement();
        // A shallow clone's outerHTML is the bare tag pair, split at the last "</": for "<b
        // class=x></b>" close is 11, giving "<b class=x>" before the children and "</b>" after.
        // With no end tag, lastIndexOf gives -1 and the whole tag goes first.
        Element *shallow = el->cloneNode(false)->asElement();
        tag = shallow->outerHTML();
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
    for (Node *anc = common; anc && anc->isElement() && !edit::isBlock(anc); anc = anc->parentNode()) {
        QString tag = anc->cloneNode(false)->asElement()->outerHTML();
        const int close = tag.lastIndexOf(QLatin1String("</"));
        if (close > 0)
            out = tag.left(close) + out + tag.mid(close);
    }
    return out;
}


} // namespace

// With a scope the range starts collapsed at the scope's first child position; without one it
// stays null.
TextRange::TextRange(Document *document, Element *scope, HtmlView *view)
    : m_document(document), m_scope(scope), m_view(view)
{
    if (m_scope) {
        m_start = {m_scope, 0};
        m_end = m_start;
    }
}

// Case-insensitive; maps a name to the TextFlow::Unit value or BadUnit.
int TextRange::unitOf(const QString &unit)
{
    const QString u = unit.toLower();
    if (u == u"character")
        return TextFlow::Character;
    if (u == u"word")
        return TextFlow::Word;
    if (u == u"sentence")
        return TextFlow::Sentence;
    if (u == u"textedit")
        return TextFlow::Whole;
    return BadUnit;
}

// The same test textFlow uses to take the editor's flow, plus flowIsCurrent: when this is false, a
// block flow is cheaper to try first.
bool TextRange::flowAtHand() const
{
    return m_view && m_view->document() == m_document && m_document && m_scope == m_document->body()
        && m_view->editor()->flowIsCurrent();
}

// The returned Flow owns any flow it built, so callers keep it in a local for as long as they use
// the reference taken from it.
TextRange::Flow TextRange::textFlow() const
{
    Flow f;
    if (m_view && m_view->document() == m_document && m_document && m_scope == m_document->body()) {
        f.flow = &m_view->editor()->flow();
    } else {
        f.own = std::make_unique<TextFlow>(m_scope);
        f.flow = f.own.get();
    }
    return f;
}

DomPosition TextRange::start() const
{
    // Reads clamp, so a stored position outside m_scope is never handed out.
    return m_start.clamped(m_scope);
}

DomPosition TextRange::end() const
{
    return m_end.clamped(m_scope);
}

void TextRange::normalize()
{
    m_start = m_start.clamped(m_scope);
    m_end = m_end.clamped(m_scope);
    if (comparePositions(m_start, m_end) > 0)
        m_end = m_start;
}

// A start placed after the end pushes the end along with it.
void TextRange::setStart(const DomPosition &p)
{
    m_start = p.clamped(m_scope);
    if (comparePositions(m_start, end()) > 0)
        m_end = m_start;
}

void TextRange::setEnd(const DomPosition &p)
{
    m_end = p.clamped(m_scope);
    if (comparePositions(start(), m_end) > 0)
        m_start = m_end;
}

// Reversed ends are swapped here, not collapsed as setStart and setEnd do.
void TextRange::setRange(const DomPosition &s, const DomPosition &e)
{
    m_start = s.clamped(m_scope);
    m_end = e.clamped(m_scope);
    if (comparePositions(m_start, m_end) > 0)
        std::swap(m_start, m_end);
}

bool TextRange::isCollapsed() const
{
    if (!m_scope)
        return true;
    const DomPosition s = start(), e = end();
    if (s == e)
        return true;
    // Different tree positions can show at the same flat index, so the indices are compared; a
    // null block flow falls through to the whole flow.
    if (!flowAtHand())
        if (const std::unique_ptr<TextFlow> local = TextFlow::blockFlowOf(m_scope, s, e))
            return local->indexOf(s) == local->indexOf(e);
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    return flow.indexOf(s) == flow.indexOf(e);
}

int TextRange::moveEnds(const QString &unitName, int count, bool moveStart, bool moveEnd)
{
    const int unit = unitOf(unitName);
    if (!m_scope || unit == BadUnit)
        return 0;
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    // Both ends become flat indices of the same flow before stepping.
    const int s = flow.indexOf(start()), e = flow.indexOf(end());
    int moved = 0;
    // a collapsing move starts from the start; one end pushes the other along
    const int to = flow.step(moveEnd && !moveStart ? e : s, TextFlow::Unit(unit), count, &moved);
    const DomPosition p = flow.position(to);
    if (moveStart)
        m_start = p;
    if (moveEnd)
        m_end = p;
    if (moveStart && !moveEnd && to > e)
        m_end = p;
    // A lone end move back past the start pulls the start with it.
    if (moveEnd && !moveStart && to < s)
        m_start = p;
    return moved;
}

int TextRange::move(const QString &unitName, int count)
{
    return moveEnds(unitName, count, true, true);
}

int TextRange::moveStart(const QString &unitName, int count)
{
    return moveEnds(unitName, count, true, false);
}

int TextRange::moveEnd(const QString &unitName, int count)
{
    return moveEnds(unitName, count, false, true);
}

namespace {

// The range s..e of flow widened to whole units.
void expandIndices(const TextFlow &flow, int unit, int s, int e, int &ns, int &ne)
{
    // Characters: only a collapsed range grows, by one grapheme. Words and sentences: the start
    // walks back to a stop. Whole: 0..length.
    ns = s;
    ne = e;
    switch (unit) {
    case TextFlow::Character:
        if (s == e)
            ne = flow.nextGrapheme(s);
        break;
    case TextFlow::Word:
    case TextFlow::Sentence: {
        auto stop = [&](int i) { return unit == TextFlow::Word ? flow.isWordStop(i) : flow.isSentenceStop(i); };
        // A caret at a block's end (or before a line break) stays where it
        // is: the break after it belongs to no unit of its line.
        if (s == e && (s >= flow.length() || flow.text()[s] == u'\n'))
            break;
        while (ns > 0 && !stop(ns))
            --ns;
        // a collapsed range at a stop takes the unit after it
        if (ne == ns || !stop(ne) || ne == s) {
            ne = qMax(ne, ns + 1);
            while (ne < flow.length() && !stop(ne))
                ++ne;
        }
        // Keeps ne within the flow when ns + 1 passes its length.
        ne = qMin(ne, flow.length());
        break;
    }
    case TextFlow::Whole:
        ns = 0;
        ne = flow.length();
        break;
    }
}

} // namespace

bool TextRange::expand(const QString &unitName)
{
    const int unit = unitOf(unitName);
    if (!m_scope || unit == BadUnit)
        return false;
    const DomPosition from = start(), to = end();
    int s = 0, e = 0, ns = 0, ne = 0;
    // Within one block that block's flow tells, unless the whole flow is at
    // hand or the unit could reach past the block's end.
    const bool cached = flowAtHand();
    // Whole always needs the full flow, since it spans the scope, not one block.
    if (!cached && unit != TextFlow::Whole) {
        if (const std::unique_ptr<TextFlow> local = TextFlow::blockFlowOf(m_scope, from, to)) {
            s = local->indexOf(from);
            e = local->indexOf(to);
            expandIndices(*local, unit, s, e, ns, ne);
            // A start or expanded start at or past the block's end might take a unit beyond the
            // block, so that case falls through to the whole flow.
            if (s < local->length() && ns < local->length()) {
                if (ns == s && ne == e)
                    return false;
                m_start = local->position(ns);
                m_end = local->position(ne);
                return true;
            }
        }
    }
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    s = flow.indexOf(from);
    e = flow.indexOf(to);
    expandIndices(flow, unit, s, e, ns, ne);
    if (ns == s && ne == e)
        return false;
    m_start = flow.position(ns);
    m_end = flow.position(ne);
    return true;
}

void TextRange::collapse(bool toStart)
{
    // Assigns the raw members; the kept end was clamped when it was set.
    if (toStart)
        m_end = m_start;
    else
        m_start = m_end;
}

int TextRange::compareEndPoints(const QString &how, const TextRange &other) const
{
    const QString h = how.toLower();
    // "Start…" picks this range's start, else its end; "…ToStart" picks the other's start, else
    // its end.
    const DomPosition a = h.startsWith(u"start") ? start() : end();
    const DomPosition b = h.endsWith(u"tostart") ? other.start() : other.end();
    if (a == b)
        return 0;
    // positions that show as the same place compare equal
    if (m_scope && m_scope == other.m_scope) {
        const Flow flowRef = textFlow();
        const TextFlow &flow = *flowRef;
        const int ia = flow.indexOf(a), ib = flow.indexOf(b);
        if (ia != ib)
            return ia < ib ? -1 : 1;
        return 0;
    }
    return comparePositions(a, b);
}

void TextRange::setEndPoint(const QString &how, const TextRange &other)
{
    const QString h = how.toLower();
    const DomPosition p = h.endsWith(u"tostart") ? other.start() : other.end();
    // Goes through setStart/setEnd, so the other end is pushed along if crossed.
    if (h.startsWith(u"start"))
        setStart(p);
    else
        setEnd(p);
}

void TextRange::moveToElementText(Element *element)
{
    if (!element)
        return;
    // An element outside the scope moves the scope to its document's body (the element itself
    // without a document), and to the element when the body does not hold it either.
    if (!m_scope || !m_scope->contains(element))
        m_scope = element->ownerDocument() ? element->ownerDocument()->body() : element;
    if (m_scope && !m_scope->contains(element))
        m_scope = element;
    m_start = {element, 0};
    m_end = {element, element->childNodeCount()};
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    // A round trip through the flow snaps each end to the nearest shown position.
    m_start = flow.position(flow.indexOf(m_start));
    m_end = flow.position(flow.indexOf(m_end));
    // the flow may put the ends just outside the element: keep them in
    if (!element->contains(m_start.node))
        m_start = edit::firstPositionIn(element);
    if (!element->contains(m_end.node))
        m_end = edit::lastPositionIn(element);
}

bool TextRange::moveToPoint(const QPoint &viewportPoint)
{
    if (!m_view)
        return false;
    Node *node = nullptr;
    int offset = 0;
    if (!m_view->rendered()->textPositionFromPoint(QPointF(viewportPoint), node, offset))
        return false;
    // Hit-tests through the rendered document; false with no view or no hit, leaving the range
    // unchanged.
    m_start = m_end = DomPosition{node, offset}.clamped(m_scope);
    return true;
}

Element *TextRange::parentElement() const
{
    if (!m_scope)
        return nullptr;
    DomPosition s = start(), e = end();
    Node *common = s.node;
    while (common && !common->contains(e.node))
        common = common->parentNode();
    // Ends with no common ancestor give the scope.
    if (!common)
        return m_scope;
    // a range covering exactly one element's content names that element
    if (!isCollapsed() && common->isElement() && s.node == common && e.node == common && e.offset == s.offset + 1) {
        Node *only = common->firstChild();
        for (int i = 0; i < s.offset; ++i)
            only = only->nextSibling();
        if (only && only->isElement())
            return only->asElement();
    }
    return common->isElement() ? common->asElement() : common->parentElement();
}

bool TextRange::inRange(const TextRange &other) const
{
    // True when other lies within this range: this start at or before other's start, this end at
    // or after other's end.
    return compareEndPoints(QStringLiteral("StartToStart"), other) <= 0
        && compareEndPoints(QStringLiteral("EndToEnd"), other) >= 0;
}

bool TextRange::isEqual(const TextRange &other) const
{
    return compareEndPoints(QStringLiteral("StartToStart"), other) == 0
        && compareEndPoints(QStringLiteral("EndToEnd"), other) == 0;
}

QString TextRange::text() const
{
    if (!m_scope)
        return {};
    const DomPosition from = start(), to = end();
    if (from == to)
        return {}; // a caret holds no text
    // A range inside one block reads that block alone unless the whole
    // flow is at hand: reading the selection after each edit of a long
    // document does not walk all of it.
    const bool cached = flowAtHand();
    QString t;
    if (cached || !TextFlow::textInBlock(m_scope, from, to, t)) {
        const Flow flowRef = textFlow();
        const TextFlow &flow = *flowRef;
        const int s = flow.indexOf(from), e = flow.indexOf(to);
        if (e <= s)
            return {};
        // e <= s means both ends show at one place, which holds no text.
        t = flow.text().mid(s, e - s);
    }
    // Line breaks of the flow become "\r\n" only in the returned copy.
    t.replace(u'\n', QLatin1String("\r\n"));
    return t;
}

void TextRange::setText(const QString &text)
{
    if (!m_scope)
        return;
    MarkupServices &ms = m_document->markupServices();
    // Groups the removal and the insertion into one document change for the life of compound.
    Document::CompoundChange compound(m_document);
    const DomPosition p = ms.removeBetween(start(), end(), m_scope);
    m_start = p;
    m_end = ms.insertTextAt(p, text, m_scope);
    // When both ends lie in one text node, the start is kept no later than the end.
    if (m_start.node == m_end.node && m_start.isInText())
        m_start.offset = qMin(m_start.offset, m_end.offset);
}

QString TextRange::htmlText() const
{
    return rangeHtml(start(), end());
}

void TextRange::pasteHTML(const QString &html)
{
    if (!m_scope)
        return;
    MarkupServices &ms = m_document->markupServices();
    Document::CompoundChange compound(m_document);
    const DomPosition p = ms.removeBetween(start(), end(), m_scope);
    // The range ends collapsed at the position pasteHtmlAt returns.
    m_start = m_end = ms.pasteHtmlAt(p, html, m_scope);
}

bool TextRange::findText(const QString &needle, int count, int flags)
{
    if (!m_scope || needle.isEmpty())
        return false;
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    const QString &hay = flow.text();
    const Qt::CaseSensitivity cs = (flags & MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString n = needle;
    // The flow holds "\n" for breaks, so a needle in "\r\n" form is turned into it before
    // searching.
    n.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const bool forward = count >= 0;
    // Only the sign of count matters. A backward search starts at end minus the needle length, so
    // a match ends no later than the range's end.
    int from = forward ? flow.indexOf(start()) : flow.indexOf(end()) - int(n.size());
    // a forward search from a non-empty range looks inside it first, as
    // the old engine did; callers collapse to go on past a match
    while (forward ? from <= hay.size() - n.size() : from >= 0) {
        const qsizetype at = forward ? hay.indexOf(n, from, cs) : hay.lastIndexOf(n, from, cs);
        if (at < 0)
            return false;
        const int a = int(at), z = int(at + n.size());
        // Each edge needs a non-word character on one side and no combining mark right at it: in
        // "cat catalog", "cat" at 4..7 has 't' and 'a' on both sides of 7, so it is rejected and
        // the search goes on from 5.
        const bool whole = !(flags & WholeWord)
            || ((!wordCharAt(hay, a - 1) || !wordCharAt(hay, a)) && (!wordCharAt(hay, z) || !wordCharAt(hay, z - 1))
                && !(a < hay.size() && hay[a].isMark()) && !(z < hay.size() && hay[z].isMark()));
        if (whole) {
            m_start = flow.position(a);
            // the start goes before the first character, not after the one before it
            const DomPosition after = flow.position(a + 1);
            // position(a) can land after the preceding character; position(a + 1) minus one puts
            // the start right before the match's first character in its text node.
            if (after.isInText() && after.offset > 0)
                m_start = {after.node, after.offset - 1};
            m_end = flow.position(z);
            return true;
        }
        from = forward ? a + 1 : a - 1;
    }
    return false;
}

QString TextRange::getBookmark() const
{
    if (!m_scope)
        return {};
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    // The bookmark holds the scope's unique number and both flat indices, so it is valid only
    // while the flow up to the end index is unchanged.
    return QStringLiteral("MRB1:%1:%2:%3")
        .arg(m_scope->uniqueNumber())
        .arg(flow.indexOf(start()))
        .arg(flow.indexOf(end()));
}

bool TextRange::moveToBookmark(const QString &bookmark)
{
    const QStringList parts = bookmark.split(u':');
    // Rejects a wrong part count, a wrong tag, or a document-less range before parsing.
    if (parts.size() != 4 || parts[0] != u"MRB1" || !m_document)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int scopeNo = parts[1].toInt(&ok1), s = parts[2].toInt(&ok2), e = parts[3].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    Element *scope = m_document->elementByUniqueNumber(scopeNo);
    if (!scope || !scope->isConnected())
        return false;
    // The scope is set before the flow is built, so the indices are checked against the new
    // scope's length.
    m_scope = scope;
    const Flow flowRef = textFlow();
    const TextFlow &flow = *flowRef;
    if (s < 0 || e < s || e > flow.length())
        return false;
    m_start = flow.position(s);
    m_end = flow.position(e);
    return true;
}

QList<QRectF> TextRange::getClientRects() const
{
    if (!m_view || !m_view->rendered())
        return {};
    const DomPosition s = start(), e = end();
    if (isCollapsed()) {
        const QRectF r = m_view->caretRectAt(s);
        // A caret gives its caret rectangle, or nothing when that rectangle is null with zero
        // height.
        return r.isNull() && r.height() == 0 ? QList<QRectF>{} : QList<QRectF>{r};
    }
    return m_view->rendered()->getClientRects(s.node, s.offset, e.node, e.offset);
}

QRectF TextRange::getBoundingClientRect() const
{
    QRectF u;
    bool first = true;
    for (const QRectF &r : getClientRects()) {
        // The union of all line rectangles; with none it stays a default QRectF.
        u = first ? r : u.united(r);
        first = false;
    }
    return u;
}

void TextRange::select() const
{
    if (m_view)
        m_view->selection()->setRange(start(), end());
}

void TextRange::scrollIntoView(bool alignToTop) const
{
    if (!m_view)
        return;
    const QList<QRectF> rects = getClientRects();
    if (rects.isEmpty())
        return;
    // Aligning to the top scrolls to the first line's rectangle, else to the last.
    m_view->scrollRectIntoView(alignToTop ? rects.front() : rects.back(), alignToTop);
}

} // namespace mirevo::engine

/*
 * Connects an HtmlView to editing of its document. It keeps a Selection, turns keys, mouse, input
 * method, clipboard and named commands into edits made through the document's MarkupServices, and
 * paints the caret, the selection highlight and object handles over the view. Every edit runs
 * inside an EditScope, so its changes form one undo unit. The change log hands recorded batches to
 * changesRecorded, which fills the undo and redo stacks that replay walks back through. Caret
 * geometry comes from the rendered layout where it places a position, and otherwise from a
 * TextFlow text model of the body, rebuilt only when m_textVersion has moved past m_flowVersion.
 * Hooks see each event before (fire) and after (notify) the built-in handling, and a false from
 * fire stops that handling.
 */
#include "engine/editing/Editor.h"

#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/TextFlow.h"
#include "engine/layout/PixelRounding.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <optional>

namespace mirevo::engine {

using layout::InlineContent;

// One user action: the changes it makes form one undo unit of the
// document's change log, with the selection before and after it.
struct Editor::EditScope
{
    // Every scope opens an undo unit, nested ones too. Only the outermost one (depth going from 0
    // to 1) revalidates the selection and stores it as the unit's selection before. Nested scopes,
    // such as deleteSelection called from replaceSelectionWithText, therefore join the outer user
    // action and keep the outer action's starting selection.
    explicit EditScope(Editor *e) : editor(e), doc(e->document())
    {
        // Without a document neither begin nor end is called. The destructor tests the same stored
        // pointer, so beginUndoUnit and endUndoUnit stay paired even if the view's document
        // changes meanwhile.
        if (!doc)
            return;
        MarkupServices &ms = doc->markupServices();
        ms.beginUndoUnit(ChangeOrigin::UserEdit);
        // Post-increment tests the old depth, so this branch runs only for the outermost scope.
        if (editor->m_editDepth++ == 0) {
            editor->m_selection->revalidate();
            ms.setSelectionBefore(ms.selectionAnchor(), ms.caret());
        }
    }
    // The selection after is stored before endUndoUnit so it belongs to the unit being closed.
    // documentEdited fires once per outermost scope, after the unit has closed. Example:
    // replaceSelectionWithText opens depth 1 and its deleteSelection opens depth 2; that inner
    // scope ends back at 1, so only the outer scope records the final selection and emits.
    ~EditScope()
    {
        if (!doc)
            return;
        MarkupServices &ms = doc->markupServices();
        if (--editor->m_editDepth == 0)
            ms.setSelectionAfter(ms.selectionAnchor(), ms.caret());
        ms.endUndoUnit();
        if (editor->m_editDepth == 0)
            emit editor->m_view->documentEdited();
    }
    Editor *editor;
    Document *doc;
};

// The Selection is parented to the view and the commands are registered before any event arrives.
// A selection change restarts the blink, so right after a move the caret is drawn solid and is not
// caught mid-blink.
Editor::Editor(HtmlView *view)
    : QObject(view), m_view(view), m_selection(new Selection(view)), m_commands(new CommandTable(this))
{
    registerCommands();
    connect(m_selection, &Selection::changed, this, [this] {
        restartBlink();
        emit selectionChanged();
    });
    // The timer toggles the caret, so one on-off cycle takes the platform's flash time. Example: a
    // flash time of 1000 ms gives a 500 ms interval. The interval never goes below 100 ms.
    m_blink.setInterval(qMax(100, QApplication::cursorFlashTime() / 2));
    // Only the caret's rectangle, widened by 2 px on each side and rounded out to whole pixels, is
    // repainted on each tick.
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretBlinkOn = !m_caretBlinkOn;
        const QRectF r = caretRectAt(m_selection->focus());
        m_view->viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
    });
}

Editor::~Editor() = default;

Document *Editor::document() const
{
    return m_view->document();
}

// The input method is enabled only in design mode. Turning design mode on with no caret places one
// at the body's start through documentReplaced, which also clears the undo history and bumps both
// versions.
void Editor::setDesignMode(bool on)
{
    if (m_designMode == on)
        return;
    m_designMode = on;
    m_view->setAttribute(Qt::WA_InputMethodEnabled, on);
    if (on && m_selection->focus().isNull())
        documentReplaced();
    restartBlink();
    m_view->viewport()->update();
}

// A null position is never editable. Otherwise edit::isEditable decides, given the node and the
// design mode flag.
bool Editor::isEditable(const DomPosition &p) const
{
    return !p.isNull() && edit::isEditable(p.node, m_designMode);
}

// The result is cached per m_version. The first call after a version bump scans every element of
// the document for a contenteditable attribute and stops at the first one it finds. Later calls at
// the same version return the cached answer without scanning.
bool Editor::hasEditableRegions() const
{
    if (m_regionsVersion != m_version) {
        m_regionsVersion = m_version;
        m_hasRegions = false;
        if (Document *doc = document())
            for (Element *e : doc->all())
                if (e->hasAttribute(u"contenteditable")) {
                    m_hasRegions = true;
                    break;
                }
    }
    return m_hasRegions;
}

// Switching ownership drops both stacks. When the editor owns undo, a new change log is created
// that reports to this object; when the host owns it, m_log is null and the editor stacks nothing.
void Editor::setHostOwnsUndo(bool on)
{
    if (m_hostOwnsUndo == on)
        return;
    m_hostOwnsUndo = on;
    m_undo.clear();
    m_redo.clear();
    Document *doc = document();
    m_log = doc && !on ? doc->markupServices().createChangeLog(this) : nullptr;
}

// Both version counters move on, so the cached region scan and the text flow are rebuilt for the
// new document. The history and object selection are cleared, a fresh change log is made unless
// the host owns undo, and the caret goes to the body's first position (null without a body).
// changed is emitted directly so that the blink restarts and selectionChanged reaches listeners.
void Editor::documentReplaced()
{
    ++m_version;
    ++m_textVersion;
    Document *doc = document();
    m_undo.clear();
    m_redo.clear();
    m_log = doc && !m_hostOwnsUndo ? doc->markupServices().createChangeLog(this) : nullptr;
    Element *body = doc ? doc->body() : nullptr;
    m_selection->m_controls.clear();
    const DomPosition start = body ? edit::firstPositionIn(body) : DomPosition{};
    m_selection->place(start, start);
    m_goalX = -1;
    m_preedit.clear();
    emit m_selection->changed();
}

// The flow counts as stale if its body is no longer the document's body, even at the same text
// version. Once a flow exists this dereferences document(), so a document must be present.
bool Editor::flowIsCurrent() const
{
    return m_flow && m_flowVersion == m_textVersion && m_flow->root() == document()->body();
}

// Rebuilt lazily from the body. A rebuild replaces the unique_ptr and destroys the old flow, so a
// reference taken before an edit must not be used after the next call.
const TextFlow &Editor::flow() const
{
    if (!flowIsCurrent()) {
        m_flow = std::make_unique<TextFlow>(document()->body());
        m_flowVersion = m_textVersion;
    }
    return *m_flow;
}

MarkupServices &Editor::services() const
{
    return document()->markupServices();
}

// The editing host of the position's node. The services calls take it as the bound their edits
// stay inside.
Element *Editor::scopeOf(const DomPosition &p) const
{
    return edit::editingHost(p.node, m_designMode);
}

void Editor::setSelection(const DomPosition &anchor, const DomPosition &focus)
{
    m_selection->setPositions(anchor, focus);
}

// A selected object wins. Otherwise this is the container element of the focus position.
Element *Editor::elementAtCaret() const
{
    if (!m_selection->controls().isEmpty())
        return m_selection->controls().front();
    const DomPosition p = m_selection->focus();
    return p.container();
}

// ---------------------------------------------------------------- geometry

namespace {

// A caret far down a huge box lies past the int range: it stops at its end.
QPoint topLeftPixel(const QRectF &r)
{
    return QPoint(layout::roundedPixels(r.left()), layout::roundedPixels(r.top()));
}

// Null and text nodes give false. Atomic elements and BR elements give true.
bool isBreakOrAtomic(const Node *n)
{
    const Element *e = n ? n->asElement() : nullptr;
    return e && (edit::isAtomic(e) || e->hasTagName(QLatin1StringView("br")));
}

// A null parent, or an index at or past the child count, gives null. The walk is linear in index.
Node *childAt(Node *parent, int index)
{
    Node *c = parent ? parent->firstChild() : nullptr;
    for (int i = 0; c && i < index; ++i)
        c = c->nextSibling();
    return c;
}

// A step inside one text node where no white space may be collapsed needs
// no text model: the neighbouring grapheme boundary in the node's own
// text, or -1 when the step must go through the model. A blank between two
// other characters of the node shows as written; one at the node's edge
// or beside another blank may not.
int stepInsideText(const DomPosition &p, bool forward, bool codePoint)
{
    // In code-point mode the step always goes one code point back and the forward flag is not
    // read. Example: data "ab😀", offset 4: j becomes 3, and because d[3] is a low surrogate after
    // a high one, j becomes 2. In grapheme mode a boundary finder gives the neighbouring boundary,
    // or -1 when there is none.
    const Text *t = p.text();
    if (!t)
        return -1;
    const QString &d = t->data();
    int j = -1;
    if (codePoint) {
        j = p.offset - 1;
        if (j > 0 && d[j].isLowSurrogate() && d[j - 1].isHighSurrogate())
            --j;
    } else {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, d);
        f.setPosition(p.offset);
        j = int(forward ? f.toNextBoundary() : f.toPreviousBoundary());
    }
    // Landing on the node's first or last offset, or finding no boundary, leaves the step to the
    // text model, which can cross into neighbouring nodes.
    if (j <= 0 || j >= d.size())
        return -1;
    // The scan covers the stepped-over characters plus one on each side. Example: "a b", offset 3,
    // stepping back gives j=2, and indices 1 and 2 are checked. The blank at 1 has letters on both
    // sides, so 2 is returned. With "a  b" the doubled blank makes it -1.
    const int a = qMin(j, p.offset), z = qMax(j, p.offset);
    const int last = int(d.size()) - 1;
    auto blank = [&d, last](int i) { return i >= 0 && i <= last && d[i].isSpace(); };
    for (int i = qMax(0, a - 1); i <= qMin(last, z); ++i)
        if (blank(i) && (i == 0 || i == last || blank(i - 1) || blank(i + 1)))
            return -1;
    return j;
}

} // namespace

// The direction comes from the computed style of the block holding the position. No block counts
// as left to right.
bool Editor::paragraphIsRtl(const DomPosition &p) const
{
    Element *blk = edit::blockOf(p.node, document()->body());
    return blk && blk->computedStyle().direction == Direction::Rtl;
}

// At a wrapped line's end the same offset is also the next line's start. With the line-end flag,
// the caret's x comes from the line that ends there (QTextLine::cursorToX), its height is that
// line box's height, and the result is moved into viewport coordinates. Any other pointer takes
// the plain position path.
QRectF Editor::caretRectAt(const DisplayPointer &dp) const
{
    auto &dl = m_view->rendered()->layout();
    if (dp.atLineEnd && dp.position.isInText()) {
        const auto place = dl.textPlace(dp.position.node, dp.position.offset, true);
        if (place.paragraph) {
            const auto &lb = dl.state().lines(*place.paragraph)[size_t(place.line)];
            const qreal x = place.paragraph->textLayout()->lineAt(lb.textLine).cursorToX(place.pos);
            const QPointF o = dl.paragraphOrigin(place.paragraph);
            return QRectF(o.x() + x, o.y() + lb.top, 0, lb.height).translated(-dl.scrollPosition());
        }
    }
    return caretRectAt(dp.position);
}

// visualStep remembers where a visual move put the caret at a place between runs of two
// directions. While the caret stays on exactly that position, the logical rectangle keeps its top
// and height but is drawn at the remembered x. moveCaret clears the memory before each move.
QRectF Editor::caretRectAt(const DomPosition &p0) const
{
    if (m_visualCaret.matches(p0)) {
        QRectF r = logicalCaretRect(p0);
        if (r.height() > 0)
            r.moveLeft(m_visualCaret.x);
        return r;
    }
    return logicalCaretRect(p0);
}

// The fallbacks are tried in order: the layout's caret in the text; a place past blanks the layout
// dropped; the nearest shown position; the edge of a neighbouring break or atomic element; the
// start of an empty block's content box. A zero-height rectangle means no place was found, and
// callers test for it.
QRectF Editor::logicalCaretRect(const DomPosition &p0) const
{
    Document *doc = document();
    if (!doc || !doc->body() || p0.isNull())
        return {};
    RenderedDocument *rd = m_view->rendered();
    DomPosition p = p0.clamped(doc->documentElement());
    if (p.isInText()) {
        const QRectF r = rd->caretRect(p.node, p.offset);
        if (r.height() > 0)
            return r;
        // after blanks the layout leaves out at a line's end (typed at the
        // end of a paragraph): past the text before them by their width
        const QString &data = p.node->asText()->data();
        // Example: data "hi  " with offset 4: shown becomes 2. The rectangle at offset 2 is moved
        // right by the width of two spaces in the parent's font, or moved left in a right-to-left
        // paragraph.
        int shown = qMin(p.offset, int(data.size()));
        while (shown > 0 && (data[shown - 1] == u' ' || data[shown - 1] == u'\t'))
            --shown;
        if (shown > 0 && shown < p.offset) {
            QRectF before = rd->caretRect(p.node, shown);
            Element *parent = p.node->parentElement();
            if (before.height() > 0 && parent) {
                const qreal w =
                    QFontMetricsF(parent->computedStyle().font()).horizontalAdvance(QString(p.offset - shown, u' '));
                before.moveLeft(paragraphIsRtl(p) ? before.left() - w : before.left() + w);
                return before;
            }
        }
    }
    // the nearest shown position: from the block alone while the whole
    // flow is stale (after an edit), so drawing the caret doesn't rebuild it
    DomPosition q = flowIsCurrent() ? DomPosition() : TextFlow::nearestShownInBlock(doc->body(), p);
    // When the flow is current, or the block alone found nothing, the full flow maps p to its
    // index and back, which snaps to a position the model places.
    if (q.isNull()) {
        const TextFlow &f = flow();
        q = f.position(f.indexOf(p));
    }
    // Only a different text position is worth a second layout query; p itself already failed
    // above.
    if (q.isInText() && q != p) {
        const QRectF r = rd->caretRect(q.node, q.offset);
        if (r.height() > 0)
            return r;
    }
    const bool rtl = paragraphIsRtl(q);
    // At a position between children, a break or atomic element right after the caret gives the
    // leading edge of its first client rect (its right edge in right to left). The height is at
    // least 1 so the result counts as placed. Before the caret only an atomic element is used,
    // taking the trailing edge of its last rect; a BR there is passed over.
    if (!q.isInText()) {
        Element *c = q.container();
        Node *after = childAt(c, q.offset);
        Node *before = q.offset > 0 ? childAt(c, q.offset - 1) : nullptr;
        if (isBreakOrAtomic(after)) {
            const QList<QRectF> rects = rd->getClientRects(after->asElement());
            if (!rects.isEmpty()) {
                const QRectF r = rects.front();
                return QRectF(rtl ? r.right() : r.left(), r.top(), 0, qMax<qreal>(r.height(), 1));
            }
        }
        if (isBreakOrAtomic(before) && edit::isAtomic(before)) {
            const QList<QRectF> rects = rd->getClientRects(before->asElement());
            if (!rects.isEmpty()) {
                const QRectF r = rects.back();
                return QRectF(rtl ? r.left() : r.right(), r.top(), 0, qMax<qreal>(r.height(), 1));
            }
        }
    }
    // an empty block: the start of its content box
    Element *blk = edit::blockOf(q.node, doc->body());
    const QRectF b = rd->getBoundingClientRect(blk);
    const ComputedStyle &cs = blk->computedStyle();
    const qreal lh = cs.lineHeightPx();
    const qreal padL = cs.padding[EdgeLeft].isFixed() ? cs.padding[EdgeLeft].value : 0;
    const qreal padR = cs.padding[EdgeRight].isFixed() ? cs.padding[EdgeRight].value : 0;
    const qreal padT = cs.padding[EdgeTop].isFixed() ? cs.padding[EdgeTop].value : 0;
    const qreal x = rtl ? b.right() - cs.border[EdgeRight].width - padR - 1 : b.left() + cs.border[EdgeLeft].width + padL;
    return QRectF(x, b.top() + cs.border[EdgeTop].width + padT, 0, lh);
}

// Nothing scrolls when the caret has no place.
void Editor::scrollCaretIntoView()
{
    const QRectF r = caretRectAt(m_selection->focus());
    if (r.height() > 0)
        m_view->scrollRectIntoView(r, false);
}

// The viewport point plus the scroll position gives document coordinates for the layout's hit
// test. A text hit maps straight to a text position. A hit on generated content goes to the nearer
// inside edge of its element. Any other element hit gives the position before or after it.
DisplayPointer Editor::displayPointerFromPoint(const QPoint &viewportPoint) const
{
    auto &dl = m_view->rendered()->layout();
    layout::NodeRef n = nullptr;
    int offset = 0;
    const QPointF doc = QPointF(viewportPoint) + dl.scrollPosition();
    if (!dl.hitText(doc, n, offset))
        return {};
    Node *node = const_cast<Node *>(static_cast<const Node *>(n));
    DisplayPointer dp;
    if (node->isText()) {
        dp.position = {node, offset};
    } else if (Element *el = node->asElement(); el && !edit::isAtomic(el) && (el->beforeStyle() || el->afterStyle())) {
        // On content generated before or after the element's text (a list
        // item's marker): the nearest edge inside the element.
        dp.position = el->beforeStyle() && (!offset || !el->afterStyle()) ? edit::firstPositionIn(el)
                                                                         : edit::lastPositionIn(el);
    } else {
        // A non-zero offset means the right side of the hit node, so the position after it.
        dp.position = offset ? DomPosition::after(node) : DomPosition::before(node);
    }
    // the end of a wrapped line when the point is right of it
    if (dp.position.isInText()) {
        // The pointer is marked as at the line's end only when the offset is exactly the end of
        // that line box, the point's y lies inside the box, and another line follows. At the
        // paragraph's last line the end cannot be mistaken for a next line's start.
        const auto place = dl.textPlace(node, offset, true);
        if (place.paragraph && place.line >= 0) {
            const auto &lb = dl.state().lines(*place.paragraph)[size_t(place.line)];
            const QPointF o = dl.paragraphOrigin(place.paragraph);
            if (place.pos == lb.start + lb.length && doc.y() >= o.y() + lb.top && doc.y() < o.y() + lb.top + lb.height
                && size_t(place.line + 1) < dl.state().lines(*place.paragraph).size())
                dp.atLineEnd = true;
        }
    }
    return dp;
}

// An unpositioned pointer gives a null result. A positioned one is never marked as at a line's
// end.
DisplayPointer Editor::displayPointerFromPointer(const MarkupPointer &pointer) const
{
    if (!pointer.isPositioned())
        return {};
    return {{pointer.container(), pointer.offset()}, false};
}

// The result is invalid when the caret has no place. The baseline defaults to the caret's bottom
// minus the container font's descent. With a layout line box it comes exactly from the paragraph
// origin, the line's top and its baseline, moved into viewport coordinates.
LineInfo Editor::lineInfo(const DisplayPointer &dp) const
{
    LineInfo info;
    const QRectF r = caretRectAt(dp);
    if (r.height() <= 0)
        return info;
    info.valid = true;
    info.x = r.x();
    info.lineTop = r.top();
    info.lineHeight = r.height();
    info.rtl = paragraphIsRtl(dp.position);
    Element *e = dp.position.container();
    QFontMetricsF fm(e ? e->computedStyle().font() : QFont());
    info.textHeight = fm.ascent() + fm.descent();
    auto &dl = m_view->rendered()->layout();
    info.baseline = r.bottom() - fm.descent();
    if (dp.position.isInText()) {
        const auto place = dl.textPlace(dp.position.node, dp.position.offset, dp.atLineEnd);
        if (place.paragraph) {
            const auto &lb = dl.state().lines(*place.paragraph)[size_t(place.line)];
            info.baseline = dl.paragraphOrigin(place.paragraph).y() + lb.top + lb.baseline - dl.scrollPosition().y();
        }
    }
    return info;
}

// A pointer at a line's end is never at a line start. The layout's line box decides first; without
// it the text model does, where index 0 or a preceding '\n' means a start.
bool Editor::isAtLineStart(const DisplayPointer &dp) const
{
    if (dp.atLineEnd)
        return false;
    const DomPosition p = dp.position;
    if (p.isInText()) {
        auto &dl = m_view->rendered()->layout();
        const auto place = dl.textPlace(p.node, p.offset);
        if (place.paragraph)
            return place.pos <= dl.state().lines(*place.paragraph)[size_t(place.line)].start;
    }
    const TextFlow &f = flow();
    const int i = f.indexOf(p);
    return i == 0 || f.text()[i - 1] == u'\n';
}

// ---------------------------------------------------------------- movement

DomPosition Editor::lineEdge(const DomPosition &from, bool end)
{
    // With layout, the line box from textPlace bounds the line, and its end is start + length.
    // Example: a wrapped line "hello " with start 0 and length 6 followed by another line: pos is
    // 6, text[5] is blank, so pos becomes 5. The caret stops before the blank and stays on this
    // line instead of jumping to the next one.
    auto &dl = m_view->rendered()->layout();
    if (from.isInText()) {
        const auto place = dl.textPlace(from.node, from.offset);
        if (place.paragraph) {
            const auto &lb = dl.state().lines(*place.paragraph)[size_t(place.line)];
            int pos = end ? lb.start + lb.length : lb.start;
            // the end of a wrapped line stops before its trailing blank
            if (end && pos > lb.start && size_t(place.line + 1) < dl.state().lines(*place.paragraph).size()) {
                const QChar c = place.paragraph->text[pos - 1];
                if (c.isSpace() || c == QChar(QChar::LineSeparator))
                    --pos;
            } else if (end && pos > lb.start && place.paragraph->text[pos - 1] == QChar(QChar::LineSeparator)) {
                --pos;
            }
            layout::NodeRef n = nullptr;
            int off = 0;
            if (dl.textPositionIn(place.paragraph, pos, n, off)) {
                Node *node = const_cast<Node *>(static_cast<const Node *>(n));
                if (node->isText()) {
                    // The paragraph's end lies after a blank the layout left
                    // out, so typing there keeps the blank the writer typed.
                    const QString &data = node->asText()->data();
                    const bool lastLine = size_t(place.line + 1) == dl.state().lines(*place.paragraph).size();
                    // Only when everything after off is blank does the caret go to the end of the
                    // node's data.
                    if (end && lastLine && off < data.size() && data.mid(off).trimmed().isEmpty())
                        off = int(data.size());
                    return {node, off};
                }
                // Content generated before or after an element's text (a
                // list item's marker) belongs to the element holding the
                // caret: the line's edge is inside it, not beside it.
                if (node->isElement() && node->contains(from.node))
                    return end ? edit::lastPositionIn(node) : edit::firstPositionIn(node);
                return off ? DomPosition::after(node) : DomPosition::before(node);
            }
        }
    }
    // without layout: the paragraph's ends
    const TextFlow &f = flow();
    // Scans from the caret's index to the nearest '\n', or to the flow's ends.
    int i = f.indexOf(from);
    if (end)
        while (i < f.length() && f.text()[i] != u'\n')
            ++i;
    else
        while (i > 0 && f.text()[i - 1] != u'\n')
            --i;
    return f.position(i);
}

DomPosition Editor::visualStep(const DomPosition &from, bool right)
{
    auto &dl = m_view->rendered()->layout();
    const bool rtl = paragraphIsRtl(from);
    if (from.isInText()) {
        const auto place = dl.textPlace(from.node, from.offset);
        if (place.paragraph && place.paragraph->textLayout()) {
            QTextLayout *tl = place.paragraph->textLayout();
            int next = place.pos;
            // Qt may stop between a letter and its mark: go on to a whole character
            for (int guard = 0; guard < 8; ++guard) {
                next = right ? tl->rightCursorPosition(next) : tl->leftCursorPosition(next);
                if (next <= 0 || next >= place.paragraph->text.size() || !place.paragraph->text[next].isMark())
                    break;
            }
            if (next != place.pos) {
                layout::NodeRef n = nullptr;
                int off = 0;
                if (dl.textPositionIn(place.paragraph, next, n, off)) {
                    Node *node = const_cast<Node *>(static_cast<const Node *>(n));
                    const DomPosition p = node->isText() ? DomPosition{node, off}
                                                         : (off ? DomPosition::after(node) : DomPosition::before(node));
                    // where the caret shows: a place between runs of two directions
                    // has two; the one this visual step reached
                    tl->setCursorMoveStyle(Qt::VisualMoveStyle);
                    // The move style is switched to visual only while x is read, and is set back
                    // to logical afterwards, so later users of this layout see the default style.
                    const auto line = place.paragraph->textLayout()->lineAt(dl.state().lines(*place.paragraph)[size_t(dl.state().lineAt(*place.paragraph, next))].textLine);
                    const qreal x = line.cursorToX(next) + dl.paragraphOrigin(place.paragraph).x() - dl.scrollPosition().x();
                    tl->setCursorMoveStyle(Qt::LogicalMoveStyle);
                    // Remembered so that caretRectAt draws the caret at this x for as long as the
                    // caret stays on p.
                    m_visualCaret = {p.node, p.offset, x};
                    return p;
                }
            }
        }
    }
    // at the paragraph's visual edge: on to the next or previous one
    const TextFlow &f = flow();
    // In a right-to-left paragraph the right arrow goes backwards in logical order: forward is
    // right XOR rtl.
    const bool forward = right != rtl;
    const int i = f.indexOf(from);
    return f.position(forward ? f.nextGrapheme(i) : f.previousGrapheme(i));
}

// The goal x is kept across consecutive vertical moves (moveCaret resets it for any other move),
// so passing a short line does not pull the caret left for good. Coordinates are document
// coordinates: the scroll position is added to the caret rectangle.
DomPosition Editor::verticalTarget(const DomPosition &from, int direction, qreal distance)
{
    auto &dl = m_view->rendered()->layout();
    const QRectF r = caretRectAt(from).translated(dl.scrollPosition());
    if (r.height() <= 0)
        return from;
    if (m_goalX < 0)
        m_goalX = r.x();
    layout::NodeRef n = nullptr;
    int off = 0;
    auto toPosition = [](layout::NodeRef node, int offset) {
        Node *nd = const_cast<Node *>(static_cast<const Node *>(node));
        return nd->isText() ? DomPosition{nd, offset} : (offset ? DomPosition::after(nd) : DomPosition::before(nd));
    };
    // A page move probes one point a page past the caret's top or bottom, clamped to y ≥ 0. A miss
    // leaves the caret where it was.
    if (distance > 0) {
        const qreal y = direction < 0 ? r.top() - distance : r.bottom() + distance;
        if (dl.hitText(QPointF(m_goalX, qMax<qreal>(0, y)), n, off))
            return toPosition(n, off);
        return from;
    }
    // one line: walk away from the line until another line is nearest
    const qreal limit = qMax<qreal>(dl.documentHeight(), r.bottom()) + 1;
    for (qreal d = 1; d < limit; d += qMax<qreal>(2, r.height() / 4)) {
        const qreal y = direction < 0 ? r.top() - d : r.bottom() + d;
        if (y < 0 || y > limit)
            break;
        if (!dl.hitText(QPointF(m_goalX, y), n, off))
            break;
        const DomPosition p = toPosition(n, off);
        const QRectF pr = caretRectAt(p).translated(dl.scrollPosition());
        if (pr.height() > 0 && (direction < 0 ? pr.center().y() < r.top() : pr.center().y() > r.bottom()))
            return p;
    }
    return from;
}

// Logical left and right first try the cheap step inside one text node. Page moves also scroll the
// view by the same page height, which is the viewport height minus 20 but at least 20. Example: a
// 600 px viewport gives 580.
DomPosition Editor::moved(const DomPosition &from, Move how, bool extend)
{
    Q_UNUSED(extend);
    const bool rtl = paragraphIsRtl(from);
    if ((how == Move::Left || how == Move::Right) && !m_visualMovement)
        if (const int j = stepInsideText(from, (how == Move::Right) != rtl, false); j >= 0)
            return {from.node, j};
    const TextFlow &f = flow();
    int moved = 0;
    switch (how) {
    case Move::Left:
    case Move::Right: {
        if (m_visualMovement)
            return visualStep(from, how == Move::Right);
        const bool forward = (how == Move::Right) != rtl;
        const int i = f.indexOf(from);
        return f.position(forward ? f.nextGrapheme(i) : f.previousGrapheme(i));
    }
    case Move::WordLeft:
    case Move::WordRight: {
        const bool forward = (how == Move::WordRight) != rtl;
        return f.position(f.step(f.indexOf(from), TextFlow::Word, forward ? 1 : -1, &moved));
    }
    case Move::LineStart:
        return lineEdge(from, false);
    case Move::LineEnd:
        return lineEdge(from, true);
    case Move::DocStart:
        return f.position(0);
    case Move::DocEnd:
        return f.position(f.length());
    case Move::Up:
    case Move::Down:
        return verticalTarget(from, how == Move::Up ? -1 : 1, 0);
    case Move::PageUp:
    case Move::PageDown: {
        const qreal page = qMax<qreal>(20, m_view->viewport()->height() - 20);
        const DomPosition p = verticalTarget(from, how == Move::PageUp ? -1 : 1, page);
        const QPoint s = m_view->scrollPosition();
        m_view->scrollTo(s.x(), s.y() + int(how == Move::PageUp ? -page : page));
        return p;
    }
    }
    return from;
}

// The visual caret is cleared before the move, so afterwards one exists only if visualStep has
// just set it. Vertical moves keep m_goalX and every other move resets it.
void Editor::moveCaret(Move how, bool extend)
{
    m_selection->revalidate();
    m_visualCaret = {};
    const bool vertical = how == Move::Up || how == Move::Down || how == Move::PageUp || how == Move::PageDown;
    if (!vertical)
        m_goalX = -1;
    DomPosition focus = m_selection->focus();
    if (!m_selection->controls().isEmpty() && !extend) {
        // arrows leave an object selection beside the object
        Element *e = m_selection->controls().front();
        // Right, Down and End put the caret after the object; every other key puts it before.
        const bool after = how == Move::Right || how == Move::Down || how == Move::LineEnd;
        setCaretPosition(after ? DomPosition::after(e) : DomPosition::before(e));
        return;
    }
    // A range collapses to its visual side without moving further. In right-to-left text, Right
    // goes to the logical start.
    if (!extend && !m_selection->isCollapsed() && (how == Move::Left || how == Move::Right)) {
        const bool toEnd = (how == Move::Right) != paragraphIsRtl(focus);
        setCaretPosition(toEnd ? m_selection->end() : m_selection->start());
        return;
    }
    const DomPosition target = moved(focus, how, extend);
    if (extend)
        setSelection(m_selection->anchor(), target);
    else
        setCaretPosition(target);
    scrollCaretIntoView();
}

// ---------------------------------------------------------------- edits

bool Editor::deleteSelection()
{
    m_selection->revalidate();
    if (!m_selection->controls().isEmpty()) {
        QList<Element *> items = m_selection->controls();
        if (!isEditable(DomPosition::before(items.front())))
            return false;
        EditScope scope(this);
        DomPosition at;
        for (Element *e : items)
            if (e->isConnected())
                at = services().removeBetween(DomPosition::before(e), DomPosition::after(e), scopeOf(DomPosition::before(e)));
        setCaretPosition(at.isNull() ? m_selection->focus() : at);
        return true;
    }
    if (m_selection->isCollapsed())
        return false;
    const DomPosition s = m_selection->start(), e = m_selection->end();
    if (!isEditable(s) || !isEditable(e))
        return false;
    EditScope scope(this);
    setCaretPosition(services().removeBetween(s, e, scopeOf(s)));
    return true;
}

// Editability is tested where the text will go, before any change. The deletion and the insertion
// share one scope, so one undo restores both. After the deletion, the focus is the insertion
// point.
bool Editor::replaceSelectionWithText(const QString &text)
{
    m_selection->revalidate();
    DomPosition at = m_selection->controls().isEmpty() ? m_selection->start()
                                                       : DomPosition::before(m_selection->controls().front());
    if (!isEditable(at))
        return false;
    EditScope scope(this);
    if (!m_selection->isCollapsed() || !m_selection->controls().isEmpty()) {
        deleteSelection();
        at = m_selection->focus();
    }
    setCaretPosition(services().insertTextAt(at, text, scopeOf(at)));
    return true;
}

bool Editor::insertText(const QString &text)
{
    const bool ok = replaceSelectionWithText(text);
    if (ok)
        scrollCaretIntoView();
    return ok;
}

// Only the focus is tested for editability here. Any selection is removed inside the same undo
// unit before the block splits.
bool Editor::insertParagraphBreak()
{
    m_selection->revalidate();
    if (!isEditable(m_selection->focus()))
        return false;
    EditScope scope(this);
    deleteSelection();
    const DomPosition at = m_selection->focus();
    setCaretPosition(services().splitBlockAt(at, scopeOf(at)));
    scrollCaretIntoView();
    return true;
}

// The break goes through the text path, not splitBlock, so the block stays one paragraph.
bool Editor::insertLineBreak()
{
    return insertText(QStringLiteral("\n"));
}

// The order is: a range or object selection is simply deleted; then one code point inside a text
// node is removed directly, so a combining mark typed last goes alone; then a blank the model does
// not show; then a step in the model, by word or by one code point.
bool Editor::deleteBackward(bool word)
{
    m_selection->revalidate();
    if (!m_selection->isCollapsed() || !m_selection->controls().isEmpty())
        return deleteSelection();
    const DomPosition at = m_selection->focus();
    if (!word && isEditable(at))
        if (const int j = stepInsideText(at, false, true); j >= 0) {
            EditScope scope(this);
            setCaretPosition(services().removeBetween({at.node, j}, at, scopeOf(at)));
            scrollCaretIntoView();
            return true;
        }
    const TextFlow &f = flow();
    const int i = f.indexOf(at);
    // A blank that shows as nothing (typed at a paragraph's end, before a
    // break, after another blank) is the character before the caret: it
    // goes alone, not the letter the text model has before it.
    if (const Text *t = at.text(); !word && t && at.offset > 0 && isEditable(at)
                                   && t->data()[at.offset - 1].isSpace() && f.indexOf({at.node, at.offset - 1}) == i) {
        EditScope scope(this);
        setCaretPosition(services().removeBetween({at.node, at.offset - 1}, at, scopeOf(at)));
        scrollCaretIntoView();
        return true;
    }
    // At the very start of the flow there is nothing to delete.
    if (i <= 0)
        return false;
    int from = i - 1;
    int moved = 0;
    if (word)
        from = f.step(i, TextFlow::Word, -1, &moved);
    else if (from > 0 && f.text()[from].isLowSurrogate() && f.text()[from - 1].isHighSurrogate())
        --from;  // one code point: a mark typed last goes alone
    const DomPosition start = f.position(from);
    // Both ends must be editable, so the step cannot reach out of the editing host.
    if (!isEditable(start) || !isEditable(at))
        return false;
    EditScope scope(this);
    setCaretPosition(services().removeBetween(start, f.position(i), scopeOf(at)));
    scrollCaretIntoView();
    return true;
}

// Forward deletion steps by a whole grapheme, a letter with its marks, unlike backspace's single
// code point. At the flow's end nothing happens and false is returned.
bool Editor::deleteForward(bool word)
{
    m_selection->revalidate();
    if (!m_selection->isCollapsed() || !m_selection->controls().isEmpty())
        return deleteSelection();
    const DomPosition at = m_selection->focus();
    if (!word && isEditable(at))
        if (const int j = stepInsideText(at, true, false); j >= 0) {
            EditScope scope(this);
            setCaretPosition(services().removeBetween(at, {at.node, j}, scopeOf(at)));
            scrollCaretIntoView();
            return true;
        }
    const TextFlow &f = flow();
    const int i = f.indexOf(at);
    if (i >= f.length())
        return false;
    int moved = 0;
    const int to = word ? f.step(i, TextFlow::Word, 1, &moved) : f.nextGrapheme(i);
    const DomPosition end = f.position(to);
    if (!isEditable(end) || !isEditable(at))
        return false;
    EditScope scope(this);
    setCaretPosition(services().removeBetween(f.position(i), end, scopeOf(at)));
    scrollCaretIntoView();
    return true;
}

// Editability is tested at the selection's start. The selection is removed first, then the HTML
// goes in at the resulting focus, all inside one undo unit.
bool Editor::pasteHtml(const QString &html)
{
    m_selection->revalidate();
    DomPosition at = m_selection->start();
    if (!isEditable(at))
        return false;
    EditScope scope(this);
    deleteSelection();
    at = m_selection->focus();
    setCaretPosition(services().pasteHtmlAt(at, html, scopeOf(at)));
    scrollCaretIntoView();
    return true;
}

bool Editor::pasteText(const QString &text)
{
    m_selection->revalidate();
    if (!isEditable(m_selection->start()))
        return false;
    EditScope scope(this);
    deleteSelection();
    QString norm = text;
    // "\r\n" is replaced first so it does not become two line ends. Example: "a\r\nb\rc" becomes
    // "a\nb\nc", giving the lines a, b, c.
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = norm.split(u'\n');
    // Every line after the first begins with a paragraph split, so lines become paragraphs, not BR
    // breaks. A trailing line end leaves an empty last line, so the caret ends in a new empty
    // paragraph.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            const DomPosition at = m_selection->focus();
            setCaretPosition(services().splitBlockAt(at, scopeOf(at)));
        }
        const DomPosition at = m_selection->focus();
        setCaretPosition(services().insertTextAt(at, lines[i], scopeOf(at)));
    }
    scrollCaretIntoView();
    return true;
}

// Drains every pending record into one batch; an empty drain is ignored. Records made while
// undoing go to the redo stack, and records made while redoing go to the undo stack.
void Editor::changesRecorded(ChangeLog *log)
{
    Batch batch;
    for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
        batch.push_back(std::move(r));
    if (batch.empty())
        return;
    switch (m_replaying) {
    case Replaying::Undo:
        m_redo.push_back(std::move(batch));
        break;
    case Replaying::Redo:
        m_undo.push_back(std::move(batch));
        break;
    case Replaying::No:
        // a new change: what was undone before it can no longer be redone
        m_undo.push_back(std::move(batch));
        m_redo.clear();
        break;
    }
}

// The newest batch is popped and its records run in reverse order, so the latest change is undone
// first. Application stops at the first record that does not apply. m_replaying is set before the
// unit opens and cleared only after it closes, so records delivered in that span go to the
// opposite stack.
bool Editor::replay(std::vector<Batch> &from, bool undoing)
{
    Document *doc = document();
    if (from.empty() || !doc)
        return false;
    const Batch batch = std::move(from.back());
    from.pop_back();
    MarkupServices &ms = doc->markupServices();
    m_replaying = undoing ? Replaying::Undo : Replaying::Redo;
    bool applied = true;
    ms.beginUndoUnit(ChangeOrigin::Replay);
    for (auto it = batch.rbegin(); it != batch.rend() && applied; ++it)
        applied = ms.execChange(*it, false) == MarkupServices::ExecResult::Applied;
    ms.endUndoUnit();
    m_replaying = Replaying::No;
    MarkupPointer anchor(doc), focus(doc);
    // A selection the services restored from the records wins; otherwise the current selection is
    // only revalidated against the changed tree.
    if (ms.takeRestoredSelection(anchor, focus))
        setSelection({anchor.container(), anchor.offset()}, {focus.container(), focus.offset()});
    else
        m_selection->revalidate();
    if (!applied) {
        // records of a state that is gone: the rest of the history cannot apply either
        m_undo.clear();
        m_redo.clear();
    }
    scrollCaretIntoView();
    emit m_view->documentEdited();
    return applied;
}

bool Editor::undo()
{
    return replay(m_undo, true);
}

bool Editor::redo()
{
    return replay(m_redo, false);
}

// ---------------------------------------------------------------- clipboard and commands

namespace {

// The fragment of clipboard HTML: between the fragment markers when there
// are any, else the body's content.
QString clipboardFragment(const QString &html)
{
    const int s = html.indexOf(QLatin1String("<!--StartFragment-->"));
    const int e = html.indexOf(QLatin1String("<!--EndFragment-->"));
    if (s >= 0 && e > s)
        return html.mid(s + 20, e - s - 20);
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = body.match(html); m.hasMatch())
        return m.captured(1);
    return html;
}

} // namespace

// An object selection copies the element's outer HTML and inner text, plus its image for an IMG
// element once the layout holds that image. A range copies its HTML and plain text. The clipboard
// takes ownership of the QMimeData.
void Editor::copyToClipboard()
{
    m_selection->revalidate();
    auto *mime = new QMimeData;
    if (!m_selection->controls().isEmpty()) {
        Element *e = m_selection->controls().front();
        mime->setHtml(e->outerHTML());
        if (e->hasTagName(QLatin1StringView("img"))) {
            const QImage img = m_view->rendered()->layout().image(e->src());
            if (!img.isNull())
                mime->setImageData(img);
        }
        mime->setText(e->innerText());
    } else {
        const TextRange r = m_selection->createRange();
        mime->setHtml(r.htmlText());
        mime->setText(r.text());
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

// HTML is preferred over plain text when both are offered.
bool Editor::pasteMime(const QMimeData *mime)
{
    if (!mime)
        return false;
    if (mime->hasHtml())
        return pasteHtml(clipboardFragment(mime->html()));
    if (mime->hasText())
        return pasteText(mime->text());
    return false;
}

bool Editor::pasteFromClipboard()
{
    return pasteMime(QGuiApplication::clipboard()->mimeData());
}

// A drop is allowed only for HTML or text, and only where the point maps to an editable position.
bool Editor::canDrop(const QMimeData *mime, const QPoint &viewportPoint) const
{
    if (!mime || !(mime->hasHtml() || mime->hasText()))
        return false;
    const DisplayPointer dp = displayPointerFromPoint(viewportPoint);
    return !dp.isNull() && isEditable(dp.position);
}

bool Editor::drop(const QMimeData *mime, const QPoint &viewportPoint)
{
    if (!canDrop(mime, viewportPoint))
        return false;
    // undo puts back the selection from before the drop
    EditScope scope(this);
    setCaretPosition(displayPointerFromPoint(viewportPoint).position);
    return pasteMime(mime);
}

bool Editor::hasSelection() const
{
    return !m_selection->isCollapsed() || !m_selection->controls().isEmpty();
}

void Editor::registerCommands()
{
    // Where a cut or paste starts: before the first selected object, or at the range's start.
    auto selectionStart = [this] {
        return m_selection->controls().isEmpty() ? m_selection->start()
                                                 : DomPosition::before(m_selection->controls().front());
    };
    auto canCut = [this, selectionStart] { return hasSelection() && isEditable(selectionStart()); };
    auto canCopy = [this] { return hasSelection(); };
    // The clipboard is read again on every query, so the enabled state follows what was last
    // copied.
    auto canPaste = [this, selectionStart] {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        return isEditable(selectionStart()) && mime && (mime->hasHtml() || mime->hasText());
    };
    // Selects the whole text flow, from index 0 to its length.
    m_commands->add(QStringLiteral("SelectAll"), {.exec = [this](const QVariant &) {
                                                      const TextFlow &f = flow();
                                                      setSelection(f.position(0), f.position(f.length()));
                                                      return true;
                                                  }});
    // With no selection it deletes forward one character. Its exec does not test the enabled
    // state.
    m_commands->add(QStringLiteral("Delete"), {.exec =
                                                   [this](const QVariant &) {
                                                       if (hasSelection())
                                                           return deleteSelection();
                                                       return deleteForward(false);
                                                   },
                                               .enabled = canCut});
    m_commands->add(QStringLiteral("Copy"), {.exec =
                                                 [this, canCopy](const QVariant &) {
                                                     if (!canCopy())
                                                         return false;
                                                     copyToClipboard();
                                                     return true;
                                                 },
                                             .enabled = canCopy});
    m_commands->add(QStringLiteral("Cut"), {.exec =
                                                [this, canCut](const QVariant &) {
                                                    if (!canCut())
                                                        return false;
                                                    copyToClipboard();
                                                    return deleteSelection();
                                                },
                                            .enabled = canCut});
    m_commands->add(QStringLiteral("Paste"),
                    {.exec = [this, canPaste](const QVariant &) { return canPaste() && pasteFromClipboard(); },
                     .enabled = canPaste});
    // Enabled only while the editor owns undo, and then also when the services report an undo
    // available even though the editor's own stack is empty.
    m_commands->add(QStringLiteral("Undo"), {.exec = [this](const QVariant &) { return undo(); },
                                             .enabled =
                                                 [this] {
                                                     return !m_hostOwnsUndo
                                                         && (canUndo()
                                                             || (document()
                                                                 && document()->markupServices().queryCommandEnabled(u"undo")));
                                                 }});
    m_commands->add(QStringLiteral("Redo"),
                    {.exec = [this](const QVariant &) { return redo(); }, .enabled = [this] { return canRedo(); }});
    // Enter's paragraph break, for callers that are not the keyboard.
    m_commands->add(QStringLiteral("InsertParagraph"),
                    {.exec = [this](const QVariant &) { return insertParagraphBreak(); },
                     .enabled = [this] { return isEditable(m_selection->focus()); }});
    m_commands->add(QStringLiteral("AtomicSelection"), {.exec =
                                                            [this](const QVariant &value) {
                                                                // With no value given the option turns on.
                                                                // AutoUrlDetect below is the other way round: no
                                                                // value turns it off.
                                                                m_atomicSelection = !value.isValid() || value.toBool();
                                                                return true;
                                                            },
                                                        .state = [this] { return m_atomicSelection; }});
    m_commands->add(QStringLiteral("AutoUrlDetect"), {.exec =
                                                          [this](const QVariant &value) {
                                                              m_autoUrlDetect = value.isValid() && value.toBool();
                                                              return true;
                                                          },
                                                      .state = [this] { return m_autoUrlDetect; }});
}

// An id without a name returns false without running anything.
bool Editor::execCommand(int id, const QVariant &value)
{
    const QString name = CommandTable::nameOf(id);
    return !name.isEmpty() && execCommand(name, value);
}

bool Editor::execCommand(const QString &command, const QVariant &value)
{
    return m_commands->exec(command, value);
}

bool Editor::queryCommandEnabled(const QString &command) const
{
    return m_commands->isEnabled(command);
}

bool Editor::queryCommandState(const QString &command) const
{
    return m_commands->state(command);
}

QVariant Editor::queryCommandValue(const QString &command) const
{
    return m_commands->value(command);
}

// ---------------------------------------------------------------- events

EditorEvent Editor::keyEvent(EditorEvent::Type type, const QKeyEvent *e, int code) const
{
    EditorEvent ev;
    ev.type = type;
    ev.keyCode = code;
    ev.ctrl = e->modifiers() & Qt::ControlModifier;
    ev.shift = e->modifiers() & Qt::ShiftModifier;
    ev.alt = e->modifiers() & Qt::AltModifier;
    ev.srcElement = elementAtCaret();
    ev.clientPos = topLeftPixel(caretRectAt(m_selection->focus()));
    ev.screenPos = m_view->viewport()->mapToGlobal(ev.clientPos);
    return ev;
}

EditorEvent Editor::mouseEvent(EditorEvent::Type type, const QMouseEvent *e) const
{
    return mouseEvent(type, e->position().toPoint(), e->globalPosition().toPoint(), e->button(), e->modifiers());
}

// Mouse events carry the element the layout finds under the point.
EditorEvent Editor::mouseEvent(EditorEvent::Type type, const QPoint &pos, const QPoint &globalPos, Qt::MouseButton button,
                               Qt::KeyboardModifiers mods) const
{
    EditorEvent ev;
    ev.type = type;
    ev.button = button;
    ev.ctrl = mods & Qt::ControlModifier;
    ev.shift = mods & Qt::ShiftModifier;
    ev.alt = mods & Qt::AltModifier;
    ev.srcElement = m_view->rendered()->elementFromPoint(QPointF(pos));
    ev.clientPos = pos;
    ev.screenPos = globalPos;
    return ev;
}

// With no hooks every event proceeds. A false from preHandle or from translateAccelerator stops
// the built-in handling.
bool Editor::fire(EditorEvent &event, bool accelerator)
{
    if (!m_hooks)
        return true;
    return accelerator ? m_hooks->translateAccelerator(event) : m_hooks->preHandle(event);
}

void Editor::notify(const EditorEvent &event)
{
    if (m_hooks)
        m_hooks->postNotify(event);
}

// KeyDown goes to preHandle and then to the accelerator hook; a refusal from either consumes the
// key. KeyDown is notified before any KeyPress is sent.
bool Editor::handleKeyPress(QKeyEvent *e)
{
    m_selection->revalidate();
    const int vk = keys::virtualKeyCode(e);
    EditorEvent down = keyEvent(EditorEvent::KeyDown, e, vk);
    if (!fire(down))
        return true;
    if (!fire(down, true))
        return true;
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    bool handled = true;
    // Outside editable content only Copy and SelectAll act, and the key press phase below is
    // skipped.
    if (!m_designMode && !isEditable(m_selection->focus())) {
        // read-only: selection keys only
        if (e->matches(QKeySequence::Copy))
            execCommand(QStringLiteral("Copy"));
        else if (e->matches(QKeySequence::SelectAll))
            execCommand(QStringLiteral("SelectAll"));
        else
            handled = false;
        notify(down);
        return handled;
    }
    switch (e->key()) {
    case Qt::Key_Left: moveCaret(ctrl ? Move::WordLeft : Move::Left, shift); break;
    case Qt::Key_Right: moveCaret(ctrl ? Move::WordRight : Move::Right, shift); break;
    case Qt::Key_Up: moveCaret(Move::Up, shift); break;
    case Qt::Key_Down: moveCaret(Move::Down, shift); break;
    case Qt::Key_Home: moveCaret(ctrl ? Move::DocStart : Move::LineStart, shift); break;
    case Qt::Key_End: moveCaret(ctrl ? Move::DocEnd : Move::LineEnd, shift); break;
    case Qt::Key_PageUp: moveCaret(Move::PageUp, shift); break;
    case Qt::Key_PageDown: moveCaret(Move::PageDown, shift); break;
    // Ctrl+Backspace and Ctrl+Delete delete a word. Shift+Delete cuts, Ctrl+Insert copies and
    // Shift+Insert pastes.
    case Qt::Key_Backspace: deleteBackward(ctrl); break;
    case Qt::Key_Delete:
        if (shift)
            execCommand(QStringLiteral("Cut"));
        else
            deleteForward(ctrl);
        break;
    case Qt::Key_Insert:
        if (ctrl)
            execCommand(QStringLiteral("Copy"));
        else if (shift)
            execCommand(QStringLiteral("Paste"));
        break;
    default:
        handled = false;
        // Ctrl shortcuts are matched on the virtual key, compared with upper-case letters.
        // Ctrl+Alt combinations are left alone.
        if (ctrl && !(mods & Qt::AltModifier)) {
            handled = true;
            switch (vk) {
            case 'A': execCommand(QStringLiteral("SelectAll")); break;
            case 'C': execCommand(QStringLiteral("Copy")); break;
            case 'X': execCommand(QStringLiteral("Cut")); break;
            case 'V': execCommand(QStringLiteral("Paste")); break;
            case 'Z': execCommand(QStringLiteral("Undo")); break;
            case 'Y': execCommand(QStringLiteral("Redo")); break;
            default: handled = false;
            }
        }
        break;
    }
    notify(down);
    // the key press of a key that makes one
    const int code = keys::keyPressCode(e);
    // Keys that produce no key press report whether they were handled. Tab is claimed even when
    // nothing acted on it.
    if (!code)
        return handled || e->key() == Qt::Key_Tab;
    const QString text = e->text();
    // Enter, line feed, Escape and Ctrl control codes send one press event. Only code 13 edits:
    // Shift gives a line break and a plain press a paragraph break.
    if (code == 13 || code == 10 || code == 27 || (ctrl && code < 32)) {
        EditorEvent press = keyEvent(EditorEvent::KeyPress, e, code);
        if (fire(press)) {
            if (code == 13)
                shift ? insertLineBreak() : insertParagraphBreak();
            notify(press);
        }
        return true;
    }
    // one key press per character typed
    for (const QChar c : text) {
        // Control characters and DEL are skipped. Each other character gets its own press event,
        // and a refused one is not inserted.
        if (c.unicode() < 32 || c.unicode() == 127)
            continue;
        EditorEvent press = keyEvent(EditorEvent::KeyPress, e, c.unicode());
        press.text = c;
        if (!fire(press))
            continue;
        insertText(QString(c));
        notify(press);
    }
    return true;
}

bool Editor::handleKeyRelease(QKeyEvent *e)
{
    EditorEvent up = keyEvent(EditorEvent::KeyUp, e, keys::virtualKeyCode(e));
    if (!fire(up) || !fire(up, true))
        return true;
    notify(up);
    return true;
}

// Walks up from the hit element. IMG and HR are selected as objects, and so is an element with
// atomicselection while that option is on. A table is selected only when the table itself was hit,
// not a cell. The walk stops at the first other block. Example: a click on text in a SPAN inside a
// plain P gives null.
Element *Editor::controlTarget(Element *hit) const
{
    for (Element *e = hit; e; e = e->parentElement()) {
        if (e->hasTagName(QLatin1StringView("img")) || e->hasTagName(QLatin1StringView("hr")))
            return e;
        if (m_atomicSelection && e->hasAttribute(u"atomicselection"))
            return e;
        if (e->hasTagName(QLatin1StringView("table")))
            return e == hit ? e : nullptr;  // inside a cell the caret goes in the text
        if (edit::isBlock(e) && !e->hasTagName(QLatin1StringView("table")))
            break;
    }
    return nullptr;
}

bool Editor::handleMousePress(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    EditorEvent ev = mouseEvent(EditorEvent::MouseDown, e);
    if (!fire(ev))
        return true;
    if (e->button() == Qt::LeftButton && !edit::isUnselectable(ev.srcElement)) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A press within the double-click interval of the last double click counts as a third
        // click.
        const bool triple = now - m_lastDoubleClick < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        // Shift+click on an object extends the text selection instead of selecting the object.
        if (Element *control = controlTarget(ev.srcElement); control && !(e->modifiers() & Qt::ShiftModifier)) {
            m_selection->selectControl(control);
        } else {
            const DisplayPointer dp = displayPointerFromPoint(pos);
            if (!dp.isNull()) {
                m_goalX = -1;
                // A third click selects the text of the block under the point. Shift extends from
                // the anchor. A plain click places the caret and starts a drag.
                if (triple) {
                    // the paragraph
                    Element *blk = edit::blockOf(dp.position.node, document()->body());
                    TextRange r(document(), document()->body(), m_view);
                    r.moveToElementText(blk);
                    setSelection(r.start(), r.end());
                } else if (e->modifiers() & Qt::ShiftModifier) {
                    setSelection(m_selection->anchor(), dp.position);
                } else {
                    setCaretPosition(dp.position);
                    m_dragging = true;
                }
            }
        }
    }
    // The view takes focus on every press, even one a hook refused to handle further.
    m_view->setFocus(Qt::MouseFocusReason);
    notify(ev);
    return true;
}

bool Editor::handleMouseMove(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    EditorEvent ev = mouseEvent(EditorEvent::MouseMove, pos, e->globalPosition().toPoint(), Qt::NoButton, e->modifiers());
    if (!fire(ev))
        return true;
    // The selection grows only during a drag begun by a plain press, and only while the left
    // button is held.
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        const DisplayPointer dp = displayPointerFromPoint(pos);
        if (!dp.isNull())
            setSelection(m_selection->anchor(), dp.position);
    }
    notify(ev);
    return true;
}

bool Editor::handleMouseRelease(QMouseEvent *e, bool clicked, Element *clickTarget)
{
    // The drag ends before any hook runs, so a refused release still ends it.
    m_dragging = false;
    EditorEvent ev = mouseEvent(EditorEvent::MouseUp, e);
    if (fire(ev))
        notify(ev);
    if (clicked) {
        EditorEvent click = mouseEvent(EditorEvent::Click, e);
        // The click goes to the target the caller passes, not to the element under the release
        // point.
        click.srcElement = clickTarget;
        if (fire(click))
            notify(click);
    }
    return true;
}

bool Editor::handleMouseDoubleClick(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    EditorEvent ev = mouseEvent(EditorEvent::DoubleClick, e);
    if (!fire(ev))
        return true;
    // The time is stored for the triple-click test in handleMousePress.
    m_lastDoubleClick = QDateTime::currentMSecsSinceEpoch();
    if (e->button() == Qt::LeftButton && !edit::isUnselectable(ev.srcElement) && !controlTarget(ev.srcElement)) {
        const DisplayPointer dp = displayPointerFromPoint(pos);
        if (!dp.isNull()) {
            TextRange r(document(), document()->body(), m_view);
            r.setRange(dp.position, dp.position);
            // When expanding finds no word, the range is moved back one character. Only a single
            // character that is not a line end is then taken as part of a word.
            if (!r.expand(QStringLiteral("word")) && r.isCollapsed()) {
                // At the end of a line's last word the word before is meant;
                // the break after it is no word.
                TextRange back = r;
                back.moveStart(QStringLiteral("character"), -1);
                const QString t = back.text();
                if (t.size() == 1 && t[0] != u'\n' && t[0] != u'\r') {
                    back.expand(QStringLiteral("word"));
                    r = back;
                }
            }
            // The blank after the word goes with it only inside the element
            // the word ends in: a coloured word before a plain blank is
            // selected alone, so that the selection reads the word's format.
            TextRange word = r;
            QString text = word.text();
            // moveEnd returns -1 when it moved one character back. Example: in "red " where "red"
            // is in a SPAN and the blank lies after it, trimming puts the end inside the SPAN.
            // Since that container differs, the trimmed range is used and "red" is selected alone.
            while (!text.isEmpty() && text.back().isSpace() && word.moveEnd(QStringLiteral("character"), -1) == -1)
                text.chop(1);
            if (!word.isCollapsed() && word.end().container() != r.end().container())
                r = word;
            setSelection(r.start(), r.end());
        }
    }
    notify(ev);
    return true;
}

bool Editor::handleContextMenu(QContextMenuEvent *e)
{
    EditorEvent ev = mouseEvent(EditorEvent::ContextMenu, e->pos(), e->globalPos(), Qt::RightButton, e->modifiers());
    // Returns false when a hook stops the event.
    if (!fire(ev))
        return false;
    notify(ev);
    return true;
}

void Editor::inputLanguageChanged()
{
    // This event carries no key or position, only the element at the caret.
    EditorEvent ev;
    ev.type = EditorEvent::InputLanguageChange;
    ev.srcElement = elementAtCaret();
    if (fire(ev))
        notify(ev);
}

void Editor::handleInputMethod(QInputMethodEvent *e)
{
    m_selection->revalidate();
    // committed text: each character a key press, as typing gives
    for (const QChar c : e->commitString()) {
        EditorEvent press;
        press.type = EditorEvent::KeyPress;
        press.keyCode = c.unicode();
        press.text = c;
        press.srcElement = elementAtCaret();
        press.clientPos = topLeftPixel(caretRectAt(m_selection->focus()));
        press.screenPos = m_view->viewport()->mapToGlobal(press.clientPos);
        if (!fire(press))
            continue;
        insertText(QString(c));
        notify(press);
    }
    m_preedit = e->preeditString();
    // Without a Cursor attribute the preedit cursor sits at the preedit's end.
    m_preeditCursor = int(m_preedit.size());
    for (const auto &a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = a.start;
    m_view->viewport()->update();
    e->accept();
}

QVariant Editor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const DomPosition focus = m_selection->focus();
    switch (query) {
    case Qt::ImEnabled:
        // Reports enabled in design mode or when the focus is editable.
        return m_designMode || isEditable(focus);
    case Qt::ImCursorRectangle: {
        const QRectF r = caretRectAt(focus);
        // Moved from viewport to view coordinates and widened by 1 px, so a zero-width caret still
        // gives a non-empty rectangle.
        return QRectF(r.translated(m_view->viewport()->pos())).toAlignedRect().adjusted(0, 0, 1, 0);
    }
    case Qt::ImFont:
        return focus.container() ? focus.container()->computedStyle().font() : QFont();
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImCurrentSelection: {
        // The paragraph at the caret. While the whole text index is stale
        // (after each key) it is read from the caret's block alone, when
        // the block's flow holds both ends: lined by breaks, it has the
        // same paragraph.
        const DomPosition anchorAt = m_selection->anchor();
        // A block-local flow is used only when the block holds both the focus and the anchor, and
        // it maps both of them directly. Otherwise the full flow is built or reused.
        std::optional<TextFlow> local;
        if (!flowIsCurrent()) {
            if (Element *block = TextFlow::shownBlockOf(document()->body(), focus);
                block && block->contains(anchorAt.node)) {
                local.emplace(block);
                if (!local->placesDirectly(focus) || !local->placesDirectly(anchorAt))
                    local.reset();
            }
        }
        const TextFlow &f = local ? *local : flow();
        const int at = f.indexOf(focus), anchor = f.indexOf(anchorAt);
        // The paragraph runs between '\n' characters of the flow. Example: flow "ab\ncdef", focus
        // 5, anchor 1: s=3 and z=7, the text is "cdef", the cursor is 2, the anchor clamps from -2
        // to 0, and the selection is mid(1, 4) = "b\ncd".
        int s = at, z = at;
        while (s > 0 && f.text()[s - 1] != u'\n')
            --s;
        while (z < f.length() && f.text()[z] != u'\n')
            ++z;
        if (query == Qt::ImSurroundingText)
            return f.text().mid(s, z - s);
        if (query == Qt::ImCursorPosition)
            return at - s;
        if (query == Qt::ImAnchorPosition)
            return qBound(0, anchor - s, z - s);
        return f.text().mid(qMin(at, anchor), qAbs(at - anchor));
    }
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- painting

void Editor::restartBlink()
{
    // The caret is always shown solid after a restart. The timer runs only while the caret is
    // shown, the view has focus and the focus is editable, and the whole viewport is repainted.
    m_caretBlinkOn = true;
    if (m_caretShown && m_view->hasFocus() && isEditable(m_selection->focus()))
        m_blink.start();
    else
        m_blink.stop();
    m_view->viewport()->update();
}

// The three modes exclude each other: selected objects get a dashed box with handles, a range gets
// a translucent highlight over its client rects, and a collapsed selection gets the preedit and
// the caret.
void Editor::paintOverlay(QPainter *p)
{
    if (!document() || !document()->body())
        return;
    m_selection->revalidate();
    RenderedDocument *rd = m_view->rendered();
    const QColor highlight(51, 102, 204, 110);
    if (!m_selection->controls().isEmpty()) {
        for (Element *e : m_selection->controls()) {
            const QRectF r = rd->getBoundingClientRect(e);
            p->setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(-1, -1, 0, 0));
            // grab handles at the corners and the middles of the sides
            p->setPen(Qt::black);
            p->setBrush(Qt::white);
            // A 3×3 grid of 6 px squares on the corners and side middles, with the centre skipped:
            // 8 handles.
            const qreal xs[] = {r.left(), r.center().x(), r.right()};
            const qreal ys[] = {r.top(), r.center().y(), r.bottom()};
            for (qreal x : xs)
                for (qreal y : ys)
                    if (x != r.center().x() || y != r.center().y())
                        p->drawRect(QRectF(x - 3, y - 3, 6, 6));
        }
        return;
    }
    if (!m_selection->isCollapsed()) {
        const DomPosition s = m_selection->start(), e = m_selection->end();
        for (const QRectF &r : rd->getClientRects(s.node, s.offset, e.node, e.offset))
            p->fillRect(r, highlight);
        return;
    }
    const QRectF caret = caretRectAt(m_selection->focus());
    if (caret.height() <= 0)
        return;
    // The preedit is drawn in a white box at the caret, underlined, and grows leftward for
    // right-to-left text. The box width is the text's advance in the container's font.
    if (!m_preedit.isEmpty()) {
        Element *c = m_selection->focus().container();
        const QFont font = c ? c->computedStyle().font() : QFont();
        QFontMetricsF fm(font);
        const bool rtl = m_preedit.isRightToLeft();
        const qreal w = fm.horizontalAdvance(m_preedit);
        const QRectF box(rtl ? caret.x() - w : caret.x(), caret.top(), w, caret.height());
        p->fillRect(box, Qt::white);
        p->setFont(font);
        p->setPen(Qt::black);
        p->drawText(box, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_preedit);
        p->drawLine(QPointF(box.left(), box.bottom() - 1), QPointF(box.right(), box.bottom() - 1));
    }
    // The caret is 1 px wide and drawn only on the on phase of a blink, while shown and editable.
    if (m_caretShown && m_caretBlinkOn && isEditable(m_selection->focus()))
        p->fillRect(QRectF(caret.x(), caret.top(), 1, caret.height()), Qt::black);
}

// ---------------------------------------------------------------- caret

DomPosition Caret::position() const
{
    // The caret is the selection's focus. Moving it collapses the selection through setCaret.
    return m_editor->selection()->focus();
}

void Caret::moveTo(const DomPosition &p, bool scroll)
{
    m_editor->selection()->setCaret(p);
    if (scroll)
        m_editor->scrollCaretIntoView();
}

void Caret::moveToDisplayPointer(const DisplayPointer &dp, bool scroll)
{
    // Drops the pointer's line-end flag: only the position is kept.
    moveTo(dp.position, scroll);
}

void Caret::moveToPointer(const MarkupPointer &pointer, bool scroll)
{
    // An unpositioned pointer leaves the caret where it is.
    if (pointer.isPositioned())
        moveTo({pointer.container(), pointer.offset()}, scroll);
}

DisplayPointer Caret::displayPointer() const
{
    // A pointer from here is never marked as at a line's end.
    return {position(), false};
}

bool Caret::insertText(const QString &text)
{
    return m_editor->insertText(text);
}

QRectF Caret::rect() const
{
    return m_editor->caretRectAt(position());
}

QRect Caret::screenRect() const
{
    const QRect r = rect().toAlignedRect();
    // Only the top-left corner is mapped to global coordinates; the size is kept.
    return QRect(m_editor->view()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

bool Caret::isVisible() const
{
    return m_editor->m_caretShown;
}

void Caret::show()
{
    // Showing or hiding sets the flag and restarts the blink, which starts or stops the timer to
    // match.
    m_editor->m_caretShown = true;
    m_editor->restartBlink();
}

void Caret::hide()
{
    m_editor->m_caretShown = false;
    m_editor->restartBlink();
}

} // namespace mirevo::engine

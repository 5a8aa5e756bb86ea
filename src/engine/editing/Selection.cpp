/*
 * Keeps an editing view's selection in two stores: the text ends live in the current document's
 * markup services (the selection-anchor pointer for the anchor, the caret for the focus), and
 * selected objects are held as element handles in m_controls. Readers rebuild positions from those
 * pointers on every call and filter the handles by document, so the selection follows whatever
 * document the view shows. setPositions, selectControls and empty update both stores and emit
 * changed, while place and revalidate move the ends silently.
 */
#include "engine/editing/Selection.h"

#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/view/HtmlView.h"

namespace mirevo::engine {

Selection::Selection(HtmlView *view)
    : QObject(view), m_view(view)
{
}

namespace {

// An unpositioned pointer becomes the null position, so callers can test isNull instead of asking
// the pointer.
DomPosition positionOf(const MarkupPointer &p)
{
    return p.isPositioned() ? DomPosition{p.container(), p.offset()} : DomPosition{};
}

} // namespace

// Without a document both ends read as null, as they do in focus below.
DomPosition Selection::anchor() const
{
    Document *doc = m_view->document();
    return doc ? positionOf(doc->markupServices().selectionAnchor()) : DomPosition{};
}

DomPosition Selection::focus() const
{
    Document *doc = m_view->document();
    return doc ? positionOf(doc->markupServices().caret()) : DomPosition{};
}

// A null position unpositions its pointer rather than moving it. Neither m_controls nor the
// changed signal is touched, so callers decide both.
void Selection::place(const DomPosition &anchor, const DomPosition &focus)
{
    Document *doc = m_view->document();
    if (!doc)
        return;
    MarkupServices &ms = doc->markupServices();
    if (anchor.isNull())
        ms.selectionAnchor().unposition();
    else
        ms.selectionAnchor().moveTo(anchor.node, anchor.offset);
    if (focus.isNull())
        ms.caret().unposition();
    else
        ms.caret().moveTo(focus.node, focus.offset);
}

QList<Element *> Selection::controls() const
{
    QList<Element *> out;
    const Document *doc = m_view->document();
    // Handles whose element was freed give null and are skipped along with elements now owned by
    // another document; the order of selection is kept.
    for (const ElementHandle &h : m_controls)
        if (Element *e = h.get(); e && e->ownerDocument() == doc)
            out.append(e); // one moved to another document is no longer selected
    return out;
}

// Any live object makes this a Control selection whatever the text ends say; otherwise an empty
// stretch counts as None.
Selection::Kind Selection::kind() const
{
    if (!controls().isEmpty())
        return Control;
    return isCollapsed() ? None : Text;
}

QString Selection::type() const
{
    switch (kind()) {
    case Control:
        return QStringLiteral("Control");
    case Text:
        return QStringLiteral("Text");
    case None:
        break;
    }
    return QStringLiteral("None");
}

// On a tie start gives the anchor and end gives the focus, which are then the same point.
DomPosition Selection::start() const
{
    const DomPosition a = anchor(), f = focus();
    return comparePositions(a, f) <= 0 ? a : f;
}

DomPosition Selection::end() const
{
    const DomPosition a = anchor(), f = focus();
    return comparePositions(a, f) <= 0 ? f : a;
}

// Equal ends are collapsed at once; distinct ends may still enclose nothing, which is left to the
// range built by createRange.
bool Selection::isCollapsed() const
{
    if (anchor() == focus())
        return true;
    return createRange().isCollapsed();
}

// The range is scoped to the body, or to the document element when there is no body. For objects
// it spans only the first live one, from before it to after it; the rest are left to
// createControlRange.
TextRange Selection::createRange() const
{
    Document *doc = m_view->document();
    Element *scope = doc ? doc->body() : nullptr;
    if (!scope)
        scope = doc ? doc->documentElement() : nullptr;
    TextRange r(doc, scope, m_view);
    if (Element *e = controls().value(0)) {
        r.setRange(DomPosition::before(e), DomPosition::after(e));
        return r;
    }
    r.setRange(start(), end());
    return r;
}

ControlRange Selection::createControlRange() const
{
    return ControlRange(controls());
}

void Selection::clear()
{
    m_view->deleteSelection();
}

// For objects the caret goes before the first stored handle's element if it still exists, has a
// parent and belongs to the view's document; otherwise the ends are left as they were. changed is
// emitted in every case, even when nothing moved.
void Selection::empty()
{
    if (!m_controls.isEmpty()) {
        Element *e = m_controls.front().get();
        m_controls.clear();
        if (e && e->parentNode() && e->ownerDocument() == m_view->document())
            place(DomPosition::before(e), DomPosition::before(e));
    } else {
        const DomPosition s = start();
        place(s, s);
    }
    emit changed();
}

void Selection::setCaret(const DomPosition &p)
{
    setPositions(p, p);
}

// Both ends are clamped to the document element first. An unchanged text selection returns with no
// signal, but a control selection is always replaced because m_controls must be cleared.
void Selection::setPositions(const DomPosition &anchor, const DomPosition &focus)
{
    Element *root = m_view->document() ? m_view->document()->documentElement() : nullptr;
    const DomPosition a = anchor.clamped(root), f = focus.clamped(root);
    if (a == this->anchor() && f == this->focus() && m_controls.isEmpty())
        return;
    m_controls.clear();
    place(a, f);
    emit changed();
}

void Selection::selectControl(Element *element)
{
    selectControls(element ? QList<Element *>{element} : QList<Element *>{});
}

// Every element is stored, but the text ends wrap only the first, matching what createRange
// reports.
void Selection::selectControls(const QList<Element *> &elements)
{
    if (elements.isEmpty()) {
        empty();
        return;
    }
    m_controls.clear();
    for (Element *e : elements)
        m_controls.append(e);
    place(DomPosition::before(elements.front()), DomPosition::after(elements.front()));
    emit changed();
}

// Reached only through the friend Editor. It drops handles whose element is gone or moved to
// another document and clamps the ends to the current document element, moving them only when
// clamping changed one; no changed signal is sent.
void Selection::revalidate()
{
    Document *doc = m_view->document();
    Element *root = doc ? doc->documentElement() : nullptr;
    m_controls.removeIf([doc](const ElementHandle &e) { return !e || e->ownerDocument() != doc; });
    const DomPosition a = anchor(), f = focus();
    const DomPosition ca = a.clamped(root), cf = f.clamped(root);
    if (ca != a || cf != f)
        place(ca, cf);
}

} // namespace mirevo::engine

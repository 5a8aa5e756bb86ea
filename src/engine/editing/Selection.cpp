#include "engine/editing/Selection.h"

#include "engine/dom/Document.h"
#include "engine/view/HtmlView.h"

namespace mirevo::engine {

Selection::Selection(HtmlView *view)
    : QObject(view), m_view(view)
{
}

Selection::Kind Selection::kind() const
{
    if (!m_controls.isEmpty())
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

DomPosition Selection::start() const
{
    return comparePositions(m_anchor, m_focus) <= 0 ? m_anchor : m_focus;
}

DomPosition Selection::end() const
{
    return comparePositions(m_anchor, m_focus) <= 0 ? m_focus : m_anchor;
}

bool Selection::isCollapsed() const
{
    if (m_anchor == m_focus)
        return true;
    return createRange().isCollapsed();
}

TextRange Selection::createRange() const
{
    Document *doc = m_view->document();
    Element *scope = doc ? doc->body() : nullptr;
    if (!scope)
        scope = doc ? doc->documentElement() : nullptr;
    TextRange r(doc, scope, m_view);
    if (!m_controls.isEmpty()) {
        Element *e = m_controls.front();
        r.setRange(DomPosition::before(e), DomPosition::after(e));
        return r;
    }
    r.setRange(start(), end());
    return r;
}

ControlRange Selection::createControlRange() const
{
    return ControlRange(m_controls);
}

void Selection::clear()
{
    m_view->deleteSelection();
}

void Selection::empty()
{
    if (!m_controls.isEmpty()) {
        Element *e = m_controls.front();
        m_controls.clear();
        if (e->parentNode())
            m_anchor = m_focus = DomPosition::before(e);
    } else {
        m_focus = m_anchor = start();
    }
    emit changed();
}

void Selection::setCaret(const DomPosition &p)
{
    setPositions(p, p);
}

void Selection::setPositions(const DomPosition &anchor, const DomPosition &focus)
{
    Element *root = m_view->document() ? m_view->document()->documentElement() : nullptr;
    const DomPosition a = anchor.clamped(root), f = focus.clamped(root);
    if (a == m_anchor && f == m_focus && m_controls.isEmpty())
        return;
    m_controls.clear();
    m_anchor = a;
    m_focus = f;
    emit changed();
}

void Selection::selectControl(Element *element)
{
    selectControls(element ? QList<Element *>{element} : QList<Element *>{});
}

void Selection::selectControls(const QList<Element *> &elements)
{
    if (elements.isEmpty()) {
        empty();
        return;
    }
    m_controls = elements;
    m_anchor = DomPosition::before(elements.front());
    m_focus = DomPosition::after(elements.front());
    emit changed();
}

void Selection::revalidate()
{
    Document *doc = m_view->document();
    Element *root = doc ? doc->documentElement() : nullptr;
    m_controls.removeIf([](Element *e) { return !e->isConnected(); });
    m_anchor = m_anchor.clamped(root);
    m_focus = m_focus.clamped(root);
}

} // namespace mirevo::engine

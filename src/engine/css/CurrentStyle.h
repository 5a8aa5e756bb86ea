#pragma once

#include <QString>

namespace mirevo::engine {

class Element;

// Cascaded values of an element as written in the style sheets and the
// style attribute, with inherited properties taken from the ancestors and
// unset ones as the engine reports them: margins and sizes "auto",
// line-height "normal", border widths "medium", font weights as numbers
// ("400", "700"), border/padding/margin shorthands as one value when all
// sides agree, else "top right bottom left". Unknown properties ("bgfx")
// read back as written. A cheap value object; read it right away.
class CurrentStyle {
public:
    explicit CurrentStyle(Element *element) : m_element(element) {}

    // Any accepted name form: "fontSize", "font-size", "styleFloat".
    QString getPropertyValue(QStringView name) const;
    QString operator[](QStringView name) const { return getPropertyValue(name); }
    QString getAttribute(QStringView name) const { return getPropertyValue(name); }
    // True when a rule or the style attribute sets the property on this
    // element (or, for inherited ones, on an ancestor).
    bool hasAttribute(QStringView name) const;

    Element *element() const { return m_element; }

private:
    Element *m_element;
};

} // namespace mirevo::engine

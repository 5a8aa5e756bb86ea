#pragma once

#include "engine/dom/Node.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace mirevo::engine {

class CssStyleDeclaration;
class CurrentStyle;
struct ComputedStyle;
class StyleSheet;
struct CascadedStyle;

struct Attribute {
    QString name;  // as written in the source ("DefaultWidth")
    QString value;
};

// An HTML element. Tag names are kept in lower case internally; tagName()
// gives them in capitals as the DOM does. Attribute names are matched
// without regard to case and keep the case they were first written with.
class Element final : public Node {
public:
    ~Element() override;

    QString tagName() const;                  // "DIV"
    const QString &localName() const { return m_localName; } // "div"
    bool hasTagName(QLatin1StringView lowerName) const { return m_localName == lowerName; }

    // Attributes, in source order.
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    bool hasAttribute(QStringView name) const;
    QString getAttribute(QStringView name) const; // empty when absent
    const QString *attributeValue(QStringView name) const; // nullptr when absent
    void setAttribute(const QString &name, const QString &value);
    bool removeAttribute(QStringView name);

    QString id() const { return getAttribute(u"id"); }
    void setId(const QString &id) { setAttribute(QStringLiteral("id"), id); }
    QString className() const { return getAttribute(u"class"); }
    void setClassName(const QString &name);
    bool hasClass(QStringView name) const; // without regard to case

    // The number that names this element for as long as its document lives
    // (never reused, kept through removal and re-insertion).
    int uniqueNumber() const { return m_uniqueNumber; }

    // Element navigation.
    ElementList children() const;                 // element children
    Element *firstElementChild() const;
    Element *nextElementSibling() const;
    Element *previousElementSibling() const;
    ElementList all() const;                      // all descendants, document order
    ElementList getElementsByTagName(QStringView tag) const; // "*" for all
    Element *closest(QLatin1StringView lowerTag); // this or nearest ancestor

    // Markup of the content, of the whole element, and its text.
    QString innerHTML() const;
    QString outerHTML() const;
    QString innerText() const;
    // Replaces the content with the fragment parsed in this element's
    // context. Returns false when the element cannot hold markup (void).
    bool setInnerHTML(const QString &html);
    // Replaces the element with the nodes parsed from `html` (in the
    // parent's context). Returns false without a parent.
    bool setOuterHTML(const QString &html);
    // Replaces the content with text; line breaks become BR elements.
    void setInnerText(const QString &text);
    // where: "beforeBegin", "afterBegin", "beforeEnd", "afterEnd" (any case).
    bool insertAdjacentHTML(QStringView where, const QString &html);
    Element *insertAdjacentElement(QStringView where, Element *element);
    bool insertAdjacentText(QStringView where, const QString &text);

    // Inline style object (the style attribute, live both ways).
    CssStyleDeclaration *style();
    // Cascaded values as written ("12pt", "auto", "400").
    CurrentStyle currentStyle();
    // Used values for layout (pixels, colours, fonts). The reference (and
    // the pointers below) stay valid until the document next changes in a
    // way that affects styles; copy what must outlive that.
    const ComputedStyle &computedStyle();
    // Used values of the ::before / ::after box; nullptr when no rule gives
    // it a content.
    const ComputedStyle *beforeStyle();
    const ComputedStyle *afterStyle();
    // The class of like elements whose computed style it shares (see
    // StyleResolver): the same tag, style and pseudo-element rules under
    // like parents. 0 when it was styled on its own.
    quint64 styleClass()
    {
        computedStyle();
        return m_styleClass;
    }

    // The sheet of a STYLE element (nullptr for other elements).
    StyleSheet *sheet();

    // Addresses resolved against the document address: IMG/SCRIPT/INPUT src,
    // A/LINK/AREA href. Empty when the attribute is absent.
    QString src() const;
    QString href() const;
    QString resolvedUrlAttribute(QStringView name) const;

    // Table model. rows(): a TABLE's rows (THEAD, body rows, TFOOT) or a
    // section's rows. cells(): a TR's cells, or all cells of a TABLE.
    ElementList rows() const;
    ElementList cells() const;
    // TABLE, THEAD, TBODY, TFOOT: new TR at `index` (-1 = at the end).
    Element *insertRow(int index = -1);
    bool deleteRow(int index = -1);
    // TR: new TD at `index` (-1 = at the end).
    Element *insertCell(int index = -1);
    bool deleteCell(int index = -1);
    int rowIndex() const;        // TR: position in its table's rows, else -1
    int sectionRowIndex() const; // TR: position in its section
    int cellIndex() const;       // TD/TH: position in its row, else -1
    int colSpan() const;         // at least 1
    int rowSpan() const;
    void setColSpan(int span);
    void setRowSpan(int span);
    Element *table() const;      // the TABLE a row or cell belongs to

    // Void elements (BR, IMG, ...) have no content and no end tag.
    bool isVoidElement() const;

    // Class names in lower case, each once (for selector matching).
    const QStringList &lowerClasses() const;

private:
    friend class Document;
    friend class Node;
    friend class HtmlParser;
    friend class StyleResolver;
    friend class CssStyleDeclaration;
    friend class NodeCodec;
    Element(Document *document, const QString &localName);

    int attributeIndex(QStringView name) const;
    void attributeChanged(const QString &name, const QString *oldValue, int index);
    void invalidateStyle(); // this element and its subtree

    QString m_localName;
    std::vector<Attribute> m_attributes;
    int m_uniqueNumber = 0;

    // Caches, rebuilt on demand.
    mutable QStringList m_lowerClasses;
    mutable bool m_classesValid = false;
    std::unique_ptr<CssStyleDeclaration> m_inlineStyle;
    std::unique_ptr<StyleSheet> m_sheet;
    quint64 m_styleStamp = 0;
    // shared with the elements like this one (see StyleResolver)
    std::shared_ptr<const CascadedStyle> m_cascaded;
    std::shared_ptr<const ComputedStyle> m_computed;
    // The resolver's class of like elements, 0 for none: goes with
    // m_computed (a style taken over from another document comes without it).
    quint64 m_styleClass = 0;
    std::unique_ptr<ComputedStyle> m_before;
    std::unique_ptr<ComputedStyle> m_after;
    bool m_pseudoDone[2] = {false, false};
    bool m_pseudoTextStale = false; // an attribute attr() reads changed since
};

} // namespace mirevo::engine

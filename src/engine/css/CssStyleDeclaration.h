#pragma once

#include "engine/css/CssDeclaration.h"

#include <QString>
#include <vector>

namespace mirevo::engine {

class Element;
class StyleRule;

// A declaration block: a rule's style or an element's inline style.
//
// Property names may be given in CSS form ("margin-top", "MARGIN-TOP") or
// DOM form ("marginTop", "styleFloat", "Color"); they are matched without
// regard to case. Values are kept exactly as written ("12pt", "auto",
// "progid:DXImageTransform.Microsoft.Alpha(opacity=50)"), unknown
// properties ("bgfx") included. Reading a longhand that only a shorthand
// sets ("marginTop" under "margin: 0 auto") gives the shorthand's part.
//
// cssText() writes "NAME: value; NAME: value" with known property names in
// capitals and values and !important markers as written; setting it parses
// the text anew. Setting a property to an empty value removes it.
class CssStyleDeclaration {
public:
    CssStyleDeclaration() = default;

    QString cssText() const;
    void setCssText(const QString &text);

    QString getPropertyValue(QStringView name) const;
    bool hasProperty(QStringView name) const;
    bool isImportant(QStringView name) const;
    // `value` may end in "!important". Empty removes the property.
    void setProperty(QStringView name, const QString &value);
    void setProperty(QStringView name, const QString &value, bool important);
    // Returns the removed value (empty when there was none).
    QString removeProperty(QStringView name);

    // Attribute-style access as the DOM offers it on style objects.
    QString getAttribute(QStringView name) const { return getPropertyValue(name); }
    void setAttribute(QStringView name, const QString &value) { setProperty(name, value); }
    bool removeAttribute(QStringView name) { const bool had = hasProperty(name); removeProperty(name); return had; }

    const std::vector<CssDeclaration> &declarations() const { return m_declarations; }
    int length() const { return int(m_declarations.size()); }
    bool isEmpty() const { return m_declarations.empty(); }

private:
    friend class Element;
    friend class StyleRule;
    friend class StyleSheet;
    friend class StyleResolver;
    void changed(const QString &oldText);
    int lastIndexOf(int property, QStringView name) const;

    std::vector<CssDeclaration> m_declarations;
    Element *m_ownerElement = nullptr; // inline style
    StyleRule *m_ownerRule = nullptr;  // rule style
    bool m_updating = false;
    // inline style: the declarations are those the style attribute reads as
    bool m_readFromAttribute = false;
};

} // namespace mirevo::engine

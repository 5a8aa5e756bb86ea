#pragma once

#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/Selector.h"

#include <QString>

namespace mirevo::engine {

class StyleSheet;

// One rule of a sheet: a single selector (comma groups are split into
// separate rules) and its declaration block.
class StyleRule {
public:
    StyleRule(const QString &selectorText, const QString &declarations);

    // The selector exactly as written (case kept).
    const QString &selectorText() const { return m_selectorText; }
    void setSelectorText(const QString &text);
    const Selector &selector() const { return m_selector; }

    CssStyleDeclaration *style() { return &m_style; }
    const CssStyleDeclaration *style() const { return &m_style; }
    // The declaration text (same as style()->cssText()).
    QString cssText() const { return m_style.cssText(); }
    void setCssText(const QString &text) { m_style.setCssText(text); }

    StyleSheet *parentStyleSheet() const { return m_sheet; }

private:
    friend class StyleSheet;
    friend class CssStyleDeclaration;
    QString m_selectorText;
    Selector m_selector;
    CssStyleDeclaration m_style;
    StyleSheet *m_sheet = nullptr;
};

} // namespace mirevo::engine

/*
 * Builds a rule from its selector and declaration texts. A new selector is taken only when
 * trimmed, non-empty, brace-free and different; the owning sheet's text is synced before the old
 * declaration text is captured and the sheet is told.
 */
#include "engine/css/StyleRule.h"

#include "engine/css/CssParser.h"
#include "engine/css/StyleSheet.h"

namespace mirevo::engine {

StyleRule::StyleRule(const QString &selectorText, const QString &declarations)
    : m_selectorText(selectorText), m_selector(Selector::parse(selectorText))
{
    m_style.m_ownerRule = this;
    m_style.m_declarations = CssParser::parseDeclarations(declarations);
}

void StyleRule::setSelectorText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_selectorText || trimmed.isEmpty() || trimmed.contains(u'{') || trimmed.contains(u'}'))
        return;
    if (m_sheet)
        m_sheet->syncSourceText();
    const QString old = m_style.cssText();
    m_selectorText = trimmed;
    m_selector = Selector::parse(trimmed);
    if (m_sheet) {
        m_sheet->selectorsChanged();
        m_sheet->ruleChanged(this, old, StyleSheet::RuleChange::Selector);
    }
}

} // namespace mirevo::engine

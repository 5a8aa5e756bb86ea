#pragma once

#include "engine/css/StyleRule.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace mirevo::engine {

class Element;

// The sheet of a STYLE element: its rules in order. A StyleRule pointer
// stays valid as long as the sheet; a rule taken out (removeRule, a new
// text) no longer belongs to the sheet and its changes go nowhere.
// Changes made here are
// written back into the STYLE element's text when it is next read or
// saved; changing that text re-reads the rules (this object stays).
class StyleSheet {
public:
    explicit StyleSheet(Element *owner = nullptr);
    ~StyleSheet();

    Element *ownerElement() const { return m_owner; }

    int ruleCount() const { return int(m_rules.size()); }
    StyleRule *rule(int index) const;
    QList<StyleRule *> rules() const;

    // Appends (index -1) or inserts one rule per selector of a comma group;
    // returns the index of the first rule added, -1 when the selector text
    // is empty.
    int addRule(const QString &selector, const QString &declarations, int index = -1);
    bool removeRule(int index);

    // The last rule whose selector text equals `selectorText` (exactly, or
    // without regard to case); nullptr when none. Looked up in an index
    // kept with the rules, so the cost does not grow with the sheet.
    StyleRule *lastRuleWithSelector(QStringView selectorText,
                                    Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // The whole text: each rule as "selector {declarations}" on its own line.
    QString cssText() const;
    void setCssText(const QString &text);

    // Makes `text` the STYLE element's text when its rules differ from the
    // sheet's by one rule appended, the last one taken out or one rule's
    // declarations: that rule alone changes, as if changed through this
    // sheet (only its elements are restyled), and the text stays exactly as
    // given. False, with nothing changed, for any other difference or when
    // the element holds anything but one text.
    bool takeTextAsOneRuleChange(const QString &text);

    // Media and @-rules that are not style rules are kept as text here so
    // that a rewrite of the sheet does not lose them.
    const QStringList &otherRules() const { return m_otherRules; }

private:
    friend class CssStyleDeclaration;
    friend class StyleRule;
    friend class Element;
    friend class Text;
    friend class Document;
    void parse(const QString &text);
    // kind: how `rule` changed (its declarations, its selector, or it was
    // appended); with a null rule the whole sheet changed.
    enum class RuleChange { Declarations, Selector, Appended, RemovedLast };
    void ruleChanged(StyleRule *rule, const QString &oldText, RuleChange kind = RuleChange::Declarations);
    void sheetChanged(const QString &oldText);
    // Brings the STYLE element's text up to the rules (before a change
    // that reports the text as it stood).
    void syncSourceText();
    void sourceTextChanged(const QString &text); // from the STYLE element
    bool textDirty() const { return m_textDirty; }
    void takeOverText();
    void selectorsChanged() { m_indexValid = m_foldedIndexValid = false; }
    void buildIndex(bool folded) const;

    Element *m_owner;
    std::vector<std::unique_ptr<StyleRule>> m_rules;
    // Rules replaced or removed stay allocated (detached from the sheet)
    // until the sheet dies, so a caller's pointer never dangles.
    std::vector<std::unique_ptr<StyleRule>> m_retired;
    QStringList m_otherRules;
    std::vector<int> m_otherRulePositions; // style rules before each other rule
    bool m_textDirty = false;
    // The element's text is what the sheet wrote (not the document's text
    // as written), so changes of one rule can be replayed rule by rule.
    bool m_textWritten = false;
    // Selector text -> last rule with it; made on first lookup.
    mutable QHash<QString, StyleRule *> m_index, m_foldedIndex;
    mutable bool m_indexValid = false, m_foldedIndexValid = false;
};

} // namespace mirevo::engine

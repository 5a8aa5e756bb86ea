/*
 * Holds the rules of one sheet in order, with the other rules of its text and the rule index each
 * is written before, and writes them back as text. Dropped rules move to m_retired and stay alive.
 * addRule, removeRule, setCssText and rule edits end in ruleChanged, which makes the owner's sole
 * text child read from this sheet and sends the document a StyleSheetChanged record, naming one
 * rule when it can. Lookups by selector text use two lazily built indexes, one case-folded.
 */
#include "engine/css/StyleSheet.h"

#include "engine/css/CssParser.h"
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"

#include <algorithm>

namespace mirevo::engine {

StyleSheet::StyleSheet(Element *owner) : m_owner(owner) {}

StyleSheet::~StyleSheet() = default;

StyleRule *StyleSheet::rule(int index) const
{
    // Any index out of range, negative included, gives nullptr.
    return index >= 0 && index < ruleCount() ? m_rules[size_t(index)].get() : nullptr;
}

QList<StyleRule *> StyleSheet::rules() const
{
    QList<StyleRule *> out;
    out.reserve(ruleCount());
    for (const auto &r : m_rules)
        out.append(r.get());
    return out;
}

// Old rules move to m_retired, so pointers to them stay valid, and lose their sheet, so their
// selector edits no longer reach it. No change is told here.
void StyleSheet::parse(const QString &text)
{
    selectorsChanged();
    m_textWritten = false;
    for (auto &r : m_rules) {
        r->m_sheet = nullptr;
        m_retired.push_back(std::move(r));
    }
    m_rules.clear();
    CssParser::SheetText parsed = CssParser::parseSheet(text);
    m_otherRules = parsed.otherRules;
    m_otherRulePositions = parsed.otherRulePositions;
    m_rules.reserve(parsed.rules.size());
    for (const CssParser::Rule &r : parsed.rules) {
        auto rule = std::make_unique<StyleRule>(r.selectorText, r.declarations);
        rule->m_sheet = this;
        m_rules.push_back(std::move(rule));
    }
}

// Returns the first new rule's index, or -1 for braces or an empty selector group; an index out of
// range appends.
int StyleSheet::addRule(const QString &selector, const QString &declarations, int index)
{
    // Braces would break the sheet's text apart.
    if (selector.contains(u'{') || selector.contains(u'}'))
        return -1;
    const QStringList selectors = CssParser::splitSelectorGroup(selector);
    if (selectors.isEmpty())
        return -1;
    if (index < 0 || index > ruleCount())
        index = ruleCount();
    const bool atEnd = index == ruleCount();
    // One rule appended is a change of its own; anything else rewrites the
    // sheet's text.
    const bool appendOne = atEnd && selectors.size() == 1;
    if (!appendOne)
        syncSourceText();
    // A single append is told without the old sheet text; other changes record the full text,
    // synced just above.
    const QString old = appendOne ? QString() : cssText();
    if (!atEnd)
        selectorsChanged();
    int at = index;
    // Other rules placed after index move along by the number inserted; one at index stays and now
    // precedes the new rules. Example: two rules inserted at 1 turn positions {0, 1, 3} into {0,
    // 1, 5}.
    for (int &p : m_otherRulePositions)
        if (p > index)
            p += int(selectors.size());
    for (const QString &s : selectors) {
        auto rule = std::make_unique<StyleRule>(s, declarations);
        rule->m_sheet = this;
        if (atEnd) {
            // An appended rule is the last one of its selector.
            if (m_indexValid)
                m_index.insert(s, rule.get());
            if (m_foldedIndexValid)
                m_foldedIndex.insert(s.toUpper(), rule.get());
        }
        m_rules.insert(m_rules.begin() + at, std::move(rule));
        ++at;
    }
    if (appendOne)
        ruleChanged(m_rules.back().get(), old, RuleChange::Appended);
    else
        sheetChanged(old);
    return index;
}

// False for an index out of range. The rule moves to m_retired, so the change record can still
// name it.
bool StyleSheet::removeRule(int index)
{
    if (index < 0 || index >= ruleCount())
        return false;
    const bool last = index == ruleCount() - 1;
    if (!last)
        syncSourceText();
    const QString old = last ? QString() : cssText();
    selectorsChanged();
    StyleRule *rule = m_rules[size_t(index)].get();
    rule->m_sheet = nullptr;
    m_retired.push_back(std::move(m_rules[size_t(index)]));
    m_rules.erase(m_rules.begin() + index);
    // One placed at index now precedes the rule that followed the removed one.
    for (int &p : m_otherRulePositions)
        if (p > index)
            --p;
    if (last)
        ruleChanged(rule, old, RuleChange::RemovedLast);
    else
        sheetChanged(old);
    return true;
}

// Case-insensitive lookups compare upper-cased texts, so "div" finds "DIV". Later rules overwrite
// earlier ones in the index, so the last match is returned, or nullptr.
StyleRule *StyleSheet::lastRuleWithSelector(QStringView selectorText, Qt::CaseSensitivity cs) const
{
    const bool folded = cs == Qt::CaseInsensitive;
    if (!(folded ? m_foldedIndexValid : m_indexValid))
        buildIndex(folded);
    const auto &index = folded ? m_foldedIndex : m_index;
    return index.value(folded ? selectorText.toString().toUpper() : selectorText.toString(), nullptr);
}

void StyleSheet::buildIndex(bool folded) const
{
    auto &index = folded ? m_foldedIndex : m_index;
    index.clear();
    index.reserve(qsizetype(m_rules.size()));
    for (const auto &r : m_rules)
        index.insert(folded ? r->selectorText().toUpper() : r->selectorText(), r.get());
    (folded ? m_foldedIndexValid : m_indexValid) = true;
}

QString StyleSheet::cssText() const
{
    QString out;
    size_t other = 0;
    // Writes other rules in order until one placed after ruleIndex; any beyond the positions list
    // go out at the first call. Example: positions {0, 2} with three rules put one before rule 0
    // and one before rule 2.
    auto otherRulesUpTo = [&](size_t ruleIndex) {
        while (other < size_t(m_otherRules.size())
               && (other >= m_otherRulePositions.size() || size_t(m_otherRulePositions[other]) <= ruleIndex)) {
            out += m_otherRules[qsizetype(other)];
            out += QLatin1Char('\n');
            ++other;
        }
    };
    for (size_t i = 0; i < m_rules.size(); ++i) {
        otherRulesUpTo(i);
        const auto &r = m_rules[i];
        out += r->selectorText();
        out += QLatin1String(" {");
        out += r->style()->cssText();
        out += QLatin1String("}\n");
    }
    otherRulesUpTo(m_rules.size());
    return out;
}

void StyleSheet::setCssText(const QString &text)
{
    syncSourceText();
    const QString old = cssText();
    parse(text);
    sheetChanged(old);
}

// Applies new source text as at most one rule change, only when the owner has a sole text child,
// the other rules match and the rule count moves by at most one; otherwise returns false with
// nothing changed.
bool StyleSheet::takeTextAsOneRuleChange(const QString &text)
{
    Node *only = m_owner ? m_owner->firstChild() : nullptr;
    if (!only || !only->isText() || only->nextSibling())
        return false;
    const CssParser::SheetText parsed = CssParser::parseSheet(text);
    const int have = ruleCount(), want = int(parsed.rules.size());
    if (parsed.otherRules != m_otherRules || qAbs(want - have) > 1)
        return false;
    // Declarations that apply alike (names as written may differ in case:
    // the rules write them in capitals).
    const auto sameDeclarations = [](const std::vector<CssDeclaration> &a, const std::vector<CssDeclaration> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CssDeclaration &x, const CssDeclaration &y) {
            return x.property == y.property && x.name.compare(y.name, Qt::CaseInsensitive) == 0 && x.value == y.value
                && x.importantText == y.importantText;
        });
    };
    // The one rule that differs, with its declarations as read; the others
    // take their declarations as read too (spelt as the text spells them).
    int changed = -1;
    std::vector<CssDeclaration> declarations;
    std::vector<std::pair<StyleRule *, std::vector<CssDeclaration>>> respelt;
    for (int i = 0; i < std::min(have, want); ++i) {
        StyleRule *r = m_rules[size_t(i)].get();
        const CssParser::Rule &p = parsed.rules[size_t(i)];
        if (r->selectorText() != p.selectorText)
            return false;
        std::vector<CssDeclaration> d = CssParser::parseDeclarations(p.declarations);
        if (sameDeclarations(r->style()->declarations(), d)) {
            respelt.emplace_back(r, std::move(d));
            continue;
        }
        // A second differing rule, or one differing while a rule is added or removed, is more than
        // one change.
        if (changed >= 0 || want != have)
            return false;
        changed = i;
        declarations = std::move(d);
    }
    // Where the other rules stand once the change is made.
    std::vector<int> positions = m_otherRulePositions;
    // Only the last rule can go, so positions past it move back as removeRule would move them.
    if (want < have)
        for (int &p : positions)
            if (p > want)
                --p;
    if (positions != parsed.otherRulePositions)
        return false;
    // Several selectors would make addRule add several rules and tell a whole-sheet change.
    if (want > have && CssParser::splitSelectorGroup(parsed.rules.back().selectorText).size() != 1)
        return false;
    // Respelling waits until every check has passed, so a false return leaves the rules untouched.
    for (auto &[r, d] : respelt)
        r->m_style.m_declarations = std::move(d);
    // When only spellings differ, no change is told; the rules and the text are still updated.
    if (want > have) {
        addRule(parsed.rules.back().selectorText, parsed.rules.back().declarations);
    } else if (want < have) {
        removeRule(want);
    } else if (changed >= 0) {
        StyleRule *r = m_rules[size_t(changed)].get();
        const QString old = r->cssText();
        r->m_style.m_declarations = std::move(declarations);
        ruleChanged(r, old);
    }
    // The element keeps the text as given, not as the rules would write it.
    Text *t = static_cast<Text *>(m_owner->firstChild());
    t->m_data = text;
    t->m_sheetSource = this;
    // Set after the change calls, which mark the text dirty: the stored text is current, and
    // counts as written by the sheet only when it equals what the sheet writes.
    m_textDirty = false;
    m_textWritten = text == cssText();
    return true;
}

// An empty sheet, or one whose text is dirty, is always reparsed.
void StyleSheet::sourceTextChanged(const QString &text)
{
    if (!m_textDirty && text == cssText() && !m_rules.empty())
        return; // the text is what this sheet wrote: keep the rule objects
    parse(text);
}

// Makes the owner's sole text child the sheet's source, or replaces all children with one new
// empty text node that is.
void StyleSheet::takeOverText()
{
    StyleSheet *sheet = this;
    Element *owner = m_owner;
    // The sheet writes its text into a single text child of its STYLE
    // element, read lazily (see Text::data).
    Node *first = owner->firstChild();
    if (first && first->isText() && !first->nextSibling()) {
        Text *t = static_cast<Text *>(first);
        if (!t->m_sheetSource) {
            (void)t->data();
            t->m_sheetSource = sheet;
        }
        return;
    }
    while (Node *c = owner->firstChild())
        c->unlink();
    Text *t = owner->ownerDocument()->createTextNode(QString());
    owner->linkBefore(t, nullptr);
    t->m_sheetSource = sheet;
}

void StyleSheet::syncSourceText()
{
    if (m_owner && m_textDirty)
        (void)m_owner->textContent(); // the element's text reads the sheet
}

void StyleSheet::ruleChanged(StyleRule *rule, const QString &oldText, RuleChange kind)
{
    // A change of one rule is told as such; the sheet's text is written
    // when it is next read. Other changes carry the element's text as it
    // stood (up to date: the callers synced it before changing anything).
    const bool oneRule = rule && kind != RuleChange::Selector && (m_textDirty || m_textWritten);
    const QString oldSource = !oneRule && m_owner && !m_textDirty ? m_owner->textContent() : QString();
    m_textDirty = true;
    if (!m_owner)
        return;
    takeOverText();
    MutationRecord r{MutationRecord::StyleSheetChanged};
    r.element = m_owner;
    r.node = m_owner;
    r.sheet = this;
    if (kind == RuleChange::Appended)
        r.appendedRule = rule;
    else if (kind == RuleChange::RemovedLast)
        r.removedRule = rule;
    else
        r.rule = rule;
    if (oneRule) {
        // An appended rule is now last; a removed last rule held the index now equal to the count,
        // as removing rule 2 of three leaves two. Other rules are searched for and stay -1 if
        // absent.
        r.ruleIndex = kind == RuleChange::Appended ? ruleCount() - 1 : kind == RuleChange::RemovedLast ? ruleCount() : -1;
        for (int i = 0; r.ruleIndex < 0 && i < ruleCount(); ++i)
            if (m_rules[size_t(i)].get() == rule)
                r.ruleIndex = i;
    }
    r.oldValue = oldText;
    r.hadOldValue = true;
    r.oldSheetSource = oldSource;
    m_owner->ownerDocument()->styleSheetChanged(r, kind == RuleChange::Selector);
}

// A whole-sheet change: no rule, told with the full old text.
void StyleSheet::sheetChanged(const QString &oldText)
{
    ruleChanged(nullptr, oldText);
}

} // namespace mirevo::engine

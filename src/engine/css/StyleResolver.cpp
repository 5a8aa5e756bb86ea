/*
 * Turns the document's style rules into per-element styles. ensureIndex files each valid rule
 * under the id, first class or tag of its rightmost compound, and records what sibling-sensitive
 * rules reach and which attributes rules read; ruleAppended and ruleRemoved patch that index in
 * place when they can. cascade applies tag hints, matching rules and the style attribute into a
 * CascadedStyle, and compute turns it and the parent's style into used values. computed walks down
 * from the nearest styled ancestor, sharing styles of like elements, and per-element caches drop
 * lazily when the style generation changes.
 */
#include "engine/css/StyleResolver.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/CssProperties.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/CssValues.h"
#include "engine/css/StyleSheet.h"
#include "engine/css/TagDefaults.h"
#include "engine/dom/Document.h"
#include "engine/Verify.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace mirevo::engine {

namespace P = CssProperties;

// Binary search by property id, so values must stay in ascending id order; gives nullptr when the
// property has no entry.
const QString *CascadedStyle::find(int property) const
{
    auto it = std::lower_bound(values.begin(), values.end(), property,
                               [](const std::pair<int, QString> &v, int p) { return v.first < p; });
    return it != values.end() && it->first == property ? &it->second : nullptr;
}

namespace {

// Widens reach by what one selector can change when a child comes or goes
// at some place of a parent: a :first-child or a "+" looks at the element
// right after the place, chains of "+" at more of them; :last-child at the
// element before it; :nth-child and "~" at every later one.
void addReach(const Selector &sel, SiblingReach &reach)
{
    // A -1 reach (all siblings) stays -1. A negative n turns the reach into -1, and otherwise the
    // larger value is kept: a reach of 1 widened by 2 becomes 2.
    auto widen = [](int &reachOf, int n) {
        if (reachOf >= 0)
            reachOf = n < 0 ? -1 : qMax(reachOf, n);
    };
    // adjacent counts "+" combinators. sibling marks any "+" or "~", general a "~", positional any
    // structural pseudo-class or nth test, and first a :first-child.
    int adjacent = 0;
    bool sibling = false, general = false, positional = false, subtrees = false, first = false;
    for (const Selector::Compound &c : sel.compounds()) {
        // Once a sibling or positional test appears further left, a later descendant or child
        // combinator means the rule matches inside those siblings. "li:first-child span" sets
        // subtrees.
        if ((sibling || positional) && (c.combinator == Selector::Combinator::Descendant
                                        || c.combinator == Selector::Combinator::Child))
            subtrees = true;
        if (c.combinator == Selector::Combinator::Adjacent) {
            ++adjacent;
            sibling = true;
        } else if (c.combinator == Selector::Combinator::Sibling) {
            widen(reach.after, -1);
            sibling = general = true;
        }
        for (const QString &p : c.pseudoClasses) {
            if (p == u"first-child") {
                positional = first = true;
            } else if (p == u"last-child") {
                widen(reach.before, 1);
                positional = true;
            } else if (p == u"empty") {
                reach.parent = true;
                positional = true;
            }
        }
        for (const Selector::Compound::Nth &n : c.nth) {
            widen(n.fromEnd ? reach.before : reach.after, -1);
            positional = true;
        }
    }
    // For attribute changes, a chain of "+" reaches as many later siblings as it has "+"
    // combinators, and a "~" reaches all of them. "a + b + c" gives 2 followers.
    if (sibling)
        widen(reach.followers, general ? -1 : adjacent);
    // Plain selectors leave reach untouched, so reach.any() stays false for sheets without sibling
    // or structural rules. "li:first-child" gives after 1, and "p + p + p" gives after 2.
    if (!sibling && !positional)
        return;
    // the chain carries a change that many elements further on
    widen(reach.after, adjacent + (first ? 1 : 0));
    // subtrees only ever turns on; no rule turns it off.
    reach.subtrees = reach.subtrees || subtrees;
}

// Attribute names a rule reads: those its selector tests and those attr()
// reads in its content.
void addAttributeReads(const StyleRule *rule, QSet<QString> &tested, QSet<QString> &generated)
{
    // Tested names come from the attribute tests of every compound. Generated names come only from
    // attr() inside the content declarations of pseudo-element rules, lower-cased: content: "("
    // attr(title) ")" adds "title".
    const Selector &sel = rule->selector();
    for (const Selector::Compound &c : sel.compounds())
        for (const Selector::AttributeTest &a : c.attributes)
            tested.insert(a.name);
    // content counts only for pseudo-elements, since compute reads it only when styling a
    // pseudo-element.
    if (sel.pseudoElement() == PseudoElement::None)
        return;
    for (const CssDeclaration &d : rule->style()->declarations()) {
        if (d.property != P::Content || !d.value.contains(u"attr(", Qt::CaseInsensitive))
            continue;
        for (const QString &part : P::splitValue(d.value.trimmed()))
            if (part.startsWith(u"attr(", Qt::CaseInsensitive) && part.endsWith(u')'))
                generated.insert(part.mid(5, part.size() - 6).trimmed().toLower());
    }
}

} // namespace

// Styles of like elements, by a hash of what makes them alike: the class
// of the parent, the tag and the attributes with their values (the style
// attribute included). Every rule, tag default and attribute reading the
// resolver does looks at nothing else when no rule looks at siblings or
// child counts, so like elements cascade and compute alike.
struct StyleResolver::SharedStyles {
    // Each entry stores its full key beside the styles, so entries whose hashes collide are told
    // apart by matches. The cascaded and computed styles are shared pointers that every like
    // element takes.
    struct Entry {
        quint64 parentClass;
        QString tag;
        std::vector<Attribute> attributes;
        quint64 styleClass;
        std::shared_ptr<const CascadedStyle> cascaded;
        std::shared_ptr<const ComputedStyle> computed;

        // The tag must match, and attributes must match one by one in the same order and with
        // exact case. The same attributes in another order make another class.
        bool matches(quint64 parent, const Element *e) const
        {
            if (parentClass != parent || tag != e->localName())
                return false;
            const std::vector<Attribute> &mine = e->attributes();
            if (mine.size() != attributes.size())
                return false;
            for (size_t i = 0; i < mine.size(); ++i)
                if (mine[i].value != attributes[i].value || mine[i].name != attributes[i].name)
                    return false;
            return true;
        }
    };
    // Hashes the parent's class, the tag and each attribute's name and value in order, so elements
    // that matches treats as equal also hash equal.
    static size_t hash(quint64 parentClass, const Element *e)
    {
        size_t h = qHashMulti(0, parentClass, e->localName());
        for (const Attribute &a : e->attributes())
            h = qHashMulti(h, a.name, a.value);
        return h;
    }
    // byHash maps a hash to its colliding entries; entries counts entries across all buckets.
    std::unordered_map<size_t, std::vector<Entry>> byHash;
    size_t entries = 0;
    // Elements that are like no other (their own ids, say) would fill the
    // table over a long session: past this many it starts again.
    static constexpr size_t maxEntries = 1 << 16;
    void clear()
    {
        byHash.clear();
        entries = 0;
    }
    // what the styles were worked out under besides the rules: picture
    // addresses resolve against the document's address, tables take the
    // defaults of its mode
    quint64 generation = 0;
    QUrl url;
    bool quirks = false;
};

StyleResolver::StyleResolver(Document *document) : m_document(document) {}

StyleResolver::~StyleResolver() = default;

// Empties only the table. Elements keep the styles and style classes they already have.
void StyleResolver::forgetSharedStyles()
{
    if (m_shared)
        m_shared->clear();
}

// The new setting takes effect at the next computed() chain, through sharingNow.
void StyleResolver::setSharingStyles(bool on) { m_sharing = on; }

// Rebuilds only when the document's style generation has moved on. Rules are numbered across all
// sheets in document order, and those numbers break ties between equal specificities in collect.
void StyleResolver::ensureIndex()
{
    if (m_indexGeneration == m_document->styleGeneration())
        return;
    m_byId.clear();
    m_byClass.clear();
    m_byTag.clear();
    m_universal.clear();
    m_hasPseudoRules = false;
    m_reach = SiblingReach();
    m_selectorAttributes.clear();
    m_generatedAttributes.clear();
    int order = 0;
    const QList<StyleSheet *> sheets = m_document->styleSheets();
    // The last sheet is remembered so that ruleAppended can tell an append to it from a new sheet.
    m_lastSheet = sheets.isEmpty() ? nullptr : sheets.back();
    for (StyleSheet *sheet : sheets) {
        for (int i = 0; i < sheet->ruleCount(); ++i) {
            const StyleRule *rule = sheet->rule(i);
            const Selector &sel = rule->selector();
            // Empty rules are indexed too: declarations set on them later
            // need no new index.
            if (!sel.isValid())
                continue;
            IndexedRule ir{rule, &sel, order++};
            if (sel.pseudoElement() != PseudoElement::None)
                m_hasPseudoRules = true;
            addReach(sel, m_reach);
            addAttributeReads(rule, m_selectorAttributes, m_generatedAttributes);
            switch (sel.keyKind()) {
            case Selector::KeyKind::Id: m_byId[sel.key()].push_back(ir); break;
            case Selector::KeyKind::Class: m_byClass[sel.key()].push_back(ir); break;
            case Selector::KeyKind::Tag: m_byTag[sel.key()].push_back(ir); break;
            case Selector::KeyKind::Universal: m_universal.push_back(ir); break;
            }
        }
    }
    // Any sibling or structural reach turns style sharing off in sharingNow.
    m_hasStructuralRules = m_reach.any();
    m_nextOrder = order;
    m_indexGeneration = m_document->styleGeneration();
}

// Returns true when the index stays right: it is stale anyway and will be rebuilt, or the rule was
// never indexed, or the rule was dropped from its bucket. It returns false for a rule with sibling
// reach, because m_reach cannot be narrowed here; the index is then left as it was.
bool StyleResolver::ruleRemoved(const StyleRule *rule)
{
    if (m_indexGeneration != m_document->styleGeneration())
        return true;
    const Selector &sel = rule->selector();
    if (!sel.isValid())
        return true;
    SiblingReach reach;
    addReach(sel, reach);
    if (reach.any())
        return false;
    // Removes every occurrence of the rule from its bucket. The attribute name sets and
    // m_hasPseudoRules keep what this rule added.
    auto drop = [rule](std::vector<IndexedRule> &bucket) {
        std::erase_if(bucket, [rule](const IndexedRule &r) { return r.rule == rule; });
    };
    switch (sel.keyKind()) {
    case Selector::KeyKind::Id: drop(m_byId[sel.key()]); break;
    case Selector::KeyKind::Class: drop(m_byClass[sel.key()]); break;
    case Selector::KeyKind::Tag: drop(m_byTag[sel.key()]); break;
    case Selector::KeyKind::Universal: drop(m_universal); break;
    }
    return true;
}

// Patches the index only for a rule that is now the last rule of the last indexed sheet. It gets
// the next order number, so it wins ties over every indexed rule. Rules with sibling reach return
// false, since m_reach and m_hasStructuralRules are not widened here.
bool StyleResolver::ruleAppended(const StyleRule *rule)
{
    if (m_indexGeneration != m_document->styleGeneration())
        return true; // the index is made afresh when next needed
    // A new sheet would have made the index stale: the index's last sheet
    // is still the document's.
    const StyleSheet *sheet = rule->parentStyleSheet();
    if (!sheet || sheet != m_lastSheet || sheet->rule(sheet->ruleCount() - 1) != rule)
        return false;
    const Selector &sel = rule->selector();
    // An invalid selector has nothing to index, so the index stays right.
    if (!sel.isValid())
        return true;
    SiblingReach reach;
    addReach(sel, reach);
    if (reach.any())
        return false;
    const IndexedRule ir{rule, &sel, m_nextOrder++};
    if (sel.pseudoElement() != PseudoElement::None)
        m_hasPseudoRules = true;
    addAttributeReads(rule, m_selectorAttributes, m_generatedAttributes);
    switch (sel.keyKind()) {
    case Selector::KeyKind::Id: m_byId[sel.key()].push_back(ir); break;
    case Selector::KeyKind::Class: m_byClass[sel.key()].push_back(ir); break;
    case Selector::KeyKind::Tag: m_byTag[sel.key()].push_back(ir); break;
    case Selector::KeyKind::Universal: m_universal.push_back(ir); break;
    }
    return true;
}

// One stamp per element. When it differs from the document's generation, the cascaded style,
// computed style, pseudo styles and style class are dropped together and rebuilt lazily on the
// next read.
void StyleResolver::ensureFresh(Element *e)
{
    const quint64 gen = m_document->styleGeneration();
    if (e->m_styleStamp == gen)
        return;
    e->m_cascaded.reset();
    e->m_computed.reset();
    e->m_before.reset();
    e->m_after.reset();
    e->m_pseudoDone[0] = e->m_pseudoDone[1] = false;
    e->m_pseudoTextStale = false;
    e->m_styleClass = 0;
    e->m_styleStamp = gen;
}

// Gathers candidates from the element's own id (lower-cased), each of its classes, its tag and the
// universal bucket. Each candidate must then match in full and have exactly the requested
// pseudo-element.
void StyleResolver::collect(Element *e, PseudoElement which, std::vector<IndexedRule> &out)
{
    ensureIndex();
    // Without pseudo-element rules, a pseudo request returns at once with nothing.
    if (which != PseudoElement::None && !m_hasPseudoRules)
        return;
    auto take = [&](const std::vector<IndexedRule> &bucket) {
        for (const IndexedRule &r : bucket)
            if (r.selector->pseudoElement() == which && r.selector->matches(e))
                out.push_back(r);
    };
    if (!m_byId.isEmpty()) {
        if (const QString *id = e->attributeValue(u"id"); id && !id->isEmpty()) {
            const auto it = m_byId.constFind(id->toLower());
            if (it != m_byId.constEnd())
                take(*it);
        }
    }
    if (!m_byClass.isEmpty()) {
        for (const QString &cls : e->lowerClasses()) {
            const auto it = m_byClass.constFind(cls);
            if (it != m_byClass.constEnd())
                take(*it);
        }
    }
    if (const auto it = m_byTag.constFind(e->localName()); it != m_byTag.constEnd())
        take(*it);
    take(m_universal);
    // Sorts by ascending specificity, then by source order, so that later entries win as cascade
    // applies them in turn. For example, ".x" (100, order 2) comes after "p" (1, order 5).
    std::sort(out.begin(), out.end(), [](const IndexedRule &a, const IndexedRule &b) {
        const int sa = a.selector->specificity(), sb = b.selector->specificity();
        return sa != sb ? sa < sb : a.order < b.order;
    });
}

bool StyleResolver::hasStructuralRules()
{
    ensureIndex();
    return m_hasStructuralRules;
}

const SiblingReach &StyleResolver::siblingReach()
{
    ensureIndex();
    return m_reach;
}

// True only for an attribute that attr() reads in generated content and that no selector and no
// TagDefaults reading uses. A change to such an attribute can affect only pseudo-element text,
// which forgetGeneratedContent marks for pseudo() to read again.
bool StyleResolver::readOnlyByGeneratedContent(const QString &name)
{
    ensureIndex();
    if (m_generatedAttributes.isEmpty())
        return false;
    const QString lower = name.toLower();
    return m_generatedAttributes.contains(lower) && !m_selectorAttributes.contains(lower)
        && !TagDefaults::readsAttribute(lower);
}

// Only sets a flag; the next call to pseudo() for this element clears it and rebuilds the text.
void StyleResolver::forgetGeneratedContent(Element *e)
{
    // the rest of their styles stays: their text is read again when asked for
    e->m_pseudoTextStale = true;
}

// Gives the rules in the order cascade applies them, with the weakest first.
std::vector<const StyleRule *> StyleResolver::matchingRules(Element *element, PseudoElement which)
{
    std::vector<IndexedRule> rules;
    collect(element, which, rules);
    std::vector<const StyleRule *> out;
    for (const IndexedRule &r : rules)
        out.push_back(r.rule);
    return out;
}

namespace {

// Collects the winning value per property while declarations are applied
// in cascade order.
class Slots {
public:
    // Ignores negative ids. A shorthand is expanded into longhands that are set in turn, and it is
    // dropped whole when expansion fails. Longhands go into a fixed slot, recording the first
    // touch; unknown ids go into a list. For each, the last write wins: "margin: 1px 2px"
    // overwrites all four earlier margins.
    void set(int property, const QString &value)
    {
        if (property < 0)
            return;
        if (P::isShorthand(property)) {
            m_parts.clear();
            if (P::expand(property, value, m_parts)) {
                // The copy is what gets iterated, because a nested shorthand's set() clears and
                // refills m_parts.
                const auto parts = m_parts; // expand() may be re-entered below
                for (const auto &p : parts)
                    set(p.first, p.second);
            }
            return;
        }
        if (P::isLonghand(property)) {
            // m_touched lists each set longhand once, so finish visits only those slots instead of
            // all LonghandCount.
            if (!m_known[property].has_value())
                m_touched.push_back(property);
            m_known[property] = value;
            return;
        }
        for (auto &u : m_unknown)
            if (u.first == property) {
                u.second = value;
                return;
            }
        m_unknown.emplace_back(property, value);
    }
    // Writes the known longhands sorted by id, then the unknown ones sorted by id, and resets
    // every slot and list, leaving the table empty for the next element.
    void finish(CascadedStyle &out)
    {
        out.values.clear();
        out.values.reserve(m_touched.size() + m_unknown.size());
        std::sort(m_touched.begin(), m_touched.end());
        for (int p : m_touched) {
            out.values.emplace_back(p, *m_known[p]);
            m_known[p].reset();
        }
        std::sort(m_unknown.begin(), m_unknown.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &u : m_unknown)
            out.values.push_back(std::move(u));
        m_touched.clear();
        m_unknown.clear();
    }

private:
    std::optional<QString> m_known[P::LonghandCount];
    std::vector<int> m_touched;
    std::vector<std::pair<int, QString>> m_unknown;
    std::vector<std::pair<int, QString>> m_parts;
};

} // namespace

// Later sets win. The order is tag hints, then rule declarations and the style attribute without
// !important, then the same two with it. So p { color: red !important } beats style="color: blue",
// but style="color: blue !important" beats both.
void StyleResolver::cascade(Element *e, PseudoElement which, CascadedStyle &out)
{
    thread_local Slots table; // documents on different threads do not share it
    std::vector<IndexedRule> rules;
    collect(e, which, rules);
    // Presentational hints and the style attribute apply only to the element itself, not to its
    // pseudo-elements.
    if (which == PseudoElement::None) {
        std::vector<std::pair<int, QString>> hints;
        TagDefaults::presentationalHints(e, hints);
        for (const auto &h : hints)
            table.set(h.first, h.second);
    }
    const CssStyleDeclaration *inlineStyle = nullptr;
    // e->style() is read only when the element has a style attribute.
    if (which == PseudoElement::None && e->hasAttribute(u"style"))
        inlineStyle = e->style();
    for (int pass = 0; pass < 2; ++pass) {
        const bool important = pass == 1;
        for (const IndexedRule &r : rules)
            for (const CssDeclaration &d : r.rule->style()->declarations())
                if (d.important() == important)
                    table.set(d.property, d.value);
        if (inlineStyle)
            for (const CssDeclaration &d : inlineStyle->declarations())
                if (d.important() == important)
                    table.set(d.property, d.value);
    }
    table.finish(out);
}

// The cascade is computed once and cached on the element until ensureFresh drops it.
const CascadedStyle &StyleResolver::cascaded(Element *e)
{
    ensureFresh(e);
    if (!e->m_cascaded) {
        auto c = std::make_shared<CascadedStyle>();
        cascade(e, PseudoElement::None, *c);
        e->m_cascaded = std::move(c);
    }
    return *e->m_cascaded;
}

// A full cascade and compute for this element alone. It does not touch m_styleClass, which its
// callers set.
void StyleResolver::computeAlone(Element *e, const ComputedStyle *parent)
{
    auto cs = std::make_shared<ComputedStyle>();
    compute(e, cascaded(e), parent, *cs, false);
    e->m_computed = std::move(cs);
}

// Refuses sharing when it is switched off or when any rule looks at siblings or child counts,
// since like elements could then differ. The table is emptied when the style generation, quirks
// mode or document address has changed since it was filled.
bool StyleResolver::sharingNow()
{
    ensureIndex();
    if (!m_sharing || m_hasStructuralRules)
        return false;
    if (!m_shared)
        m_shared = std::make_unique<SharedStyles>();
    SharedStyles &shared = *m_shared;
    QUrl url = m_document->url();
    // Comparing data pointers is a quick identity test before the full URL comparison.
    if (shared.generation != m_document->styleGeneration() || shared.quirks != m_document->isQuirksMode()
        || (url.data_ptr() != shared.url.data_ptr() && url != shared.url)) {
        shared.clear();
        shared.generation = m_document->styleGeneration();
        shared.quirks = m_document->isQuirksMode();
        shared.url = std::move(url);
    }
    return true;
}

// A root, with no parent, uses class 0 as its parent class and takes part in sharing. A child
// whose parent was styled alone, shown by class 0, is styled alone as well and gets class 0
// itself, so everything below an unshared element stays unshared.
void StyleResolver::computeShared(Element *e, Element *parent)
{
    const ComputedStyle *ps = parent ? parent->m_computed.get() : nullptr;
    const quint64 parentClass = parent ? parent->m_styleClass : 0;
    if (parent && !parentClass) {
        // styled on its own before sharing: so is its content
        computeAlone(e, ps);
        e->m_styleClass = 0;
        return;
    }
    // An inline style changed through its object may read otherwise than
    // the text written back: the element is a class of its own.
    if (e->m_inlineStyle && !e->m_inlineStyle->m_readFromAttribute && e->hasAttribute(u"style")) {
        computeAlone(e, ps);
        e->m_styleClass = m_nextStyleClass++;
        return;
    }
    // A hit hands over the shared computed style and class, and the cascaded style only when the
    // element has none yet. A miss computes alone, opens a new class and adds an entry.
    const size_t hash = SharedStyles::hash(parentClass, e);
    const SharedStyles::Entry *like = nullptr;
    if (const auto bucket = m_shared->byHash.find(hash); bucket != m_shared->byHash.end())
        for (const SharedStyles::Entry &entry : bucket->second)
            if (entry.matches(parentClass, e)) {
                like = &entry;
                break;
            }
    if (like) {
        e->m_computed = like->computed;
        if (!e->m_cascaded)
            e->m_cascaded = like->cascaded;
        e->m_styleClass = like->styleClass;
        // In verifying builds, the element is recomputed from scratch and must equal the shared
        // styles exactly.
        if (MIREVO_VERIFYING()) {
            CascadedStyle c;
            cascade(e, PseudoElement::None, c);
            ComputedStyle fresh;
            compute(e, c, ps, fresh, false);
            MIREVO_VERIFY(c.values == like->cascaded->values && fresh == *like->computed,
                          "an element takes the style of the like elements before it",
                          QStringLiteral("<%1> of style class %2").arg(e->localName()).arg(like->styleClass));
        }
        return;
    }
    computeAlone(e, ps);
    e->m_styleClass = m_nextStyleClass++;
    // When the table is full it is emptied and starts again. Elements keep their classes, so later
    // like elements start new entries.
    if (m_shared->entries == SharedStyles::maxEntries)
        m_shared->clear();
    ++m_shared->entries;
    m_shared->byHash[hash].push_back(
        {parentClass, e->localName(), e->attributes(), e->m_styleClass, e->m_cascaded, e->m_computed});
}

// Walks up until it meets an ancestor with a fresh computed style, or passes the root, then
// computes downward so that each parent is ready before its child. If the grandparent is styled,
// the chain is [element, parent], and the parent is computed first.
const ComputedStyle &StyleResolver::computed(Element *element)
{
    ensureFresh(element);
    if (element->m_computed)
        return *element->m_computed;
    // Ancestors first, without recursion (trees may be very deep).
    std::vector<Element *> chain;
    for (Element *e = element; e; e = e->parentElement()) {
        ensureFresh(e);
        if (e->m_computed)
            break;
        chain.push_back(e);
    }
    // Sharing is decided once for the whole chain.
    const bool share = sharingNow();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Element *e = *it;
        Element *parent = e->parentElement();
        if (share) {
            computeShared(e, parent);
        } else {
            computeAlone(e, parent ? parent->m_computed.get() : nullptr);
            e->m_styleClass = 0;
        }
    }
    return *element->m_computed;
}

namespace {
QString contentOf(const QString &v, const Element *e, bool &has);
} // namespace

// Only :before and :after have slots; anything else gives nullptr. The owner's style is computed
// first, because it is the parent style. The cascade runs once per generation, and a style is kept
// only when it has content, so nullptr also means no rule applies or the content is none or
// normal.
const ComputedStyle *StyleResolver::pseudo(Element *e, PseudoElement which)
{
    const int slot = which == PseudoElement::Before ? 0 : which == PseudoElement::After ? 1 : -1;
    if (slot < 0)
        return nullptr;
    const ComputedStyle &owner = computed(e);
    // std::exchange reads the flag and clears it in one step. Existing pseudo styles then rebuild
    // their text from the content value they kept.
    if (std::exchange(e->m_pseudoTextStale, false)) {
        for (ComputedStyle *s : {e->m_before.get(), e->m_after.get()})
            if (s)
                s->content = contentOf(s->contentValue, e, s->hasContent);
    }
    std::unique_ptr<ComputedStyle> &store = slot == 0 ? e->m_before : e->m_after;
    if (!e->m_pseudoDone[slot]) {
        e->m_pseudoDone[slot] = true;
        CascadedStyle c;
        cascade(e, which, c);
        if (!c.values.empty()) {
            auto cs = std::make_unique<ComputedStyle>();
            compute(e, c, &owner, *cs, true);
            if (cs->hasContent)
                store = std::move(cs);
        }
    }
    return store.get();
}

// ---- as-written view ------------------------------------------------------

QString StyleResolver::currentValueRaw(Element *element, int property)
{
    // Walks the ancestors. At each one it takes the declared value, else the tag's reported value.
    // "inherit" moves on to the parent, a non-inherited property stops after the element itself,
    // and what is left falls back to the property's initial value. An unset font-size on a span,
    // for example, reads its parent's.
    for (Element *e = element; e; e = e->parentElement()) {
        const QString *v = cascaded(e).find(property);
        if (!v)
            v = TagDefaults::reported(e, property);
        const bool inherit = v && v->compare(u"inherit", Qt::CaseInsensitive) == 0;
        if (v && !inherit)
            return *v;
        if (!inherit && !P::isInherited(property))
            break;
    }
    return P::initialValue(property);
}

// A shorthand is set when any of its longhands is. Inherited properties look up the ancestors too.
// Tag defaults do not count, and a written "inherit" counts as set.
bool StyleResolver::isSet(Element *element, int property)
{
    if (P::isShorthand(property)) {
        for (int p : P::longhandsOf(property))
            if (isSet(element, p))
                return true;
        return false;
    }
    for (Element *e = element; e; e = e->parentElement()) {
        const QString *v = cascaded(e).find(property);
        if (v && !v->isEmpty())
            return true;
        if (!P::isInherited(property))
            break;
    }
    return false;
}

// Maps keywords to numbers. bolder gives 400 for parents under 400, 700 under 600, else 900;
// lighter gives 700 for parents over 700, 400 over 500, else 100. So bolder of 400 is 700, and
// lighter of 400 is 100. Any other text, numbers included, comes back as written.
static QString numericWeight(const QString &w, int parentWeight)
{
    const QString l = w.trimmed().toLower();
    if (l == u"normal")
        return QStringLiteral("400");
    if (l == u"bold")
        return QStringLiteral("700");
    if (l == u"bolder")
        return QString::number(parentWeight < 400 ? 400 : parentWeight < 600 ? 700 : 900);
    if (l == u"lighter")
        return QString::number(parentWeight > 700 ? 700 : parentWeight > 500 ? 400 : 100);
    return w;
}

// The four-sided box shorthands read as one value when all sides agree, else all four. overflow
// reads as overflow-x, and other shorthands join their non-empty longhand values with blanks.
QString StyleResolver::currentValue(Element *e, int property)
{
    // Shorthands read as one value when every side agrees.
    if (P::isShorthand(property)) {
        const std::vector<int> &ids = P::longhandsOf(property);
        if (property == P::Margin || property == P::Padding || property == P::BorderWidth
            || property == P::BorderStyle || property == P::BorderColor) {
            QStringList v;
            for (int id : ids)
                v.append(currentValue(e, id));
            // For example, a top margin of 0 with the other sides auto reads "0 auto auto auto".
            if (v[0] == v[1] && v[1] == v[2] && v[2] == v[3])
                return v[0];
            return v.join(u' ');
        }
        if (property == P::Overflow)
            return currentValue(e, P::OverflowX);
        QStringList parts;
        for (int id : ids) {
            const QString v = currentValue(e, id);
            if (!v.isEmpty())
                parts.append(v);
        }
        return parts.join(u' ');
    }
    QString v = currentValueRaw(e, property);
    switch (property) {
    case P::FontWeight: {
        if (v.compare(u"bolder", Qt::CaseInsensitive) == 0 || v.compare(u"lighter", Qt::CaseInsensitive) == 0) {
            // The parent's weight is read numerically, and an unreadable one, which gives 0,
            // counts as 400.
            const int parent = e->parentElement() ? currentValue(e->parentElement(), P::FontWeight).toInt() : 400;
            return numericWeight(v, parent ? parent : 400);
        }
        return numericWeight(v, 400);
    }
    case P::BorderTopColor:
    case P::BorderRightColor:
    case P::BorderBottomColor:
    case P::BorderLeftColor:
        // An unset border colour, or currentColor, reads as the text colour.
        if (v.isEmpty() || v.compare(u"currentcolor", Qt::CaseInsensitive) == 0)
            return currentValue(e, P::Color);
        return v;
    case P::TextAlign:
        // An unset text-align follows the direction: right for rtl, left otherwise.
        if (v.isEmpty())
            return currentValue(e, P::Direction).compare(u"rtl", Qt::CaseInsensitive) == 0 ? QStringLiteral("right")
                                                                                            : QStringLiteral("left");
        return v;
    default:
        return v;
    }
}

// ---- used values --------------------------------------------------------------

namespace {

// Members initialize in declaration order, so pseudo is set before the tag lookups that read it,
// and pseudo-elements get no tag values. get tries a non-empty declared value, then the tag's
// reported values, then its layout values.
struct Specified {
    Element *e;
    const CascadedStyle &c;
    bool pseudo;
    const TagDefaults::Values *reported = pseudo ? nullptr : TagDefaults::reportedValues(e);
    const TagDefaults::Values *layout = pseudo ? nullptr : TagDefaults::layoutValues(e);
    bool dynamic = !pseudo && TagDefaults::hasDynamicLayoutValues(e);
    // The declared value, else the tag's own value; nullptr when unset.
    const QString *get(int p) const
    {
        if (const QString *v = c.find(p); v && !v->isEmpty())
            return v;
        if (reported)
            if (const auto it = reported->constFind(p); it != reported->constEnd())
                return &it.value();
        // When the tag's layout values depend on the element, layoutOnly answers and the static
        // layout table is not read.
        if (dynamic)
            return TagDefaults::layoutOnly(e, p);
        if (layout)
            if (const auto it = layout->constFind(p); it != layout->constEnd())
                return &it.value();
        return nullptr;
    }
};

// Compares the trimmed value without case; a null value gives false.
bool is(const QString *v, QStringView word) { return v && v->trimmed().compare(word, Qt::CaseInsensitive) == 0; }

// An unknown word gives fallback.
Display displayOf(const QString &v, Display fallback)
{
    static const QHash<QString, Display> map = {
        {QStringLiteral("none"), Display::None},
        {QStringLiteral("inline"), Display::Inline},
        {QStringLiteral("block"), Display::Block},
        {QStringLiteral("inline-block"), Display::InlineBlock},
        {QStringLiteral("list-item"), Display::ListItem},
        {QStringLiteral("table"), Display::Table},
        {QStringLiteral("inline-table"), Display::InlineTable},
        {QStringLiteral("table-row-group"), Display::TableRowGroup},
        {QStringLiteral("table-header-group"), Display::TableHeaderGroup},
        {QStringLiteral("table-footer-group"), Display::TableFooterGroup},
        {QStringLiteral("table-row"), Display::TableRow},
        {QStringLiteral("table-column-group"), Display::TableColumnGroup},
        {QStringLiteral("table-column"), Display::TableColumn},
        {QStringLiteral("table-cell"), Display::TableCell},
        {QStringLiteral("table-caption"), Display::TableCaption},
    };
    return map.value(v.trimmed().toLower(), fallback);
}

// An unknown word gives None, that is, no border.
BorderStyle borderStyleOf(const QString &v)
{
    static const QHash<QString, BorderStyle> map = {
        {QStringLiteral("none"), BorderStyle::None},     {QStringLiteral("hidden"), BorderStyle::Hidden},
        {QStringLiteral("dotted"), BorderStyle::Dotted}, {QStringLiteral("dashed"), BorderStyle::Dashed},
        {QStringLiteral("solid"), BorderStyle::Solid},   {QStringLiteral("double"), BorderStyle::Double},
        {QStringLiteral("groove"), BorderStyle::Groove}, {QStringLiteral("ridge"), BorderStyle::Ridge},
        {QStringLiteral("inset"), BorderStyle::Inset},   {QStringLiteral("outset"), BorderStyle::Outset},
    };
    return map.value(v.trimmed().toLower(), BorderStyle::None);
}

// thin gives 1, medium or empty gives 3 and thick gives 5. A length is floored at 0. Percentages
// and unreadable values give 3.
float borderWidthOf(const QString &v, float em)
{
    const QString l = v.trimmed().toLower();
    if (l == u"thin")
        return 1;
    if (l == u"medium" || l.isEmpty())
        return 3;
    if (l == u"thick")
        return 5;
    float px;
    if (CssValues::toPx(l, em, px))
        return qMax(0.0f, px);
    return 3;
}

// "'Arial Black', serif" gives ["Arial Black", "serif"]. Matching outer quotes are stripped and
// empty entries dropped.
QStringList familiesOf(const QString &v)
{
    QStringList out;
    for (const QString &part : v.split(u',')) {
        QString f = part.trimmed();
        if (f.size() >= 2 && (f.startsWith(u'"') || f.startsWith(u'\'')) && f.endsWith(f[0]))
            f = f.mid(1, f.size() - 2).trimmed();
        if (!f.isEmpty())
            out.append(f);
    }
    return out;
}

// Decodes up to six hex digits, with one following space consumed as a terminator: "\41 B" gives
// "AB". Code 0 and values beyond 0x10FFFF add nothing. Any other escaped character stands for
// itself, and a backslash at the end stays in the text.
QString decodeCssString(QStringView s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            qsizetype j = i + 1;
            QString hex;
            while (j < s.size() && hex.size() < 6 && isxdigit(s[j].unicode() < 128 ? s[j].toLatin1() : 'g'))
                hex += s[j++];
            if (!hex.isEmpty()) {
                const uint code = hex.toUInt(nullptr, 16);
                if (code > 0 && code <= 0x10FFFF)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                if (j < s.size() && s[j] == u' ')
                    ++j;
                i = j - 1;
            } else {
                out += s[j];
                i = j;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Joins quoted strings and attr() values; other parts are skipped. has is true when there is at
// least one string or attr(), so content: "" gives an empty text that still counts as content. For
// example, "[" attr(title) "]" with title x gives "[x]".
QString contentOf(const QString &v, const Element *e, bool &has)
{
    has = false;
    const QString t = v.trimmed();
    if (t.isEmpty() || t.compare(u"none", Qt::CaseInsensitive) == 0 || t.compare(u"normal", Qt::CaseInsensitive) == 0)
        return {};
    QString out;
    for (const QString &part : P::splitValue(t)) {
        if (part.size() >= 2 && (part[0] == u'"' || part[0] == u'\'')) {
            // The closing quote is dropped only when it is there, so the unterminated '"ab' gives
            // "ab".
            out += decodeCssString(QStringView(part).mid(1, part.size() - 2 + (part.back() == part[0] ? 0 : 1)));
            has = true;
        } else if (part.startsWith(u"attr(", Qt::CaseInsensitive) && part.endsWith(u')')) {
            out += e->getAttribute(QStringView(part).mid(5, part.size() - 6).trimmed());
            has = true;
        }
    }
    return out;
}

// Addresses of pictures in styles; script addresses are never followed.
QString pictureAddress(Document *doc, const QString &value)
{
    // Gives empty when there is no url() or the address is a javascript: or vbscript: one; any
    // other address is resolved against the document.
    const QString url = CssValues::urlOf(value);
    if (url.isEmpty() || url.trimmed().startsWith(u"javascript:", Qt::CaseInsensitive)
        || url.trimmed().startsWith(u"vbscript:", Qt::CaseInsensitive))
        return {};
    return doc->resolveUrl(url);
}

// Only a value containing "alpha(" counts. opacity=50 gives 0.5, clamped to 0..1, and a missing or
// unreadable value gives 1.
float opacityOfFilter(const QString &filter)
{
    // progid:DXImageTransform.Microsoft.Alpha(opacity=50) or alpha(opacity=50)
    const QString l = filter.toLower();
    if (!l.contains(u"alpha("))
        return 1;
    const qsizetype at = l.indexOf(u"opacity=");
    if (at < 0)
        return 1;
    double v;
    // parseNumber stops at the first character that is not part of a number, so ")" and any later
    // parameters are ignored.
    if (!CssValues::parseNumber(QStringView(l).mid(at + 8), v))
        return 1;
    return float(qBound(0.0, v / 100.0, 1.0));
}

// The IE filter functions the documents use; others are ignored.
FilterParams parseFilter(const QString &text)
{
    // Finds every name(args) pair in the lower-cased text and recognises names by their ending, so
    // prefixed forms match too. Arguments become key=value pairs with quotes removed, and keys
    // that are missing or not numeric take the defaults below. A later function of the same kind
    // overwrites an earlier one.
    FilterParams f;
    const QString lower = text.toLower();
    static const QRegularExpression fn(QStringLiteral("([a-z.:_]+)\\s*\\(([^)]*)\\)"));
    auto it = fn.globalMatch(lower);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1);
        QHash<QString, QString> params;
        for (const QString &p : m.captured(2).split(u',')) {
            const int eq = p.indexOf(u'=');
            if (eq > 0)
                params.insert(p.left(eq).trimmed(), p.mid(eq + 1).trimmed().remove(u'\'').remove(u'"'));
        }
        auto num = [&](const char *key, double def) {
            bool ok = false;
            const double v = params.value(QString::fromLatin1(key)).toDouble(&ok);
            return ok ? v : def;
        };
        if (name.endsWith(u"alpha")) {
            f.alpha = true;
            f.alphaStyle = int(num("style", 0));
            f.opacity = qBound(0, int(num("opacity", 100)), 100);
            f.finishOpacity = qBound(0, int(num("finishopacity", 0)), 100);
            f.startX = int(num("startx", 0));
            f.startY = int(num("starty", 0));
            f.finishX = int(num("finishx", 100));
            f.finishY = int(num("finishy", 0));
        } else if (name.endsWith(u"basicimage")) {
            f.basicImage = true;
            f.grayscale = num("grayscale", 0) != 0;
            f.mirror = num("mirror", 0) != 0;
            f.invert = num("invert", 0) != 0;
            f.basicOpacity = qBound(0.0, num("opacity", 1), 1.0);
            // The rotation is wrapped into 0..3, negatives included: -1 gives 3 and 5 gives 1.
            f.rotation = ((int(num("rotation", 0)) % 4) + 4) % 4;
        } else if (name == u"gray" || name.endsWith(u".gray")) {
            f.basicImage = true;
            f.grayscale = true;
        } else if (name == u"fliph" || name.endsWith(u".fliph")) {
            f.basicImage = true;
            f.mirror = true;
        }
    }
    return f;
}

// Takes a property's value from the parent's style; properties the style
// model keeps no value of have nothing to take.
void inheritValue(int property, ComputedStyle &s, const ComputedStyle &par)
{
    // A property not handled here is neither inherited by compute nor compared by sameForChildren.
    switch (property) {
    case P::Color: s.color = par.color; break;
    case P::FontFamily: s.fontFamilies = par.fontFamilies; break;
    case P::FontSize: s.fontSize = par.fontSize; break;
    case P::FontStyle: s.italic = par.italic; break;
    case P::FontVariant: s.smallCaps = par.smallCaps; break;
    case P::FontWeight: s.fontWeight = par.fontWeight; break;
    case P::LineHeight: s.lineHeight = par.lineHeight; break;
    case P::LetterSpacing: s.letterSpacing = par.letterSpacing; break;
    case P::WordSpacing: s.wordSpacing = par.wordSpacing; break;
    case P::TextAlign:
        s.textAlign = par.textAlign;
        s.textAlignSet = par.textAlignSet;
        break;
    case P::TextIndent: s.textIndent = par.textIndent; break;
    case P::TextDecoration: s.textDecoration = par.textDecoration; break;
    case P::WhiteSpace: s.whiteSpace = par.whiteSpace; break;
    case P::Direction: s.direction = par.direction; break;
    case P::WritingMode: s.writingMode = par.writingMode; break;
    case P::Visibility: s.visibility = par.visibility; break;
    case P::ListStyleType: s.listStyleType = par.listStyleType; break;
    case P::ListStylePosition: s.listStyleInside = par.listStyleInside; break;
    case P::ListStyleImage: s.listStyleImage = par.listStyleImage; break;
    case P::BorderCollapse: s.borderCollapse = par.borderCollapse; break;
    case P::BorderSpacing:
        s.borderSpacingH = par.borderSpacingH;
        s.borderSpacingV = par.borderSpacingV;
        break;
    default: break;
    }
}

// Ids of the inherited longhands, as the property table says.
const std::vector<int> &inheritedProperties()
{
    // Built once, on first use, from the property table.
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (int id = 0; id < P::LonghandCount; ++id)
            if (P::isInherited(id))
                out.push_back(id);
        return out;
    }();
    return ids;
}

// True when a child's computed style comes out the same under either
// parent style: what it inherits, and the background colour "inherit" takes.
bool sameForChildren(const ComputedStyle &a, const ComputedStyle &b)
{
    // Copies only the inherited fields, plus the background colour, into default styles and
    // compares those. Differences in margins, display and the like do not count.
    ComputedStyle fromA, fromB;
    for (int id : inheritedProperties()) {
        inheritValue(id, fromA, a);
        inheritValue(id, fromB, b);
    }
    fromA.backgroundColor = a.backgroundColor;
    fromB.backgroundColor = b.backgroundColor;
    return fromA == fromB;
}

} // namespace

// Forwards to sameForChildren.
bool StyleResolver::passesOnAlike(const ComputedStyle &a, const ComputedStyle &b) { return sameForChildren(a, b); }

// True when any indexed rule has a compound left of its rightmost one that could match one of the
// elements, with structural tests taken as met. Every rule is tried against every element.
bool StyleResolver::rulesLookAt(const std::vector<const Element *> &elements)
{
    ensureIndex();
    auto looks = [&elements](const std::vector<IndexedRule> &rules) {
        for (const IndexedRule &r : rules)
            for (const Element *e : elements)
                if (r.selector->leftCompoundMayMatch(e))
                    return true;
        return false;
    };
    for (const auto *index : {&m_byId, &m_byClass, &m_byTag})
        for (auto it = index->cbegin(); it != index->cend(); ++it)
            if (looks(it.value()))
                return true;
    return looks(m_universal);
}

// Returns false when there is no fresh computed style to compare, or when a selector tests the
// style attribute. Otherwise it drops the computed style, zeroes the stamp so that ensureFresh
// also drops the cascade, restyles the element and compares what its children would inherit.
bool StyleResolver::restyleAlone(Element *e)
{
    ensureIndex();
    // Without a fresh style to compare, or with a selector testing the
    // attribute, the subtree is styled anew.
    if (!e->m_computed || e->m_styleStamp != m_document->styleGeneration()
        || m_selectorAttributes.contains(QStringLiteral("style")))
        return false;
    // With the stamp zeroed and the parent still styled, computed() rebuilds only this element.
    const std::shared_ptr<const ComputedStyle> old = std::move(e->m_computed);
    e->m_styleStamp = 0;
    return sameForChildren(*old, computed(e));
}

void StyleResolver::compute(Element *e, const CascadedStyle &cascadedStyle, const ComputedStyle *parent,
                            ComputedStyle &s, bool pseudo)
{
    const Specified specified{e, cascadedStyle, pseudo};
    // The parent style of the root: 16 px Times New Roman, with every other field
    // default-constructed.
    static const ComputedStyle rootDefaults = [] {
        ComputedStyle d;
        d.fontFamilies = {QStringLiteral("Times New Roman")};
        d.fontSize = 16; // 12pt
        return d;
    }();
    const ComputedStyle &par = parent ? *parent : rootDefaults;

    // Inherited properties (as the property table says) start from the parent.
    for (int id : inheritedProperties())
        inheritValue(id, s, par);

    // Values that say "inherit" take the parent's used value.
    auto inherits = [&](int p) { return is(specified.get(p), u"inherit"); };

    // Font size first: em lengths below refer to it.
    const float parentSize = par.fontSize;
    // Keywords map to fixed sizes, and larger or smaller multiply or divide the parent size by
    // 1.2. Lengths resolve em against the parent size, and percentages are of the parent size.
    // With a parent of 16, "150%" gives 24, "2em" gives 32 and "larger" gives 19.2; unreadable
    // text keeps the inherited size, and results are clamped to 0..10000.
    if (const QString *v = specified.get(P::FontSize); v && !inherits(P::FontSize)) {
        static const QHash<QString, float> keywords = {
            {QStringLiteral("xx-small"), 9},  {QStringLiteral("x-small"), 10}, {QStringLiteral("small"), 13},
            {QStringLiteral("medium"), 16},   {QStringLiteral("large"), 18},   {QStringLiteral("x-large"), 24},
            {QStringLiteral("xx-large"), 32},
        };
        const QString l = v->trimmed().toLower();
        CssLength len;
        if (keywords.contains(l))
            s.fontSize = keywords.value(l);
        else if (l == u"larger")
            s.fontSize = parentSize * 1.2f;
        else if (l == u"smaller")
            s.fontSize = parentSize / 1.2f;
        else if (CssValues::parseLength(l, parentSize, len)) {
            if (len.type == CssLength::Px)
                s.fontSize = len.value;
            else if (len.type == CssLength::Percent)
                s.fontSize = parentSize * len.value / 100.0f;
        }
        s.fontSize = qBound(0.0f, s.fontSize, 10000.0f);
    }
    // Every later em length uses the element's own font size.
    const float em = s.fontSize;

    // When unset, the lambda gives the parent's value only if inherited is true and a parent value
    // is given, else fallback. "inherit" gives the parent's value or fallback, and unreadable text
    // gives fallback.
    auto length = [&](int p, CssLength fallback, bool inherited = false, const CssLength *parentValue = nullptr) {
        const QString *v = specified.get(p);
        if (!v)
            return inherited && parentValue ? *parentValue : fallback;
        if (is(v, u"inherit"))
            return parentValue ? *parentValue : fallback;
        CssLength len;
        if (CssValues::parseLength(*v, em, len))
            return len;
        return fallback;
    };

    // Text and font.
    if (const QString *v = specified.get(P::Color); v && !inherits(P::Color)) {
        QColor c;
        if (CssValues::parseColor(*v, c))
            s.color = c;
    }
    if (const QString *v = specified.get(P::FontFamily); v && !inherits(P::FontFamily)) {
        const QStringList f = familiesOf(*v);
        if (!f.isEmpty())
            s.fontFamilies = f;
    }
    // Keywords are worked out against the parent's weight. Numbers are clamped to 100..900, and
    // unreadable text keeps the inherited weight.
    if (const QString *v = specified.get(P::FontWeight); v && !inherits(P::FontWeight)) {
        const QString w = numericWeight(*v, par.fontWeight);
        bool ok = false;
        const int n = w.toInt(&ok);
        if (ok)
            s.fontWeight = qBound(100, n, 900);
    }
    if (const QString *v = specified.get(P::FontStyle); v && !inherits(P::FontStyle))
        s.italic = is(v, u"italic") || is(v, u"oblique");
    if (const QString *v = specified.get(P::FontVariant); v && !inherits(P::FontVariant))
        s.smallCaps = is(v, u"small-caps");
    // A unitless value stays a factor, so 1.5 scales with each descendant's own size. A percentage
    // is turned into pixels here, so 150% at 16 px gives 24 px and descendants inherit 24 px.
    // Unreadable text keeps the inherited value.
    if (const QString *v = specified.get(P::LineHeight); v && !inherits(P::LineHeight)) {
        double n;
        QString unit;
        if (is(v, u"normal"))
            s.lineHeight = {CssLength::Normal, 0};
        else if (CssValues::parseNumber(*v, n, &unit) && unit.isEmpty())
            s.lineHeight = {CssLength::Number, float(n)}; // a factor of the font size
        else if (unit == u"%")
            s.lineHeight = CssLength::px(float(n) * em / 100.0f);
        else {
            float px;
            if (CssValues::toPx(*v, em, px))
                s.lineHeight = CssLength::px(px);
        }
    }
    if (const QString *v = specified.get(P::LetterSpacing); v && !inherits(P::LetterSpacing)) {
        float px = 0;
        // normal gives 0, and an unreadable value keeps the inherited spacing.
        s.letterSpacing = is(v, u"normal") ? 0 : CssValues::toPx(*v, em, px) ? px : s.letterSpacing;
    }
    if (const QString *v = specified.get(P::WordSpacing); v && !inherits(P::WordSpacing)) {
        float px = 0;
        s.wordSpacing = is(v, u"normal") ? 0 : CssValues::toPx(*v, em, px) ? px : s.wordSpacing;
    }
    // The fallback is the inherited indent, and "inherit" takes the parent's.
    if (specified.get(P::TextIndent))
        s.textIndent = length(P::TextIndent, s.textIndent, true, &par.textIndent);
    if (const QString *v = specified.get(P::TextAlign); v && !inherits(P::TextAlign)) {
        const QString l = v->trimmed().toLower();
        s.textAlignSet = true;
        if (l == u"left")
            s.textAlign = TextAlign::Left;
        else if (l == u"right")
            s.textAlign = TextAlign::Right;
        else if (l == u"center" || l == u"middle")
            s.textAlign = TextAlign::Center;
        else if (l == u"justify")
            s.textAlign = TextAlign::Justify;
        else
            s.textAlignSet = false; // start, auto: follows the direction
    }
    if (const QString *v = specified.get(P::TextDecoration); v && !inherits(P::TextDecoration)) {
        // Decorations of ancestors stay on the text; "none" adds nothing.
        const QString l = v->toLower();
        // Values only add decorations. "underline overline" sets both, and "none" leaves those
        // inherited from ancestors in place.
        if (l.contains(u"underline"))
            s.textDecoration |= DecorationUnderline;
        if (l.contains(u"overline"))
            s.textDecoration |= DecorationOverline;
        if (l.contains(u"line-through"))
            s.textDecoration |= DecorationLineThrough;
    }
    if (const QString *v = specified.get(P::Direction); v && !inherits(P::Direction))
        s.direction = is(v, u"rtl") ? Direction::Rtl : Direction::Ltr;
    // unicode-bidi is not inherited, and any word other than embed or bidi-override gives Normal.
    if (const QString *v = specified.get(P::UnicodeBidi)) {
        s.unicodeBidi = is(v, u"embed") ? UnicodeBidi::Embed
                      : is(v, u"bidi-override") ? UnicodeBidi::BidiOverride
                                                 : UnicodeBidi::Normal;
    }
    if (const QString *v = specified.get(P::WritingMode); v && !inherits(P::WritingMode)) {
        const QString l = v->trimmed().toLower();
        // An unknown word gives LrTb.
        s.writingMode = l == u"tb-rl" || l == u"vertical-rl" ? WritingMode::TbRl
                      : l == u"bt-rl" ? WritingMode::BtRl
                      : l == u"rl-tb" ? WritingMode::RlTb
                                      : WritingMode::LrTb;
    }
    if (const QString *v = specified.get(P::WhiteSpace); v && !inherits(P::WhiteSpace)) {
        const QString l = v->trimmed().toLower();
        s.whiteSpace = l == u"pre" ? WhiteSpace::Pre
                     : l == u"nowrap" ? WhiteSpace::NoWrap
                     : l == u"pre-wrap" ? WhiteSpace::PreWrap
                     : l == u"pre-line" ? WhiteSpace::PreLine
                                        : WhiteSpace::Normal;
    }
    if (const QString *v = specified.get(P::Visibility); v && !inherits(P::Visibility)) {
        if (is(v, u"hidden"))
            s.visibility = Visibility::Hidden;
        else if (is(v, u"collapse"))
            s.visibility = Visibility::Collapse;
        else if (is(v, u"visible"))
            s.visibility = Visibility::Visible;
    }
    // A length or percentage gives Length. Unknown words leave the value as it was.
    if (const QString *v = specified.get(P::VerticalAlign)) {
        const QString l = v->trimmed().toLower();
        static const QHash<QString, VerticalAlign> map = {
            {QStringLiteral("baseline"), VerticalAlign::Baseline}, {QStringLiteral("auto"), VerticalAlign::Baseline},
            {QStringLiteral("sub"), VerticalAlign::Sub},           {QStringLiteral("super"), VerticalAlign::Super},
            {QStringLiteral("top"), VerticalAlign::Top},           {QStringLiteral("text-top"), VerticalAlign::TextTop},
            {QStringLiteral("middle"), VerticalAlign::Middle},     {QStringLiteral("bottom"), VerticalAlign::Bottom},
            {QStringLiteral("text-bottom"), VerticalAlign::TextBottom},
        };
        if (map.contains(l)) {
            s.verticalAlign = map.value(l);
        } else {
            CssLength len;
            if (CssValues::parseLength(l, em, len) && (len.isFixed() || len.isPercent())) {
                s.verticalAlign = VerticalAlign::Length;
                s.verticalAlignLength = len;
            }
        }
    }
    if (const QString *v = specified.get(P::ListStyleType); v && !inherits(P::ListStyleType)) {
        static const QHash<QString, ListStyleType> map = {
            {QStringLiteral("none"), ListStyleType::None},
            {QStringLiteral("disc"), ListStyleType::Disc},
            {QStringLiteral("circle"), ListStyleType::Circle},
            {QStringLiteral("square"), ListStyleType::Square},
            {QStringLiteral("decimal"), ListStyleType::Decimal},
            {QStringLiteral("lower-roman"), ListStyleType::LowerRoman},
            {QStringLiteral("upper-roman"), ListStyleType::UpperRoman},
            {QStringLiteral("lower-alpha"), ListStyleType::LowerAlpha},
            {QStringLiteral("lower-latin"), ListStyleType::LowerAlpha},
            {QStringLiteral("upper-alpha"), ListStyleType::UpperAlpha},
            {QStringLiteral("upper-latin"), ListStyleType::UpperAlpha},
        };
        // An unknown word keeps the inherited type.
        s.listStyleType = map.value(v->trimmed().toLower(), s.listStyleType);
    }
    if (const QString *v = specified.get(P::ListStylePosition); v && !inherits(P::ListStylePosition))
        s.listStyleInside = is(v, u"inside");
    if (const QString *v = specified.get(P::ListStyleImage); v && !inherits(P::ListStyleImage)) {
        // "none" gives an empty address, because it holds no url().
        s.listStyleImage = pictureAddress(m_document, *v);
    }
    if (const QString *v = specified.get(P::BorderCollapse); v && !inherits(P::BorderCollapse))
        s.borderCollapse = is(v, u"collapse");
    if (const QString *v = specified.get(P::BorderSpacing); v && !inherits(P::BorderSpacing)) {
        // one value for both directions, or horizontal then vertical
        const QStringList parts = P::splitValue(*v);
        float h, vert;
        if (CssValues::toPx(parts.value(0), em, h)) {
            s.borderSpacingH = s.borderSpacingV = qMax(0.0f, h);
            if (parts.size() > 1 && CssValues::toPx(parts.at(1), em, vert))
                s.borderSpacingV = qMax(0.0f, vert);
        }
    }

    // Box.
    if (const QString *v = specified.get(P::Display))
        s.display = displayOf(*v, Display::Inline);
    else
        s.display = pseudo ? Display::Inline : Display::Inline;
    // An unknown word gives Static.
    if (const QString *v = specified.get(P::Position)) {
        const QString l = v->trimmed().toLower();
        s.position = l == u"relative" ? Position::Relative
                   : l == u"absolute" ? Position::Absolute
                   : l == u"fixed" ? Position::Fixed
                                   : Position::Static;
    }
    if (const QString *v = specified.get(P::Float))
        s.floating = is(v, u"left") ? FloatSide::Left : is(v, u"right") ? FloatSide::Right : FloatSide::None;
    if (const QString *v = specified.get(P::Clear)) {
        const QString l = v->trimmed().toLower();
        s.clear = l == u"left" ? ClearSide::Left
                : l == u"right" ? ClearSide::Right
                : (l == u"both" || l == u"all") ? ClearSide::Both
                                                : ClearSide::None;
    }
    const CssLength autoLen;
    s.width = length(P::Width, autoLen);
    s.height = length(P::Height, autoLen);
    s.minWidth = length(P::MinWidth, CssLength::px(0));
    // A minimum of auto becomes 0.
    if (s.minWidth.isAuto())
        s.minWidth = CssLength::px(0);
    s.minHeight = length(P::MinHeight, CssLength::px(0));
    if (s.minHeight.isAuto())
        s.minHeight = CssLength::px(0);
    s.maxWidth = length(P::MaxWidth, {CssLength::None, 0});
    s.maxHeight = length(P::MaxHeight, {CssLength::None, 0});
    s.top = length(P::Top, autoLen);
    s.right = length(P::Right, autoLen);
    s.bottom = length(P::Bottom, autoLen);
    s.left = length(P::Left, autoLen);
    static const int margins[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
    static const int paddings[4] = {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft};
    static const int bwidths[4] = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth};
    static const int bstyles[4] = {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle};
    static const int bcolors[4] = {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor};
    for (int i = 0; i < 4; ++i) {
        // An unset margin reads "auto" in the as-written view but is 0 here,
        // unless the tag has its own margin; a written "auto" stays Auto.
        s.margin[i] = length(margins[i], CssLength::px(0));
        // The FromTag flag is true when neither rules nor the style attribute declare this margin,
        // so any value comes from the tag's defaults. It is always false for pseudo-elements.
        if (i == 0 || i == 2) {
            const QString *declared = cascadedStyle.find(margins[i]);
            (i == 0 ? s.marginTopFromTag : s.marginBottomFromTag) = !pseudo && (!declared || declared->isEmpty());
        }
        s.padding[i] = length(paddings[i], CssLength::px(0));
        if (s.padding[i].isAuto())
            s.padding[i] = CssLength::px(0);
        BorderEdge &b = s.border[i];
        if (const QString *v = specified.get(bstyles[i]))
            b.style = borderStyleOf(*v);
        // The width stays 0 unless the style draws a border. With a style but no width, the width
        // is medium (3): "border-style: solid" alone gives 3 px.
        b.width = 0;
        if (b.style != BorderStyle::None && b.style != BorderStyle::Hidden) {
            const QString *w = specified.get(bwidths[i]);
            b.width = borderWidthOf(w ? *w : QString(), em);
        }
        // The colour starts as the element's own text colour, which is why color is computed
        // first.
        b.color = s.color;
        if (const QString *v = specified.get(bcolors[i])) {
            QColor c;
            if (CssValues::parseColor(*v, c))
                b.color = c;
        }
    }
    // "none" is only a maximum's keyword; elsewhere it reads as auto
    for (CssLength *l : {&s.width, &s.height, &s.minWidth, &s.minHeight, &s.top, &s.right, &s.bottom, &s.left,
                         &s.margin[0], &s.margin[1], &s.margin[2], &s.margin[3], &s.padding[0], &s.padding[1],
                         &s.padding[2], &s.padding[3], &s.textIndent})
        if (l->type == CssLength::None)
            *l = CssLength::autoLength();

    // Background.
    if (const QString *v = specified.get(P::BackgroundColor)) {
        // background-color is not inherited, except through an explicit "inherit". An unreadable
        // value leaves the default.
        QColor c;
        if (is(v, u"inherit"))
            s.backgroundColor = par.backgroundColor;
        else if (CssValues::parseColor(*v, c))
            s.backgroundColor = c;
    }
    if (const QString *v = specified.get(P::BackgroundImage)) {
        s.backgroundImage = pictureAddress(m_document, *v);
    }
    if (const QString *v = specified.get(P::BackgroundRepeat)) {
        const QString l = v->trimmed().toLower();
        s.backgroundRepeat = l == u"no-repeat" ? BackgroundRepeat::NoRepeat
                           : l == u"repeat-x" ? BackgroundRepeat::RepeatX
                           : l == u"repeat-y" ? BackgroundRepeat::RepeatY
                                              : BackgroundRepeat::Repeat;
    }
    if (const QString *v = specified.get(P::BackgroundPosition)) {
        const QStringList parts = P::splitValue(*v);
        auto axis = [&](const QString &w, bool horizontal, CssLength &out) {
            const QString l = w.toLower();
            if (l == u"left" || l == u"top")
                out = CssLength::percent(0);
            else if (l == u"center")
                out = CssLength::percent(50);
            else if (l == u"right" || l == u"bottom")
                out = CssLength::percent(100);
            else {
                CssLength len;
                if (CssValues::parseLength(l, em, len) && (len.isFixed() || len.isPercent()))
                    out = len;
            }
            Q_UNUSED(horizontal);
        };
        if (!parts.isEmpty()) {
            // One value gets "center" as its second. A first word of top or bottom swaps the two,
            // so "top right" gives x 100% and y 0%. Auto and unreadable parts leave that axis
            // unchanged.
            QString x = parts[0], y = parts.size() > 1 ? parts[1] : QStringLiteral("center");
            if (x.compare(u"top", Qt::CaseInsensitive) == 0 || x.compare(u"bottom", Qt::CaseInsensitive) == 0)
                std::swap(x, y);
            axis(x, true, s.backgroundPositionX);
            axis(y, false, s.backgroundPositionY);
        }
    }

    // Stacking, overflow, tables, effects.
    if (const QString *v = specified.get(P::ZIndex)) {
        // Any value that is not an integer, auto included, makes z-index auto.
        bool ok = false;
        const int z = v->trimmed().toInt(&ok);
        s.zIndexAuto = !ok;
        s.zIndex = ok ? z : 0;
    }
    auto overflowOf = [](const QString *v, Overflow fallback) {
        if (!v)
            return fallback;
        const QString l = v->trimmed().toLower();
        return l == u"hidden" ? Overflow::Hidden
             : l == u"scroll" ? Overflow::Scroll
             : l == u"auto" ? Overflow::Auto
                            : Overflow::Visible;
    };
    // Unset or unknown values give Visible.
    s.overflowX = overflowOf(specified.get(P::OverflowX), Overflow::Visible);
    s.overflowY = overflowOf(specified.get(P::OverflowY), Overflow::Visible);
    if (const QString *v = specified.get(P::TableLayout))
        s.tableLayoutFixed = is(v, u"fixed");
    // The filter's alpha sets the opacity first, and a CSS opacity value then overrides it. An
    // existing alpha filter is kept as it is: with alpha(opacity=30) and opacity 0.5, the opacity
    // is 0.5 and the filter's 30 stays.
    s.opacity = 1;
    if (const QString *v = specified.get(P::Filter)) {
        if (!v->isEmpty())
            s.filter = parseFilter(*v);
        s.opacity = opacityOfFilter(*v);
    }
    if (const QString *v = specified.get(P::Opacity)) {
        double o;
        if (CssValues::parseNumber(*v, o))
            s.opacity = float(qBound(0.0, o, 1.0));
    }
    // For example, opacity 0.5 alone gives a uniform alpha of 50.
    if (s.opacity < 1 && !s.filter.alpha) {
        // opacity is drawn as a uniform Alpha filter
        s.filter.alpha = true;
        s.filter.alphaStyle = 0;
        s.filter.opacity = qBound(0, qRound(s.opacity * 100), 100);
    }
    if (pseudo) {
        if (const QString *v = specified.get(P::Content)) {
            // The raw value is kept so that pseudo() can rebuild the text when an attribute read
            // by attr() changes.
            s.contentValue = *v;
            s.content = contentOf(*v, e, s.hasContent);
        }
    }

    // Floats and absolute boxes are blocks (CSS 2.1 9.7): inline boxes and
    // table parts alike; an inline table is a table. Done here only: the
    // layout takes the display as it is computed.
    if (s.display != Display::None && (s.isFloating() || s.isOutOfFlow())) {
        // Records whether the box was inline-level before blockification. Tables and list items
        // keep their display, and everything else except none becomes Block: a floated table-cell
        // becomes a block.
        s.inlineLevelBefore = s.display == Display::Inline || s.display == Display::InlineBlock
            || s.display == Display::InlineTable;
        if (s.display == Display::InlineTable)
            s.display = Display::Table;
        else if (s.display != Display::Table && s.display != Display::ListItem)
            s.display = Display::Block;
    }
}

} // namespace mirevo::engine

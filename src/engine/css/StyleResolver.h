#pragma once

#include "engine/css/Selector.h"
#include "engine/css/SiblingReach.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace mirevo::engine {

class Document;
class Element;
class StyleRule;
class StyleSheet;
struct ComputedStyle;

// Declared values of one element after the cascade: the winners among the
// matching rules, the element's presentational attributes and its style
// attribute (!important included), longhands only, sorted by property id.
struct CascadedStyle {
    std::vector<std::pair<int, QString>> values;
    const QString *find(int property) const;
};

// Runs the cascade of one document. Rules are indexed by the id, class or
// tag of their rightmost compound, so an element only tests the rules that
// can match it.
class StyleResolver {
public:
    explicit StyleResolver(Document *document);
    ~StyleResolver();

    const CascadedStyle &cascaded(Element *element);
    const ComputedStyle &computed(Element *element);
    // nullptr when no ::before/::after rule gives the element a content.
    const ComputedStyle *pseudo(Element *element, PseudoElement which);
    // The as-written value of one property (see CurrentStyle).
    QString currentValue(Element *element, int property);
    bool isSet(Element *element, int property);

    // True when some rule looks at siblings or at child counts (+, ~,
    // :first-child, :last-child, :nth-child, :empty): a child list change
    // then touches the styles of the whole parent.
    bool hasStructuralRules();
    const SiblingReach &siblingReach();

    // True when an attribute of this name is read by nothing but attr() in
    // the content of ::before and ::after: a change of it leaves every
    // computed style as it was but for the generated text of its element.
    bool readOnlyByGeneratedContent(const QString &name);
    // The element's style attribute changed: styles it afresh, and true
    // when its content's styles stay as they are (what they take from it is
    // the same), false when they must be made again too.
    bool restyleAlone(Element *element);
    // Drops the element's ::before and ::after styles only.
    void forgetGeneratedContent(Element *element);

    // A rule was appended at the end of its sheet: it joins the index when
    // it comes last in the cascade order and looks at no siblings. False
    // when the whole index must be made again.
    bool ruleAppended(const StyleRule *rule);
    // The last rule of the last sheet was taken out; false as above.
    bool ruleRemoved(const StyleRule *rule);

    // A rule's declarations changed (or a rule came or went) without a new
    // style generation: styles worked out before for like elements are not
    // handed out again.
    void forgetSharedStyles();
    // Like elements (one tag, the same attributes and values, under like
    // parents) take one style, worked out for the first of them, unless a
    // rule looks at siblings or child counts. Off: every element is styled
    // on its own (for checks against that).
    void setSharingStyles(bool on);

    // A child's computed style comes out the same under either parent style
    // (what it inherits, and the background colour "inherit" takes).
    static bool passesOnAlike(const ComputedStyle &a, const ComputedStyle &b);
    // Whether a selector of some rule could need one of these elements to
    // match an element below them: a compound of it other than the
    // rightmost matches one, the structural pseudo-classes taken as met.
    bool rulesLookAt(const std::vector<const Element *> &elements);

    // Rules matching an element, in cascade order (for tests and tools).
    std::vector<const StyleRule *> matchingRules(Element *element, PseudoElement which = PseudoElement::None);

private:
    struct IndexedRule {
        const StyleRule *rule;
        const Selector *selector;
        int order;
    };
    void ensureIndex();
    void ensureFresh(Element *element);
    void collect(Element *element, PseudoElement which, std::vector<IndexedRule> &out);
    void cascade(Element *element, PseudoElement which, CascadedStyle &out);
    void compute(Element *element, const CascadedStyle &cascaded, const ComputedStyle *parent, ComputedStyle &out, bool pseudo);
    void computeAlone(Element *element, const ComputedStyle *parent);
    bool sharingNow();
    void computeShared(Element *element, Element *parent);
    QString currentValueRaw(Element *element, int property);

    Document *m_document;
    quint64 m_indexGeneration = 0;
    int m_nextOrder = 0;
    const StyleSheet *m_lastSheet = nullptr; // of the index: rules appended to it come last
    QHash<QString, std::vector<IndexedRule>> m_byId, m_byClass, m_byTag;
    std::vector<IndexedRule> m_universal;
    bool m_hasPseudoRules = false;
    bool m_hasStructuralRules = false;
    SiblingReach m_reach;
    // attribute names (lower case) that selectors test, and that attr()
    // reads in the content of pseudo-element rules
    QSet<QString> m_selectorAttributes, m_generatedAttributes;

    struct SharedStyles;
    std::unique_ptr<SharedStyles> m_shared;
    bool m_sharing = true;
    quint64 m_nextStyleClass = 1; // never reused, whatever is forgotten
};

} // namespace mirevo::engine

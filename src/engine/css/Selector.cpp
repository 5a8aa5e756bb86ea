/*
 * Parses one complex CSS selector into compounds stored left to right, and matches them against
 * elements right to left. parse reads compound by compound and stores on each compound the
 * combinator linking it to the compound on its left. It counts ids, class-like tests and types for
 * the specificity, and returns an invalid Selector for anything it does not support. matches
 * enters matchFrom at the rightmost compound, which walks to parents or earlier siblings as each
 * combinator says, within a shared budget. keyKind and key name the index bucket of the rightmost
 * compound.
 */
#include "engine/css/Selector.h"

#include "engine/dom/Element.h"

namespace mirevo::engine {

namespace {

// Accepts letters, digits, '-', '_' and every non-ASCII character. There is no rule for the first
// character, so "#1a" reads as the id "1a".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() > 127;
}

// A backslash takes the next character literally, with no hex escapes: "a\.b" reads as "a.b". A
// backslash at the end of t stops the name.
QString readName(QStringView t, qsizetype &i)
{
    QString out;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == u'\\' && i + 1 < t.size()) {
            out += t[i + 1];
            i += 2;
            continue;
        }
        if (!isNameChar(c))
            break;
        out += c;
        ++i;
    }
    return out;
}

void skipBlanks(QStringView t, qsizetype &i)
{
    while (i < t.size() && t[i].isSpace())
        ++i;
}

// The argument of :nth-child(): "odd", "even", "an+b", "b"; false when broken.
bool parseNth(QString arg, int &a, int &b)
{
    // Blanks are removed first, so "2n + 1" reads as "2n+1". Other examples: "3" gives a 0, b 3;
    // "-n+3" gives a -1, b 3; "n-1" gives a 1, b -1. After the 'n' only a sign with digits may
    // follow, so "2n3" fails.
    arg = arg.toLower().remove(u' ');
    if (arg == u"odd") {
        a = 2, b = 1;
        return true;
    }
    if (arg == u"even") {
        a = 2, b = 0;
        return true;
    }
    bool ok = true;
    const qsizetype n = arg.indexOf(u'n');
    if (n < 0) {
        a = 0;
        b = arg.toInt(&ok);
        return ok;
    }
    const QString coefficient = arg.left(n), rest = arg.mid(n + 1);
    if (coefficient.isEmpty() || coefficient == u"+")
        a = 1;
    else if (coefficient == u"-")
        a = -1;
    else
        a = coefficient.toInt(&ok);
    if (!ok)
        return false;
    b = 0;
    if (!rest.isEmpty()) {
        if (rest[0] != u'+' && rest[0] != u'-')
            return false;
        b = rest.mid(rest[0] == u'+' ? 1 : 0).toInt(&ok);
    }
    return ok;
}

// Whether a 1-based position is a*k + b for some k >= 0.
bool nthMatches(int a, int b, int position)
{
    // When a is 0, only position b matches. Otherwise the position matches when (position - b)
    // divides by a with a quotient of zero or more. For 2n+1 at position 5, d is 4 and 4/2 = 2, a
    // match. For -n+3 at position 4, d is 1 and 1/-1 = -1, no match, so -n+3 matches only
    // positions 1 to 3.
    if (a == 0)
        return position == b;
    // in 64 bits: a and b may be anything an int holds
    const qint64 d = qint64(position) - b;
    return d % a == 0 && d / a >= 0;
}

// A missing attribute, shown by a null value, never equals.
bool equalsNoCase(const QString *value, const QString &lower)
{
    return value && value->compare(lower, Qt::CaseInsensitive) == 0;
}

} // namespace

// For example, "DIV[dir=ltr]>P" gives the compound div with the test dir=ltr, then p with the
// Child combinator. The counts are 0 ids, 1 class-like test and 2 types, so the specificity is
// 102.
Selector Selector::parse(QStringView text)
{
    Selector s;
    QStringView t = text.trimmed();
    qsizetype i = 0;
    // pending holds the combinator read between two compounds until the next compound is made.
    Combinator pending = Combinator::None;
    int ids = 0, classes = 0, types = 0;
    while (i < t.size()) {
        // Combinators between compounds.
        bool sawBlank = false;
        while (i < t.size() && t[i].isSpace()) {
            sawBlank = true;
            ++i;
        }
        if (i >= t.size())
            break;
        if (!s.m_compounds.empty()) {
            if (t[i] == u'>' || t[i] == u'+' || t[i] == u'~') {
                pending = t[i] == u'>' ? Combinator::Child : t[i] == u'+' ? Combinator::Adjacent : Combinator::Sibling;
                ++i;
                skipBlanks(t, i);
            } else if (sawBlank) {
                pending = Combinator::Descendant;
            } else {
                return {};
            }
            // A pseudo-element must end the selector, so any later compound makes it invalid. A
            // combinator before the first compound is refused too.
            if (s.m_pseudo != PseudoElement::None)
                return {}; // nothing may follow a pseudo-element
        } else if (t[i] == u'>' || t[i] == u'+' || t[i] == u'~') {
            return {};
        }
        Compound c;
        c.combinator = pending;
        bool any = false;
        // A compound must yield something: '*', a tag or at least one test. The "any" flag makes a
        // dangling combinator fail; "a >" ends with an empty compound and is refused.
        if (i < t.size() && t[i] == u'*') {
            ++i;
            any = true;
        } else if (i < t.size() && isNameChar(t[i])) {
            c.tag = readName(t, i).toLower();
            ++types;
            any = true;
        }
        // Inside one compound, simple selectors follow each other with no blanks; a blank or a
        // combinator ends the compound.
        while (i < t.size() && !t[i].isSpace() && t[i] != u'>' && t[i] != u'+' && t[i] != u'~') {
            const QChar ch = t[i];
            if (ch == u'#') {
                ++i;
                c.id = readName(t, i).toLower();
                if (c.id.isEmpty())
                    return {};
                ++ids;
            } else if (ch == u'.') {
                ++i;
                const QString cls = readName(t, i).toLower();
                if (cls.isEmpty())
                    return {};
                c.classes.push_back(cls);
                ++classes;
            } else if (ch == u'[') {
                ++i;
                skipBlanks(t, i);
                AttributeTest a;
                a.name = readName(t, i).toLower();
                skipBlanks(t, i);
                if (a.name.isEmpty() || i >= t.size())
                    return {};
                if (t[i] != u']') {
                    static const struct {
                        const char16_t *op;
                        AttributeTest::Op kind;
                    } ops[] = {{u"~=", AttributeTest::Includes}, {u"|=", AttributeTest::DashMatch},
                               {u"^=", AttributeTest::Prefix},   {u"$=", AttributeTest::Suffix},
                               {u"*=", AttributeTest::Substring}, {u"=", AttributeTest::Equals}};
                    bool found = false;
                    for (const auto &o : ops) {
                        const QStringView op(o.op);
                        if (t.mid(i).startsWith(op)) {
                            a.op = o.kind;
                            i += op.size();
                            found = true;
                            break;
                        }
                    }
                    // An unknown operator such as "!=" makes the whole selector invalid.
                    if (!found)
                        return {};
                    skipBlanks(t, i);
                    // A quoted value runs to the next quote of the same kind and has no escapes.
                    // An unquoted value is read as a name. Both are lower-cased to match the
                    // lower-cased element values.
                    if (i < t.size() && (t[i] == u'"' || t[i] == u'\'')) {
                        const QChar q = t[i++];
                        const qsizetype end = t.indexOf(q, i);
                        if (end < 0)
                            return {};
                        a.value = t.mid(i, end - i).toString().toLower();
                        i = end + 1;
                    } else {
                        a.value = readName(t, i).toLower();
                    }
                    skipBlanks(t, i);
                    // The 'i' flag is accepted and dropped, since attribute values are compared
                    // without case anyway. Any other flag fails at the ']' check below.
                    if (i < t.size() && (t[i] == u'i' || t[i] == u'I')) { // case flag
                        ++i;
                        skipBlanks(t, i);
                    }
                }
                if (i >= t.size() || t[i] != u']')
                    return {};
                ++i;
                c.attributes.push_back(a);
                // Attribute tests count with classes in the specificity.
                ++classes;
            } else if (ch == u':') {
                ++i;
                bool doubleColon = false;
                if (i < t.size() && t[i] == u':') {
                    doubleColon = true;
                    ++i;
                }
                const QString name = readName(t, i).toLower();
                // Only nth-child and nth-last-child take an argument, which runs to the first ')'.
                // A double colon or any other function makes the selector invalid.
                if (i < t.size() && t[i] == u'(') {
                    const qsizetype end = t.indexOf(u')', i);
                    Compound::Nth nth;
                    nth.fromEnd = name == u"nth-last-child";
                    if (doubleColon || end < 0 || (name != u"nth-child" && !nth.fromEnd)
                        || !parseNth(t.mid(i + 1, end - i - 1).toString(), nth.a, nth.b))
                        return {}; // other functional pseudo-classes are not supported
                    i = end + 1;
                    c.nth.push_back(nth);
                    ++classes;
                    any = true;
                    continue;
                }
                PseudoElement pe = PseudoElement::None;
                if (name == u"before")
                    pe = PseudoElement::Before;
                else if (name == u"after")
                    pe = PseudoElement::After;
                else if (name == u"first-line")
                    pe = PseudoElement::FirstLine;
                else if (name == u"first-letter")
                    pe = PseudoElement::FirstLetter;
                // Pseudo-elements are accepted with one colon or two and count as a type. A second
                // pseudo-element makes the selector invalid.
                if (pe != PseudoElement::None) {
                    if (s.m_pseudo != PseudoElement::None)
                        return {};
                    s.m_pseudo = pe;
                    ++types;
                } else {
                    // Other pseudo-classes must be in this list and written with one colon; an
                    // unknown one invalidates the whole selector instead of being skipped.
                    static const QStringList known = {
                        QStringLiteral("first-child"), QStringLiteral("last-child"), QStringLiteral("link"),
                        QStringLiteral("visited"), QStringLiteral("hover"), QStringLiteral("active"),
                        QStringLiteral("focus"), QStringLiteral("root"), QStringLiteral("empty")};
                    if (doubleColon || !known.contains(name))
                        return {};
                    c.pseudoClasses.push_back(name);
                    ++classes;
                }
            } else {
                return {};
            }
            any = true;
        }
        if (!any)
            return {};
        s.m_compounds.push_back(std::move(c));
        pending = Combinator::None;
    }
    // There may be at most 32 compounds, which also bounds the recursion depth of matchFrom.
    if (s.m_compounds.empty() || s.m_compounds.size() > 32)
        return {};
    // Each count is capped at 99 so that no field spills into the next. For example, "#a .b p"
    // gives 10000 + 100 + 1 = 10101.
    s.m_specificity = qMin(ids, 99) * 10000 + qMin(classes, 99) * 100 + qMin(types, 99);
    s.m_valid = true;
    return s;
}

// Tries every compound except the rightmost, with structureMet set, so :first-child, :last-child,
// :root, :empty and nth tests are skipped, while :link and the state pseudo-classes are still
// tested. A selector with one compound gives false.
bool Selector::leftCompoundMayMatch(const Element *element) const
{
    for (size_t i = 0; i + 1 < m_compounds.size(); ++i)
        if (matchCompound(m_compounds[i], element, true))
            return true;
    return false;
}

bool Selector::matchCompound(const Compound &c, const Element *e, bool structureMet)
{
    // The selector's tag is lower-cased at parse time and must equal localName exactly.
    if (!c.tag.isEmpty() && e->localName() != c.tag)
        return false;
    // Ids are compared without case through equalsNoCase.
    if (!c.id.isEmpty() && !equalsNoCase(e->attributeValue(u"id"), c.id))
        return false;
    if (!c.classes.empty()) {
        // Every class of the compound must appear among the element's lower-cased classes.
        const QStringList &mine = e->lowerClasses();
        for (const QString &cls : c.classes)
            if (!mine.contains(cls))
                return false;
    }
    for (const AttributeTest &a : c.attributes) {
        // A missing attribute fails every operator, Exists included.
        const QString *v = e->attributeValue(a.name);
        if (!v)
            return false;
        // The element's value is lower-cased here, as the test's value was at parse time, so every
        // comparison ignores case.
        const QString value = v->toLower();
        switch (a.op) {
        case AttributeTest::Exists:
            break;
        case AttributeTest::Equals:
            if (value != a.value)
                return false;
            break;
        case AttributeTest::Includes:
            // Splits on the space character only, ignoring empty words: "b" matches "a  b".
            if (!value.split(u' ', Qt::SkipEmptyParts).contains(a.value))
                return false;
            break;
        case AttributeTest::DashMatch:
            // For example, "en" matches "en" and "en-us" but not "english".
            if (value != a.value && !value.startsWith(a.value + u'-'))
                return false;
            break;
        case AttributeTest::Prefix:
            // For ^=, $= and *=, an empty test value never matches.
            if (a.value.isEmpty() || !value.startsWith(a.value))
                return false;
            break;
        case AttributeTest::Suffix:
            if (a.value.isEmpty() || !value.endsWith(a.value))
                return false;
            break;
        case AttributeTest::Substring:
            if (a.value.isEmpty() || !value.contains(a.value))
                return false;
            break;
        }
    }
    for (const QString &p : c.pseudoClasses) {
        // With structureMet set, structural pseudo-classes count as met without looking at the
        // element's position.
        if (structureMet && (p == u"first-child" || p == u"last-child" || p == u"root" || p == u"empty"))
            continue;
        if (p == u"first-child") {
            if (e->previousElementSibling())
                return false;
        } else if (p == u"last-child") {
            if (e->nextElementSibling())
                return false;
        } else if (p == u"link") {
            // :link matches only an <a> with href. :visited, :hover, :active and :focus reach the
            // final branch and never match.
            if (e->localName() != u"a" || !e->hasAttribute(u"href"))
                return false;
        } else if (p == u"root") {
            if (e->parentElement())
                return false;
        } else if (p == u"empty") {
            // :empty fails as soon as the element has any first child.
            if (e->firstChild())
                return false;
        } else {
            return false; // states a document at rest is never in
        }
    }
    for (const Compound::Nth &n : c.nth) {
        if (structureMet)
            break;
        // The position is 1-based and is counted by walking the siblings. The third child has two
        // earlier siblings, so it is position 3; fromEnd counts the later siblings instead.
        int position = 1;
        if (n.fromEnd)
            for (const Element *s = e->nextElementSibling(); s; s = s->nextElementSibling())
                ++position;
        else
            for (const Element *s = e->previousElementSibling(); s; s = s->previousElementSibling())
                ++position;
        if (!nthMatches(n.a, n.b, position))
            return false;
    }
    return true;
}

// Each call spends one unit of the shared budget. Descendant tries every ancestor and Sibling
// every earlier sibling, each with backtracking, while Child and Adjacent try one element. Once
// the budget is spent, the answer is false.
bool Selector::matchFrom(int index, const Element *e, int &budget) const
{
    // Descendant combinators backtrack; hostile selectors on deep trees
    // must not take forever, so the work per match is bounded.
    if (--budget < 0)
        return false;
    const Compound &c = m_compounds[size_t(index)];
    if (!matchCompound(c, e))
        return false;
    if (index == 0)
        return true;
    switch (c.combinator) {
    case Combinator::Descendant:
        for (const Element *a = e->parentElement(); a; a = a->parentElement())
            if (matchFrom(index - 1, a, budget))
                return true;
        return false;
    case Combinator::Child:
        return e->parentElement() && matchFrom(index - 1, e->parentElement(), budget);
    case Combinator::Adjacent: {
        const Element *p = e->previousElementSibling();
        return p && matchFrom(index - 1, p, budget);
    }
    case Combinator::Sibling:
        for (const Element *p = e->previousElementSibling(); p; p = p->previousElementSibling())
            if (matchFrom(index - 1, p, budget))
                return true;
        return false;
    // Only the first compound carries None, and it returned above at index 0.
    case Combinator::None:
        return false;
    }
    return false;
}

bool Selector::matches(const Element *element) const
{
    // Each call to matches allows at most 20000 matchFrom calls.
    int budget = 20000;
    return m_valid && element && matchFrom(int(m_compounds.size()) - 1, element, budget);
}

// An invalid selector files as Universal. In the rightmost compound an id wins over classes and
// classes win over the tag; a compound with none of them is Universal.
Selector::KeyKind Selector::keyKind() const
{
    if (!m_valid)
        return KeyKind::Universal;
    const Compound &c = m_compounds.back();
    if (!c.id.isEmpty())
        return KeyKind::Id;
    if (!c.classes.empty())
        return KeyKind::Class;
    if (!c.tag.isEmpty())
        return KeyKind::Tag;
    return KeyKind::Universal;
}

// Gives only the first class; any further classes are checked when matching. The result is empty
// for Universal and invalid selectors.
QString Selector::key() const
{
    if (!m_valid)
        return {};
    const Compound &c = m_compounds.back();
    if (!c.id.isEmpty())
        return c.id;
    if (!c.classes.empty())
        return c.classes.front();
    return c.tag;
}

} // namespace mirevo::engine

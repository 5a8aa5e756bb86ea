#pragma once

#include <QString>
#include <vector>

namespace mirevo::engine {

class Element;

enum class PseudoElement { None, Before, After, FirstLine, FirstLetter };

// One complex selector ("DIV[dir=ltr]>P", ".QW_X:before"). Class, id and
// attribute values are matched without regard to case, as the documents
// were written for an engine that did so.
class Selector {
public:
    struct AttributeTest {
        enum Op { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
        QString name;  // lower case
        QString value; // lower case
        Op op = Exists;
    };
    enum class Combinator { None, Descendant, Child, Adjacent, Sibling };
    struct Compound {
        QString tag;   // lower case; empty = any
        QString id;    // lower case
        std::vector<QString> classes; // lower case
        std::vector<AttributeTest> attributes;
        std::vector<QString> pseudoClasses; // lower case; only a few match
        // :nth-child(an+b), :nth-last-child(an+b) (fromEnd)
        struct Nth {
            int a = 0, b = 1;
            bool fromEnd = false;
        };
        std::vector<Nth> nth;
        Combinator combinator = Combinator::None; // to the compound on the left
    };

    // Parses one selector (no commas). An unsupported or broken selector
    // gives an invalid Selector that matches nothing.
    static Selector parse(QStringView text);

    bool isValid() const { return m_valid; }
    int specificity() const { return m_specificity; }
    PseudoElement pseudoElement() const { return m_pseudo; }
    // Compounds from left to right.
    const std::vector<Compound> &compounds() const { return m_compounds; }

    // Matches the element (the pseudo-element part is not looked at).
    bool matches(const Element *element) const;

    // Whether a compound other than the rightmost matches the element, the
    // structural pseudo-classes (:first-child, :nth-child, ...) taken as met.
    bool leftCompoundMayMatch(const Element *element) const;

    // Index key of the rightmost compound: id, else first class, else tag.
    enum class KeyKind { Universal, Id, Class, Tag };
    KeyKind keyKind() const;
    QString key() const;

private:
    static bool matchCompound(const Compound &c, const Element *e, bool structureMet = false);
    bool matchFrom(int index, const Element *e, int &budget) const;

    std::vector<Compound> m_compounds;
    int m_specificity = 0;
    PseudoElement m_pseudo = PseudoElement::None;
    bool m_valid = false;
};

} // namespace mirevo::engine

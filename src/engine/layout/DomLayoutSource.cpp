/*
 * Adapts a DOM Document to the LayoutSource interface that the layout reads. A NodeRef is an
 * opaque pointer, and the two helpers below cast it back to an engine::Node. Tree navigation
 * forwards to that node, and element queries give empty answers for nodes that are not elements. A
 * style starts from an element's computed style, or from its ::before or ::after style, and is
 * copied into a BoxStyle. That BoxStyle is then marked with the quirks-mode margin flags, the
 * line-height quirk and block centering. URL resolution, sibling reach and the style-or-link check
 * all go through the Document given to the constructor.
 */
#include "engine/layout/DomLayoutSource.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleResolver.h"
#include "engine/dom/Document.h"

#include <QSet>

namespace mirevo::engine::layout {

namespace {

// Unchecked cast: every NodeRef handed to this class must be null or point to an engine::Node.
const engine::Node *node(NodeRef n) { return static_cast<const engine::Node *>(n); }
engine::Element *element(NodeRef n)
{
    // Casts away const so that styleClass and style can reach a mutable Element; gives null for a
    // node that is not an element.
    return const_cast<engine::Node *>(node(n))->asElement();
}

} // namespace

DomLayoutSource::DomLayoutSource(Document *document)
    : m_document(document)
{
}

NodeRef DomLayoutSource::rootElement() const
{
    return m_document->documentElement();
}

NodeRef DomLayoutSource::parentNode(NodeRef n) const
{
    // Each navigation call accepts null and returns null, so a walk can step past the ends of the
    // tree without checks of its own.
    return n ? static_cast<const engine::Node *>(node(n)->parentNode()) : nullptr;
}

NodeRef DomLayoutSource::firstChild(NodeRef n) const
{
    return n ? node(n)->firstChild() : nullptr;
}

NodeRef DomLayoutSource::nextSibling(NodeRef n) const
{
    return n ? node(n)->nextSibling() : nullptr;
}

NodeRef DomLayoutSource::previousSibling(NodeRef n) const
{
    return n ? node(n)->previousSibling() : nullptr;
}

bool DomLayoutSource::isElement(NodeRef n) const
{
    // A null reference is neither an element nor text.
    return n && node(n)->isElement();
}

bool DomLayoutSource::isText(NodeRef n) const
{
    return n && node(n)->isText();
}

QString DomLayoutSource::text(NodeRef n) const
{
    // A node that is not text gives an empty string, just as tagName and attribute do for nodes
    // that are not elements.
    const Text *t = node(n)->asText();
    return t ? t->data() : QString();
}

QString DomLayoutSource::tagName(NodeRef n) const
{
    const Element *e = node(n)->asElement();
    return e ? e->tagName() : QString();
}

// Matches the local name against an upper-case Latin-1 name, ignoring ASCII case; a node that is
// not an element matches only an empty name.
bool DomLayoutSource::hasTagName(NodeRef n, QLatin1StringView upper) const
{
    const Element *e = node(n)->asElement();
    if (!e)
        return upper.isEmpty();
    // an ASCII name is upper-cased letter by letter; others (where a
    // letter may upper-case to ASCII) are made in full
    const QString &name = e->localName();
    // A length mismatch does not end the loop early, because a later non-ASCII character must
    // still send the check to the full tag name.
    bool same = name.size() == upper.size();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return e->tagName() == upper;
        if (same) {
            const char16_t u = uchar(upper[i].toLatin1());
            // Letters match in either case: 'd' (0x64) and 'D' (0x44) agree once 0x20 is set on
            // both. The range test keeps pairs such as '@' (0x40) and '`' (0x60), which also agree
            // after the OR, from matching.
            same = c == u || ((c | 0x20) == (u | 0x20) && (c | 0x20) >= u'a' && (c | 0x20) <= u'z');
        }
    }
    return same;
}

bool DomLayoutSource::hasAttribute(NodeRef n, const QString &name) const
{
    const Element *e = node(n)->asElement();
    return e && e->hasAttribute(name);
}

QString DomLayoutSource::attribute(NodeRef n, const QString &name) const
{
    const Element *e = node(n)->asElement();
    return e ? e->getAttribute(name) : QString();
}

QString DomLayoutSource::resolveUrl(const QString &url) const
{
    return m_document->resolveUrl(url);
}

SiblingReach DomLayoutSource::siblingReach() const
{
    return m_document->styleResolver().siblingReach();
}

std::optional<bool> DomLayoutSource::holdsStyleOrLink(NodeRef n) const
{
    // the document lists the elements so named among its own
    const engine::Node *subtree = node(n);
    // A node of another document is not covered by this document's list, so the answer is unknown
    // rather than false.
    if (subtree->ownerDocument() != m_document)
        return std::nullopt;
    for (const Element *e : m_document->styleAndLinkElements())
        if (subtree->contains(e))
            return true;
    return false;
}

// Like elements share their computed style, tag and attributes (those
// attr() alone reads aside), all that style() reads.
quint64 DomLayoutSource::styleClass(NodeRef n) const
{
    Element *e = element(n);
    // Nodes that are not elements get class 0.
    return e ? e->styleClass() : 0;
}

std::optional<BoxStyle> DomLayoutSource::style(NodeRef n, PseudoElement pseudo) const
{
    Element *e = element(n);
    if (!e)
        return std::nullopt;
    const ComputedStyle *c = nullptr;
    // Before and after styles may be absent; that gives no style, as a node that is not an element
    // does.
    switch (pseudo) {
    case PseudoElement::None: c = &e->computedStyle(); break;
    case PseudoElement::Before: c = e->beforeStyle(); break;
    case PseudoElement::After: c = e->afterStyle(); break;
    }
    if (!c)
        return std::nullopt;
    std::optional<BoxStyle> s(std::in_place, *c);
    BoxStyle &out = *s;
    // Pseudo-element boxes never get the quirky margin flags, and in standards mode all three are
    // left as the BoxStyle was built.
    if (m_document->isQuirksMode() && pseudo == PseudoElement::None) {
        // the tags whose default margins a quirky container drops: the top
        // one of these, the bottom one too of the first five only, as
        // browsers do
        static const QSet<QString> quirkyBoth = {QStringLiteral("p"), QStringLiteral("pre"), QStringLiteral("xmp"),
                                                 QStringLiteral("listing"), QStringLiteral("plaintext")};
        static const QSet<QString> quirkyTop = {
            QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
            QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"),
            QStringLiteral("dl"), QStringLiteral("menu"), QStringLiteral("dir"), QStringLiteral("blockquote")};
        const QString &tag = e->localName();
        const bool both = quirkyBoth.contains(tag);
        // Only a margin taken from the tag's default is flagged: an h1 gets quirkyMarginTop when
        // its top margin is the tag's, but never quirkyMarginBottom.
        out.quirkyMarginTop = (both || quirkyTop.contains(tag)) && c->marginTopFromTag;
        out.quirkyMarginBottom = both && c->marginBottomFromTag;
        out.quirkyContainer = tag == u"body" || tag == u"td" || tag == u"th";
    }
    // The line-height quirk follows the document mode for pseudo-elements too.
    out.lineHeightQuirk = m_document->isQuirksMode();
    if (pseudo == PseudoElement::None && out.effectiveTextAlign() == TextAlign::Center) {
        const QString &tag = e->localName();
        // Set only when text-align is effectively center. It holds for a center element, or for
        // any element but a table whose align attribute reads center after trimming and ignoring
        // case, so align=" Center " counts.
        out.centersBlocks = tag == u"center"
            || (tag != u"table" && e->getAttribute(u"align").trimmed().compare(u"center", Qt::CaseInsensitive) == 0);
    }
    return s;
}

} // namespace mirevo::engine::layout

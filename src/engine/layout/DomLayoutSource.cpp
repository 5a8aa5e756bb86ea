#include "engine/layout/DomLayoutSource.h"

#include "engine/layout/BoxStyleResolver.h"

#include "engine/css/ComputedStyle.h"
#include "engine/css/StyleResolver.h"
#include "engine/dom/Document.h"

#include <QSet>

namespace mirevo::engine::layout {

namespace {

const engine::Node *node(NodeRef n) { return static_cast<const engine::Node *>(n); }
engine::Element *element(NodeRef n)
{
    return const_cast<engine::Node *>(node(n))->asElement();
}

Length convert(const CssLength &l)
{
    switch (l.type) {
    case CssLength::Px: return Length::px(l.value);
    case CssLength::Percent: return Length::percent(l.value);
    case CssLength::Number: return {Length::Number, l.value};
    case CssLength::Normal: return {Length::Normal, 0};
    default: return {Length::Auto, 0};
    }
}

void convert(const ComputedStyle &c, BoxStyle &s)
{
    s.display = c.display;
    s.position = c.position;
    s.floating = c.floating;
    s.clear = c.clear;
    s.width = convert(c.width);
    s.height = convert(c.height);
    s.minWidth = convert(c.minWidth);
    s.minHeight = convert(c.minHeight);
    s.maxWidth = convert(c.maxWidth);
    s.maxHeight = convert(c.maxHeight);
    s.top = convert(c.top);
    s.right = convert(c.right);
    s.bottom = convert(c.bottom);
    s.left = convert(c.left);
    for (int i = 0; i < 4; ++i) {
        s.margin[i] = convert(c.margin[i]);
        s.padding[i] = convert(c.padding[i]);
        s.borderWidth[i] = c.border[i].width;
        s.borderStyle[i] = c.border[i].style;
        s.borderColor[i] = c.border[i].color;
    }
    s.color = c.color;
    s.backgroundColor = c.backgroundColor.alpha() == 0 ? QColor() : c.backgroundColor;
    s.backgroundImage = c.backgroundImage;
    s.backgroundRepeat = c.backgroundRepeat;
    s.backgroundPositionX = convert(c.backgroundPositionX);
    s.backgroundPositionY = convert(c.backgroundPositionY);
    s.fontFamilies = c.fontFamilies.isEmpty() ? QStringList{QStringLiteral("Times New Roman")} : c.fontFamilies;
    s.fontSize = c.fontSize;
    s.fontWeight = c.fontWeight;
    s.italic = c.italic;
    s.smallCaps = c.smallCaps;
    s.underline = c.textDecoration & DecorationUnderline;
    s.overline = c.textDecoration & DecorationOverline;
    s.lineThrough = c.textDecoration & DecorationLineThrough;
    if (!c.textAlignSet)
        s.textAlign = TextAlign::Start;
    else
        switch (c.textAlign) {
        case engine::TextAlign::Left: s.textAlign = TextAlign::Left; break;
        case engine::TextAlign::Right: s.textAlign = TextAlign::Right; break;
        case engine::TextAlign::Center: s.textAlign = TextAlign::Center; break;
        case engine::TextAlign::Justify: s.textAlign = TextAlign::Justify; break;
        }
    s.textIndent = convert(c.textIndent);
    s.lineHeight = convert(c.lineHeight);
    s.letterSpacing = c.letterSpacing;
    s.wordSpacing = c.wordSpacing;
    s.verticalAlign = c.verticalAlign;
    s.verticalAlignLength = c.verticalAlignLength.resolve(c.fontSize);
    s.rtl = c.direction == Direction::Rtl;
    const QString wm = c.writingMode.trimmed().toLower();
    if (wm == u"tb-rl" || wm == u"vertical-rl")
        s.writingMode = WritingMode::TbRl;
    else if (wm == u"bt-rl")
        s.writingMode = WritingMode::BtRl;
    else if (wm == u"rl-tb")
        s.writingMode = WritingMode::RlTb;
    else
        s.writingMode = WritingMode::LrTb;
    s.whiteSpace = c.whiteSpace;
    s.visible = c.visibility == Visibility::Visible;
    const auto ox = c.overflowX, oy = c.overflowY;
    s.overflow = ox != layout::Overflow::Visible ? ox : oy;
    s.zAuto = c.zIndexAuto;
    s.zIndex = c.zIndex;
    s.listStyleType = c.listStyleType;
    s.listStyleInside = c.listStyleInside;
    s.borderCollapse = c.borderCollapse;
    s.borderSpacingH = s.borderSpacingV = c.borderSpacing;
    s.filter = c.filter.isEmpty() ? FilterParams() : BoxStyleResolver::parseFilter(c.filter);
    if (c.opacity < 1 && !s.filter.alpha) {
        s.filter.alpha = true;
        s.filter.alphaStyle = 0;
        s.filter.opacity = qBound(0, qRound(c.opacity * 100), 100);
    }
    s.content = c.content;
    s.hasContent = c.hasContent;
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
    return n && node(n)->isElement();
}

bool DomLayoutSource::isText(NodeRef n) const
{
    return n && node(n)->isText();
}

QString DomLayoutSource::text(NodeRef n) const
{
    const Text *t = node(n)->asText();
    return t ? t->data() : QString();
}

QString DomLayoutSource::tagName(NodeRef n) const
{
    const Element *e = node(n)->asElement();
    return e ? e->tagName() : QString();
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

bool DomLayoutSource::style(NodeRef n, PseudoElement pseudo, BoxStyle &out) const
{
    Element *e = element(n);
    if (!e)
        return false;
    const ComputedStyle *c = nullptr;
    switch (pseudo) {
    case PseudoElement::None: c = &e->computedStyle(); break;
    case PseudoElement::Before: c = e->beforeStyle(); break;
    case PseudoElement::After: c = e->afterStyle(); break;
    }
    if (!c)
        return false;
    convert(*c, out);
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
        out.quirkyMarginTop = (both || quirkyTop.contains(tag)) && c->marginTopFromTag;
        out.quirkyMarginBottom = both && c->marginBottomFromTag;
        out.quirkyContainer = tag == u"body" || tag == u"td" || tag == u"th";
    }
    out.lineHeightQuirk = m_document->isQuirksMode();
    if (pseudo == PseudoElement::None && out.textAlign == TextAlign::Center) {
        const QString &tag = e->localName();
        out.centersBlocks = tag == u"center"
            || (tag != u"table" && e->getAttribute(u"align").trimmed().compare(u"center", Qt::CaseInsensitive) == 0);
    }
    return true;
}

} // namespace mirevo::engine::layout

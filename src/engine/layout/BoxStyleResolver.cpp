#include "engine/layout/BoxStyleResolver.h"

#include <QFontInfo>
#include <QHash>

#include <cmath>

namespace mirevo::engine::layout {

namespace {

QString g_thaanaFamily = QStringLiteral("Mirevo Thaana");

} // namespace

// The families a style names, as the font database has them: the first
// one that exists (or the system's stand-in for it), then the Thaana
// family, so Thaana text never goes through the slow search of every font.
static QStringList usableFamilies(const QStringList &wanted)
{
    // per thread: paragraphs may be laid out on several threads
    thread_local QHash<QString, QStringList> cache;
    const QString key = wanted.join(u'\n') + u'\n' + g_thaanaFamily;
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QFont probe;
    probe.setFamilies(wanted);
    QString primary = QFontInfo(probe).family();
    QStringList out;
    if (!primary.isEmpty())
        out << primary;
    if (!out.contains(g_thaanaFamily))
        out << g_thaanaFamily;
    cache.insert(key, out);
    return out;
}

QFont BoxStyle::shapingFont() const
{
    if (m_font)
        return *m_font;
    QFont f = ComputedStyle::makeFont(usableFamilies(fontFamilies), fontSize, fontWeight, italic, smallCaps,
                                      letterSpacing, wordSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    m_font = f;
    return f;
}

void BoxStyleResolver::setThaanaFontFamily(const QString &family) { g_thaanaFamily = family; }
QString BoxStyleResolver::thaanaFontFamily() { return g_thaanaFamily; }

BoxStyleResolver::BoxStyleResolver(const LayoutSource &source)
    : m_source(source)
{
}

BoxStyle BoxStyleResolver::initialStyle() const
{
    BoxStyle s;
    s.display = Display::Block;
    s.fontFamilies = {QStringLiteral("Times New Roman")};
    return s;
}

BoxStyle BoxStyleResolver::resolve(NodeRef element, const BoxStyle &parent) const
{
    std::optional<BoxStyle> s = m_source.style(element, PseudoElement::None);
    if (!s) {
        s.emplace(parent);
        s->display = Display::Inline;
    }
    if (s->isOutOfFlow())
        s->floating = FloatSide::None;
    if (parent.centersBlocks && s->effectiveTextAlign() == TextAlign::Center)
        s->centersBlocks = true;
    return std::move(*s);
}

std::optional<BoxStyle> BoxStyleResolver::resolvePseudo(NodeRef element, PseudoElement pseudo, const BoxStyle &) const
{
    std::optional<BoxStyle> s = m_source.style(element, pseudo);
    if (!s || !s->hasContent)
        return std::nullopt;
    // Generated content is laid out as an inline box. An inline-block (a
    // list marker) keeps its min-width, filled after its text, and stands
    // apart from the line's bidi like an atomic box.
    s->generatedBlock = s->display == Display::InlineBlock;
    if (!s->generatedBlock)
        s->minWidth = CssLength::px(0);
    s->display = Display::Inline;
    s->position = Position::Static;
    s->floating = FloatSide::None;
    return s;
}

} // namespace mirevo::engine::layout

#include "engine/layout/BoxStyleResolver.h"

#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QtEndian>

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

// Whether the family's GSUB table lists the Thaana script: Qt shapes
// Thaana in no font that lacks it (and says so on the terminal for each
// one it tries).
static bool carriesThaana(const QString &family)
{
    static QMutex lock;
    static QHash<QString, bool> known;
    QMutexLocker locked(&lock);
    if (auto it = known.constFind(family); it != known.constEnd())
        return *it;
    QFont font(family);
    font.setPixelSize(16);
    const QByteArray gsub = QRawFont::fromFont(font).fontTable("GSUB");
    bool found = false;
    // GSUB header: version (4 bytes), then the offset of the script list:
    // a count and (tag, offset) records of 6 bytes.
    if (gsub.size() >= 6) {
        const auto *d = reinterpret_cast<const uchar *>(gsub.constData());
        const qsizetype list = qFromBigEndian<quint16>(d + 4);
        if (list + 2 <= gsub.size()) {
            const int count = qFromBigEndian<quint16>(d + list);
            for (int i = 0; i < count && list + 2 + (i + 1) * 6 <= gsub.size(); ++i)
                if (gsub.mid(list + 2 + i * 6, 4) == "thaa")
                    found = true;
        }
    }
    known.insert(family, found);
    return found;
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

QFont BoxStyle::thaanaShapingFont() const
{
    if (m_thaanaFont)
        return *m_thaanaFont;
    const QStringList families = usableFamilies(fontFamilies);
    if (families.first() == g_thaanaFamily || carriesThaana(families.first())) {
        m_thaanaFont = shapingFont();
        return *m_thaanaFont;
    }
    QStringList thaana{g_thaanaFamily};
    for (const QString &f : families)
        if (f != g_thaanaFamily)
            thaana << f;
    QFont f = ComputedStyle::makeFont(thaana, fontSize, fontWeight, italic, smallCaps, letterSpacing, wordSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    m_thaanaFont = f;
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

#include "engine/layout/BoxStyleResolver.h"

#include "engine/css/CssProperties.h"

#include <QFontInfo>
#include <QHash>
#include <QRegularExpression>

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

QFont BoxStyle::font() const
{
    if (m_fontCached)
        return m_font;
    QFont f = ComputedStyle::makeFont(usableFamilies(fontFamilies), fontSize, fontWeight, italic, smallCaps,
                                      letterSpacing, wordSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    m_font = f;
    m_fontCached = true;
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
    return s;
}

BoxStyle BoxStyleResolver::resolve(NodeRef element, const BoxStyle &parent) const
{
    BoxStyle s;
    if (!m_source.style(element, PseudoElement::None, s)) {
        s = parent;
        s.display = Display::Inline;
    }
    if (s.isOutOfFlow())
        s.floating = FloatSide::None;
    if (parent.centersBlocks && s.textAlign == TextAlign::Center)
        s.centersBlocks = true;
    return s;
}

BoxStyle BoxStyleResolver::resolvePseudo(NodeRef element, PseudoElement pseudo, const BoxStyle &) const
{
    BoxStyle s;
    if (!m_source.style(element, pseudo, s) || !s.hasContent) {
        s.hasContent = false;
        return s;
    }
    s.display = Display::Inline;
    s.position = Position::Static;
    s.floating = FloatSide::None;
    return s;
}

QStringList BoxStyleResolver::splitValue(const QString &text)
{
    return CssProperties::splitValue(text);
}

FilterParams BoxStyleResolver::parseFilter(const QString &text)
{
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

} // namespace mirevo::engine::layout

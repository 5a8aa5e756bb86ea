/*
 * Builds application palettes from a fixed table of named skins. paletteFor looks a name up in the
 * table, tints each base colour through shifted() and spreads the results over the palette roles.
 * setSkin stores the name and the clamped offsets, then applies that palette with the Fusion style
 * to the whole application. The setters in the header each call setSkin with the other two stored
 * values, and skinManager() holds the one shared instance.
 */
#include "shell/SkinManager.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace mirevo {

namespace {

// One row of the skins table; the initialisers in skins[] list their colours in exactly this field
// order, so a field added or moved here must be matched in every row.
struct SkinColours {
    const char *name;
    QRgb window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText, light,
        dark, link;
};

// Base colours of each skin; a warm desert, a pale blue office look, a plain
// web page look and a dark one.
const SkinColours skins[] = {
    {"KaraKum (internal)", 0xD9C9A8, 0x3B2A1A, 0xFBF6EC, 0xF1E8D6, 0x2E2014, 0xE3D5B8, 0x3B2A1A, 0xA0522D,
     0xFFFFFF, 0xF3EBDB, 0x8C7453, 0x8B4513},
    {"Office2010 Blue (internal)", 0xCFDDEE, 0x1E395B, 0xFFFFFF, 0xEEF3FA, 0x000000, 0xDCE6F4, 0x1E395B,
     0x3D7BC4, 0xFFFFFF, 0xF2F6FB, 0x8AA4C6, 0x1F5FAF},
    {"web (internal)", 0xEEF1F5, 0x222222, 0xFFFFFF, 0xF6F8FA, 0x222222, 0xF7F8FA, 0x222222, 0x2A6EBB,
     0xFFFFFF, 0xFFFFFF, 0xA8B0BA, 0x0645AD},
    {"Deep (internal)", 0x2B2F3A, 0xE6E6E6, 0x1E2129, 0x262A33, 0xE6E6E6, 0x353A47, 0xE6E6E6, 0x4A7FC1,
     0xFFFFFF, 0x4A5060, 0x15171D, 0x7AB0F0},
};

// Rotates the hue and adds to the saturation, keeping value unchanged, so a skin's light and dark
// areas keep their contrast under any tint.
QColor shifted(QRgb rgb, int hue, int saturation)
{
    QColor c = QColor::fromRgb(rgb);
    int h = 0, s = 0, v = 0;
    c.getHsv(&h, &s, &v);
    // Greys have no hue; they keep their tone so text stays readable.
    if (h < 0)
        return c;
    // Wraps into 0..359 for either sign: h 350 with hue 20 gives 370 % 360 = 10; h 10 with hue
    // -255 gives -245, then +360 = 115.
    h = ((h + hue) % 360 + 360) % 360;
    // Saturation is clamped rather than wrapped: s 200 plus 100 stays at 255.
    s = qBound(0, s + saturation, 255);
    return QColor::fromHsv(h, s, v);
}

} // namespace

const QStringList &SkinManager::internalSkins()
{
    // Built once, on first call, in the table's order, so the list and the lookup in paletteFor
    // always agree.
    static const QStringList names = [] {
        QStringList out;
        for (const SkinColours &s : skins)
            out << QString::fromLatin1(s.name);
        return out;
    }();
    return names;
}

std::optional<QPalette> SkinManager::paletteFor(const QString &skinName, int hue, int saturation)
{
    for (const SkinColours &s : skins) {
        if (skinName != QLatin1String(s.name))
            continue;
        auto c = [&](QRgb rgb) { return shifted(rgb, hue, saturation); };
        QPalette p;
        p.setColor(QPalette::Window, c(s.window));
        p.setColor(QPalette::WindowText, c(s.windowText));
        p.setColor(QPalette::Base, c(s.base));
        p.setColor(QPalette::AlternateBase, c(s.alternateBase));
        p.setColor(QPalette::Text, c(s.text));
        p.setColor(QPalette::Button, c(s.button));
        p.setColor(QPalette::ButtonText, c(s.buttonText));
        p.setColor(QPalette::Highlight, c(s.highlight));
        p.setColor(QPalette::HighlightedText, c(s.highlightedText));
        p.setColor(QPalette::Light, c(s.light));
        // Midlight and Mid are derived from the tinted light and dark colours rather than stored,
        // so they follow the tint too.
        p.setColor(QPalette::Midlight, c(s.light).darker(110));
        p.setColor(QPalette::Mid, c(s.dark).lighter(130));
        p.setColor(QPalette::Dark, c(s.dark));
        // Shadow and BrightText stay fixed and are not tinted.
        p.setColor(QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(QPalette::Link, c(s.link));
        p.setColor(QPalette::LinkVisited, c(s.link).darker(130));
        p.setColor(QPalette::ToolTipBase, c(s.alternateBase));
        p.setColor(QPalette::ToolTipText, c(s.text));
        p.setColor(QPalette::PlaceholderText, c(s.dark));
        p.setColor(QPalette::BrightText, QColor(Qt::red));
        // Disabled text in all three text roles uses the skin's dark colour; other disabled roles
        // keep the palette's own defaults.
        const QColor disabledText = c(s.dark);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, disabledText);
        return p;
    }
    return std::nullopt;
}

bool SkinManager::setSkin(const QString &skinName, int hue, int saturation)
{
    // The name and offsets are stored before the lookup, so even when it fails they are kept and
    // reused by later setHueOffset or setSaturation calls.
    m_skin = skinName;
    m_hue = qBound(-255, hue, 255);
    m_saturation = qBound(-255, saturation, 255);
    const std::optional<QPalette> p = paletteFor(m_skin, m_hue, m_saturation);
    if (!p)
        return false;
    // The style is only replaced when it is not already Fusion, so repeated tint changes keep the
    // same style object.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(*p);
    return true;
}

SkinManager &skinManager()
{
    // Created on first call and kept for the program's lifetime.
    static SkinManager manager;
    return manager;
}

} // namespace mirevo

#pragma once
#include "engine/css/ComputedStyle.h"

#include <QFont>

#include <cmath>
#include <optional>

namespace mirevo::engine::layout {

enum Side { SideTop = EdgeTop, SideRight = EdgeRight, SideBottom = EdgeBottom, SideLeft = EdgeLeft };

// Style of one box: the computed style of its element as the style model
// made it (lengths in CSS pixels, percentages left for the containing
// block), plus only what the layout itself works out: quirks-mode rules
// that depend on the tag, centring of blocks, and font and metric caches.
struct BoxStyle : engine::ComputedStyle
{
    BoxStyle() = default;
    explicit BoxStyle(const engine::ComputedStyle &computed)
        : engine::ComputedStyle(computed)
    {
    }

    // Documents without a doctype (quirks mode): the tags' own block margins
    // vanish at the top of the body and at both ends of a table cell (the
    // quirky containers), and lines of pictures alone get no strut.
    bool quirkyMarginTop = false, quirkyMarginBottom = false;
    bool quirkyContainer = false;
    bool lineHeightQuirk = false;
    // CENTER and align=center centre the blocks inside too, not only the
    // text (inherited while the text stays centred)
    bool centersBlocks = false;
    // Generated content styled as an inline-block (a list marker).
    bool generatedBlock = false;

    // The same computed values and the same layout extras (the caches aside).
    bool sameAs(const BoxStyle &o) const
    {
        return static_cast<const engine::ComputedStyle &>(*this) == static_cast<const engine::ComputedStyle &>(o)
            && quirkyMarginTop == o.quirkyMarginTop && quirkyMarginBottom == o.quirkyMarginBottom
            && quirkyContainer == o.quirkyContainer && lineHeightQuirk == o.lineHeightQuirk
            && centersBlocks == o.centersBlocks && generatedBlock == o.generatedBlock;
    }

    // Font for shaping; noHinting keeps advances the same on every device.
    // Made once per style object (a style is not changed after layout reads it).
    QFont shapingFont() const;
    // The font for the runs Qt shapes as Thaana: its first family carries
    // that script (Qt tries no other for it), the style's own when it
    // does, else the program's Thaana family, the style's after it.
    QFont thaanaShapingFont() const;
    // The font size over the whole pixel size shapingFont() sets glyphs at
    // (ComputedStyle::makeFont).
    qreal fontScale() const
    {
        const int pixels = fontSize < 1.5f ? 1 : int(fontSize + 0.5f);
        return std::abs(fontSize - pixels) > 0.001f ? fontSize / pixels : 1.0;
    }

    // Font metrics after line-height, cached by the layout.
    mutable qreal metricAscent = -1, metricDescent = 0, metricLineSpacing = 0;
    mutable qreal thaanaAscent = -1, thaanaDescent = 0, thaanaLineSpacing = 0;

private:
    // made on first use: most styles never shape text
    mutable std::optional<QFont> m_font;
    mutable std::optional<QFont> m_thaanaFont;
};

} // namespace mirevo::engine::layout

/*
 * Derives used values from a ComputedStyle: whether a box is block-level, the line height in
 * pixels, and the QFont. font() builds the font through makeFont and then adds the decoration
 * flags.
 */
#include "engine/css/ComputedStyle.h"

#include <cmath>

namespace mirevo::engine {

bool ComputedStyle::isBlockLevel() const
{
    switch (display) {
    case Display::Block:
    case Display::ListItem:
    case Display::Table:
        return true;
    default:
        return false;
    }
}

float ComputedStyle::lineHeightPx() const
{
    switch (lineHeight.type) {
    case CssLength::Px:
        return lineHeight.value;
    // A Number is a factor of the font size, so 1.5 at 16px gives 24px; Percent 150 gives the same
    // 24px.
    case CssLength::Number:
        return lineHeight.value * fontSize;
    case CssLength::Percent:
        return lineHeight.value * fontSize / 100.0f;
    default:
        // Normal and any other type fall back to 1.2 times the font size.
        return fontSize * 1.2f;
    }
}

QFont ComputedStyle::makeFont(const QStringList &families, float size, int weight, bool italic, bool smallCaps,
                              float letterSpacing, float wordSpacing)
{
    QFont f;
    if (!families.isEmpty())
        f.setFamilies(families);
    // Sizes below 1.5 become 1px and the rest round to the nearest pixel, so 18.67 becomes 19.
    const int pixels = size < 1.5f ? 1 : int(size + 0.5f);
    f.setPixelSize(pixels);
    // The scale carries the advances back to the size asked for: 18.67 / 19 is about 0.98, while a
    // whole size gives exactly 1.
    const qreal scale = std::abs(size - pixels) > 0.001f ? size / pixels : 1.0;
    if (letterSpacing != 0) {
        // Absolute letter spacing already takes the spacing setting, so the scale goes into the
        // stretch instead, 98 for 18.67px.
        if (scale != 1)
            f.setStretch(qRound(100 * scale));
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    } else if (scale != 1) {
        f.setLetterSpacing(QFont::PercentageSpacing, 100 * scale);
    }
    // Weights outside 1..1000 are clamped into Qt's range.
    f.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    f.setItalic(italic);
    if (smallCaps)
        f.setCapitalization(QFont::SmallCaps);
    if (wordSpacing != 0)
        f.setWordSpacing(wordSpacing);
    return f;
}

QFont ComputedStyle::font() const
{
    QFont f = makeFont(fontFamilies, fontSize, fontWeight, italic, smallCaps, letterSpacing, wordSpacing);
    f.setUnderline(textDecoration & DecorationUnderline);
    f.setOverline(textDecoration & DecorationOverline);
    f.setStrikeOut(textDecoration & DecorationLineThrough);
    return f;
}

} // namespace mirevo::engine

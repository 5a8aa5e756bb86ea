#include "engine/css/ComputedStyle.h"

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
    case CssLength::Number:
        return lineHeight.value * fontSize;
    case CssLength::Percent:
        return lineHeight.value * fontSize / 100.0f;
    default:
        return fontSize * 1.2f;
    }
}

QFont ComputedStyle::font() const
{
    QFont f;
    if (!fontFamilies.isEmpty())
        f.setFamilies(fontFamilies);
    f.setPixelSize(qMax(1, qRound(fontSize)));
    f.setWeight(QFont::Weight(qBound(1, fontWeight, 1000)));
    f.setItalic(italic);
    if (smallCaps)
        f.setCapitalization(QFont::SmallCaps);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    if (wordSpacing != 0)
        f.setWordSpacing(wordSpacing);
    f.setUnderline(textDecoration & DecorationUnderline);
    f.setOverline(textDecoration & DecorationOverline);
    f.setStrikeOut(textDecoration & DecorationLineThrough);
    return f;
}

} // namespace mirevo::engine

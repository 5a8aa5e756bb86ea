#pragma once
#include "engine/css/ComputedStyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cmath>

namespace mirevo::engine::layout {

// A CSS length before it is resolved against its containing block.
struct Length
{
    enum Type : quint8 { Auto, Px, Percent, Number, Normal };
    Type type = Auto;
    float value = 0;

    static Length px(float v) { return {Px, v}; }
    static Length percent(float v) { return {Percent, v}; }
    bool isAuto() const { return type == Auto; }
    bool isFixed() const { return type == Px; }
    // Percentages resolve against base; auto and normal give fallback.
    qreal resolve(qreal base, qreal fallback = 0) const
    {
        switch (type) {
        case Px: return value;
        case Percent: return base * value / 100.0;
        case Number: return value;
        default: return fallback;
        }
    }
    bool operator==(const Length &o) const { return type == o.type && value == o.value; }
};

// The style model's own values; the layout adds only what it resolves
// further (a start alignment that follows the direction, writing modes).
using Display = engine::Display;
using Position = engine::Position;
using FloatSide = engine::FloatSide;
using ClearSide = engine::ClearSide;
using BorderStyle = engine::BorderStyle;
using VerticalAlign = engine::VerticalAlign;
using WhiteSpace = engine::WhiteSpace;
using Overflow = engine::Overflow;
using BackgroundRepeat = engine::BackgroundRepeat;
using ListStyleType = engine::ListStyleType;
enum class TextAlign : quint8 { Start, Left, Right, Center, Justify };
enum class WritingMode : quint8 { LrTb, RlTb, TbRl, BtRl };

// The IE filters the formatting commands write, parsed.
struct FilterParams
{
    bool alpha = false;       // Alpha(style, opacity, finishopacity)
    int alphaStyle = 0;       // 0 uniform, 1 linear, 2 radial, 3 rectangular
    int opacity = 100;        // percent
    int finishOpacity = 0;    // percent
    int startX = 0, startY = 0, finishX = 100, finishY = 0;
    bool basicImage = false;  // BasicImage(grayscale, mirror, opacity, rotation)
    bool grayscale = false;
    bool mirror = false;
    bool invert = false;
    qreal basicOpacity = 1.0;
    int rotation = 0;         // quarter turns clockwise
    bool any() const { return alpha || basicImage; }
};

enum Side { SideTop = 0, SideRight = 1, SideBottom = 2, SideLeft = 3 };

// Used style of one box: every value parsed, inherited and in CSS pixels
// where a length does not depend on the containing block.
struct BoxStyle
{
    Display display = Display::Inline;
    Position position = Position::Static;
    FloatSide floating = FloatSide::None;
    ClearSide clear = ClearSide::None;

    Length width, height;
    Length minWidth, minHeight;
    Length maxWidth{Length::Auto, 0}, maxHeight{Length::Auto, 0};
    Length top, right, bottom, left;
    Length margin[4] = {Length::px(0), Length::px(0), Length::px(0), Length::px(0)};
    Length padding[4] = {Length::px(0), Length::px(0), Length::px(0), Length::px(0)};
    float borderWidth[4] = {0, 0, 0, 0};
    BorderStyle borderStyle[4] = {BorderStyle::None, BorderStyle::None, BorderStyle::None, BorderStyle::None};
    QColor borderColor[4];   // invalid: the text colour

    QColor color = Qt::black;
    QColor backgroundColor;  // invalid: transparent
    QString backgroundImage; // URL, empty for none
    BackgroundRepeat backgroundRepeat = BackgroundRepeat::Repeat;
    Length backgroundPositionX = Length::px(0), backgroundPositionY = Length::px(0);

    QStringList fontFamilies{QStringLiteral("Times New Roman")};
    float fontSize = 16;  // px
    int fontWeight = 400;
    bool italic = false;
    bool smallCaps = false;
    bool underline = false, overline = false, lineThrough = false;

    TextAlign textAlign = TextAlign::Start;
    Length textIndent = Length::px(0);
    Length lineHeight{Length::Normal, 0};  // Number: factor of the font size
    float letterSpacing = 0;
    float wordSpacing = 0;
    VerticalAlign verticalAlign = VerticalAlign::Baseline;
    float verticalAlignLength = 0; // px raised, with VerticalAlign::Length
    bool rtl = false;
    WritingMode writingMode = WritingMode::LrTb;
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    Overflow overflow = Overflow::Visible;
    bool zAuto = true;
    int zIndex = 0;
    bool visible = true;
    ListStyleType listStyleType = ListStyleType::Disc;
    bool listStyleInside = false;
    bool borderCollapse = false;
    float borderSpacingH = 2, borderSpacingV = 2;
    FilterParams filter;
    QString content;  // generated content, already evaluated (pseudo-elements)
    bool hasContent = false;
    QString cursor;

    // Documents without a doctype (quirks mode): the tags' own block margins
    // vanish at the top of the body and at both ends of a table cell (the
    // quirky containers), and lines of pictures alone get no strut.
    bool quirkyMarginTop = false, quirkyMarginBottom = false;
    bool quirkyContainer = false;
    bool lineHeightQuirk = false;
    // CENTER and align=center centre the blocks inside too, not only the
    // text (inherited while the text stays centred)
    bool centersBlocks = false;

    bool isFloating() const { return floating != FloatSide::None && !isOutOfFlow(); }
    bool isOutOfFlow() const { return position == Position::Absolute || position == Position::Fixed; }
    bool isPositioned() const { return position != Position::Static; }
    bool isBlockLevel() const
    {
        return display == Display::Block || display == Display::ListItem || display == Display::Table;
    }
    bool isInlineLevel() const
    {
        return display == Display::Inline || display == Display::InlineBlock || display == Display::InlineTable;
    }
    bool hasBorder(int side) const
    {
        return borderWidth[side] > 0 && borderStyle[side] != BorderStyle::None
            && borderStyle[side] != BorderStyle::Hidden;
    }
    float usedBorder(int side) const { return hasBorder(side) ? borderWidth[side] : 0; }
    QColor usedBorderColor(int side) const { return borderColor[side].isValid() ? borderColor[side] : color; }

    // Font for shaping; noHinting keeps advances the same on every device.
    // Made once per style object (a style is not changed after layout reads it).
    QFont font() const;
    // The font size over the whole pixel size font() sets glyphs at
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
    mutable QFont m_font;
    mutable bool m_fontCached = false;
};

} // namespace mirevo::engine::layout

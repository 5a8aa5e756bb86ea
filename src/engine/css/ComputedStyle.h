#pragma once

#include "engine/css/CssLength.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace mirevo::engine {

enum class Display : unsigned char {
    None, Inline, Block, InlineBlock, ListItem, Table, InlineTable,
    TableRowGroup, TableHeaderGroup, TableFooterGroup, TableRow,
    TableColumnGroup, TableColumn, TableCell, TableCaption
};
enum class Position : unsigned char { Static, Relative, Absolute, Fixed };
enum class FloatSide : unsigned char { None, Left, Right };
enum class ClearSide : unsigned char { None, Left, Right, Both };
enum class TextAlign : unsigned char { Left, Right, Center, Justify };
enum class Direction : unsigned char { Ltr, Rtl };
enum class UnicodeBidi : unsigned char { Normal, Embed, BidiOverride };
enum class WhiteSpace : unsigned char { Normal, Pre, NoWrap, PreWrap, PreLine };
enum class BorderStyle : unsigned char { None, Hidden, Dotted, Dashed, Solid, Double, Groove, Ridge, Inset, Outset };
enum class BackgroundRepeat : unsigned char { Repeat, RepeatX, RepeatY, NoRepeat };
enum class VerticalAlign : unsigned char { Baseline, Sub, Super, Top, TextTop, Middle, Bottom, TextBottom, Length };
enum class Visibility : unsigned char { Visible, Hidden, Collapse };
enum class Overflow : unsigned char { Visible, Hidden, Scroll, Auto };
enum class ListStyleType : unsigned char { None, Disc, Circle, Square, Decimal, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha };
enum class WritingMode : unsigned char { LrTb, RlTb, TbRl, BtRl };

enum Edge { EdgeTop = 0, EdgeRight = 1, EdgeBottom = 2, EdgeLeft = 3 };

enum TextDecorationFlag : unsigned char {
    DecorationNone = 0, DecorationUnderline = 1, DecorationOverline = 2, DecorationLineThrough = 4
};

// The IE filters the formatting commands write, parsed.
struct FilterParams {
    bool alpha = false;       // Alpha(style, opacity, finishopacity)
    int alphaStyle = 0;       // 0 uniform, 1 linear, 2 radial, 3 rectangular
    int opacity = 100;        // percent
    int finishOpacity = 0;    // percent
    int startX = 0, startY = 0, finishX = 100, finishY = 0;
    bool basicImage = false;  // BasicImage(grayscale, mirror, opacity, rotation)
    bool grayscale = false;
    bool mirror = false;
    bool invert = false;
    int rotation = 0;         // quarter turns clockwise
    double basicOpacity = 1.0;
    bool any() const { return alpha || basicImage; }

    bool operator==(const FilterParams &) const = default;
};

struct BorderEdge {
    float width = 0; // px; 0 when the style is none/hidden
    BorderStyle style = BorderStyle::None;
    QColor color;

    bool operator==(const BorderEdge &) const = default;
};

// Used values of one element (or of its ::before/::after box), for layout
// and painting. Lengths are CSS pixels (96 per inch); percentages are left
// for layout, which knows the containing block. Defaults of the tags (the
// margins of P, the indent of lists, ...) are applied here, though the
// as-written view (currentStyle) does not show them.
struct ComputedStyle {
    Display display = Display::Inline;
    bool inlineLevelBefore = false;        // a float or absolute box that was inline-level before it became a block
    Position position = Position::Static;
    FloatSide floating = FloatSide::None;
    ClearSide clear = ClearSide::None;

    CssLength width, height;               // Auto, Px or Percent
    CssLength minWidth = CssLength::px(0), minHeight = CssLength::px(0);
    CssLength maxWidth{CssLength::None, 0}, maxHeight{CssLength::None, 0};
    CssLength top, right, bottom, left;    // offsets, Auto by default
    CssLength margin[4] = {CssLength::px(0), CssLength::px(0), CssLength::px(0), CssLength::px(0)};
    CssLength padding[4] = {CssLength::px(0), CssLength::px(0), CssLength::px(0), CssLength::px(0)};
    BorderEdge border[4];

    QColor color = Qt::black;
    QColor backgroundColor = Qt::transparent;
    QString backgroundImage;               // absolute address, empty for none
    BackgroundRepeat backgroundRepeat = BackgroundRepeat::Repeat;
    CssLength backgroundPositionX = CssLength::percent(0);
    CssLength backgroundPositionY = CssLength::percent(0);

    QStringList fontFamilies;              // as listed, quotes removed
    float fontSize = 16;                   // px
    int fontWeight = 400;
    bool italic = false;
    bool smallCaps = false;
    CssLength lineHeight{CssLength::Normal, 0}; // Normal, Px or Number (factor)
    float letterSpacing = 0;               // px
    float wordSpacing = 0;                 // px
    CssLength textIndent = CssLength::px(0);
    TextAlign textAlign = TextAlign::Left;
    bool textAlignSet = false;             // false: follows the direction
    unsigned char textDecoration = DecorationNone; // flags, own and inherited
    VerticalAlign verticalAlign = VerticalAlign::Baseline;
    CssLength verticalAlignLength;         // with VerticalAlign::Length
    Direction direction = Direction::Ltr;
    WritingMode writingMode = WritingMode::LrTb;
    UnicodeBidi unicodeBidi = UnicodeBidi::Normal;
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    Visibility visibility = Visibility::Visible;
    Overflow overflowX = Overflow::Visible;
    Overflow overflowY = Overflow::Visible;
    bool zIndexAuto = true;
    int zIndex = 0;
    ListStyleType listStyleType = ListStyleType::Disc;
    bool listStyleInside = false;
    bool borderCollapse = false;
    bool tableLayoutFixed = false;
    QString listStyleImage;                // absolute address or empty
    float borderSpacingH = 0, borderSpacingV = 0; // px (CELLSPACING or border-spacing)
    float opacity = 1;                     // opacity, or an Alpha filter's opacity/100
    FilterParams filter;                   // the filter property, opacity as an Alpha filter
    QString content;                       // ::before/::after text, resolved
    QString contentValue;                  // the content value as cascaded, for attr() read anew
    bool hasContent = false;
    // top and bottom margins that are the tag's own, not the author's
    bool marginTopFromTag = false, marginBottomFromTag = false;

    // Effective alignment with the direction taken into account.
    TextAlign effectiveTextAlign() const
    {
        if (textAlignSet)
            return textAlign;
        return direction == Direction::Rtl ? TextAlign::Right : TextAlign::Left;
    }
    // Absolute and fixed boxes don't float, whatever `float` says.
    bool isFloating() const { return floating != FloatSide::None && !isOutOfFlow(); }
    bool isOutOfFlow() const { return position == Position::Absolute || position == Position::Fixed; }
    bool isPositioned() const { return position != Position::Static; }
    bool isBlockLevel() const;
    bool isInlineLevel() const
    {
        return display == Display::Inline || display == Display::InlineBlock || display == Display::InlineTable;
    }
    bool isRtl() const { return direction == Direction::Rtl; }
    bool isVisible() const { return visibility == Visibility::Visible; }
    // One overflow for both axes: the first that is not visible.
    Overflow overflow() const { return overflowX != Overflow::Visible ? overflowX : overflowY; }
    bool hasBackgroundColor() const { return backgroundColor.isValid() && backgroundColor.alpha() > 0; }
    bool hasBorder(int edge) const
    {
        return border[edge].width > 0 && border[edge].style != BorderStyle::None
            && border[edge].style != BorderStyle::Hidden;
    }
    float usedBorder(int edge) const { return hasBorder(edge) ? border[edge].width : 0; }
    // An edge without a colour of its own takes the text's.
    QColor usedBorderColor(int edge) const { return border[edge].color.isValid() ? border[edge].color : color; }
    // Line height in px for this font (normal = 1.2 x the font size).
    float lineHeightPx() const;
    // The font for QTextLayout, pixel size set, families in order.
    QFont font() const;
    // The one way a font is made from style values (the layout's fonts too):
    // a fractional size (14pt is 18.67px) is the nearest whole pixel size,
    // the only ones Qt sets glyphs at, with its advances scaled to the size
    // asked for, so widths and line breaks come out as they should.
    static QFont makeFont(const QStringList &families, float size, int weight, bool italic, bool smallCaps,
                          float letterSpacing, float wordSpacing);

    bool operator==(const ComputedStyle &) const = default;
};

} // namespace mirevo::engine

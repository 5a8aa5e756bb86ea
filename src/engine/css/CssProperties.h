#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace mirevo::engine::CssProperties {

// Known properties. Longhands come first; shorthands after LonghandCount.
// Unknown names ("bgfx", "-ms-foo") get ids from KnownCount on, one per
// lower-case name, for the life of the program.
enum Id : int {
    Color, FontFamily, FontSize, FontStyle, FontVariant, FontWeight, LineHeight,
    LetterSpacing, WordSpacing, TextAlign, TextIndent, TextDecoration, TextTransform,
    WhiteSpace, Direction, UnicodeBidi, WritingMode, VerticalAlign, Visibility,
    ListStyleType, ListStylePosition, ListStyleImage, Cursor,
    Display, Position, Float, Clear, Top, Right, Bottom, Left,
    Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight,
    MarginTop, MarginRight, MarginBottom, MarginLeft,
    PaddingTop, PaddingRight, PaddingBottom, PaddingLeft,
    BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth,
    BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle,
    BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor,
    BackgroundColor, BackgroundImage, BackgroundRepeat, BackgroundPosition, BackgroundAttachment,
    ZIndex, OverflowX, OverflowY, Filter, Opacity, Content,
    TableLayout, BorderCollapse, BorderSpacing, CaptionSide, EmptyCells, Clip,
    PageBreakBefore, PageBreakAfter,
    Outline, Zoom, BoxSizing, TextOverflow, WordWrap, WordBreak, TextJustify, TextShadow,
    LonghandCount,
    // Shorthands.
    Margin = LonghandCount, Padding, Border, BorderTop, BorderRight, BorderBottom, BorderLeft,
    BorderWidth, BorderStyle, BorderColor, Background, Font, ListStyle, Overflow,
    KnownCount,
    UnknownOverflow = -2 // see idOfNormalized
};

// "marginTop", "MARGIN-TOP", "styleFloat", "cssFloat" -> "margin-top", "float".
QString normalizeName(QStringView name);
// Id of a property name in any accepted form; never fails (unknown names
// are registered).
int idOf(QStringView name);
// Id of an already normalised name.
int idOfNormalized(const QString &normalizedName);
// CSS name ("margin-top"); for unknown ids the lower-case name.
QString cssName(int id);

inline bool isKnown(int id) { return id >= 0 && id < KnownCount; }
inline bool isLonghand(int id) { return id >= 0 && id < LonghandCount; }
inline bool isShorthand(int id) { return id >= LonghandCount && id < KnownCount; }
bool isInherited(int id);
// Value a property reads as when nothing sets it ("auto", "medium", "400").
QString initialValue(int id);

// Longhands that a shorthand sets (in order top, right, bottom, left where
// that applies).
const std::vector<int> &longhandsOf(int shorthand);
// Splits a shorthand value into its longhands. Parts the shorthand leaves
// out get their initial values. Returns false when the value cannot be
// split (the declaration is then ignored by the cascade).
bool expand(int shorthand, QStringView value, std::vector<std::pair<int, QString>> &out);

// Splits a value at blanks outside quotes and parentheses.
QStringList splitValue(QStringView value);

} // namespace mirevo::engine::CssProperties

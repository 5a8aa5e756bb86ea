#pragma once
// The current-format record of a document frame: the format of the layout
// selection as the palettes show it, plus the pending format command that a
// palette fills before it asks for ApplyFormatChange. Nothing clears it: a
// value stays until the selection is read again or a sender overwrites it.

#include "engine/dom/NodeHandle.h"

#include <QString>

#include <array>

namespace mirevo {

// The element fields are handles: they read as null once their element
// left the document.

// Marks "Auto" (no value) in an integer or decimal field: the 32-bit
// pattern F3333334, not INT_MIN.
inline constexpr int AutoValue = -214748364;

// Order of the side arrays (BorderStyles, BorderWidths, BorderColors,
// Paddings).
enum FormatSide { SideLeft = 0, SideRight = 1, SideTop = 2, SideBottom = 3, SideAll = 4 };

// Command kinds: which applier a code goes to.
enum FormatCommandKind : unsigned char {
    KindText = 0,
    KindBlock = 1,
    KindList = 2,
    KindPicture = 3,
    KindTable = 4,
};

// Selection kinds as the selection reading sets them; values not listed are
// an ordinary element.
enum FormatSelectionKind : unsigned char {
    SelectionText = 0,
    SelectionBlock = 1,
    SelectionList = 2,
    SelectionPicture = 3,
    SelectionTable = 4,
    SelectionSeveral = 5,
};

struct ttrvstylerec {
    bool StylePageMode = false;
    QString CommandCode;
    bool ApplyFlag = false;
    engine::ElementHandle StylePageElement;
    QString CommandValue; // what the palette control shows; no applier reads it
    unsigned char CommandKind = KindText;
    engine::ElementHandle SelectedElement;
    unsigned char SelectionKind = SelectionText;
    engine::ElementHandle CoverElement;
    engine::ElementHandle CellElement;
    QString FontName;
    unsigned short FontSize = 0;
    QString ForeColor; // RRGGBB
    bool Bold = false, Italic = false, Underline = false, Strikeout = false, Overline = false,
         Superscript = false, Subscript = false;
    QString TextAlign, WritingMode, VerticalAlign;
    int LetterSpacing = 0, WordSpacing = 0, LineSpacing = 0, SpaceBefore = 0, SpaceAfter = 0, LeftIndent = 0,
        RightIndent = 0, FirstLineIndent = 0; // points
    QString Position;                         // "static", "relative", "absolute"
    double BoxWidth = AutoValue, BoxHeight = AutoValue, BoxLeft = AutoValue, BoxTop = AutoValue; // cm
    int ZOrder = AutoValue;
    QString FloatSide, ClearSide;
    std::array<QString, 5> BorderStyles;
    std::array<int, 5> BorderWidths{AutoValue, AutoValue, AutoValue, AutoValue, AutoValue};
    std::array<QString, 5> BorderColors; // RRGGBB or "transparent"
    std::array<int, 5> Paddings{AutoValue, AutoValue, AutoValue, AutoValue, AutoValue};
    QString BackColor;   // RRGGBB or "transparent"
    QString BackPicture; // address or file name; empty: none
    int BackRepeat = 0;  // 0 no-repeat, 1 repeat, 2 repeat-x, 3 repeat-y
    int AlphaStyle = 0;  // 0 no layer; 1..4 the layer filter's style 0..3
    int AlphaStartOpacity = 100, AlphaFinishOpacity = 100;
    bool OrderedList = false;
    int ListIndent = 0, BulletGap = 0, ItemSpace = 0, BulletSize = 0; // points
    QString BulletColor;                                             // RRGGBB or "transparent"
    int PictureWidth = AutoValue, PictureHeight = AutoValue;         // pixels
    int PictureTransparency = 0;                                     // percent
    bool Grayscale = false;
    short Rotation = 0; // quarter turns clockwise
    bool Mirror = false;
    int RowHeight = AutoValue, ColumnWidth = AutoValue; // pixels
};

} // namespace mirevo

namespace mirevo {

namespace engine {
class HighlightSegment;
}

// A table cell highlighted by dragging in the layout; the cell is the last
// field, as everyone reading the list expects.
struct hicell {
    int RowIndex = 0;
    int CellIndex = 0;
    int Flag = 1;
    engine::HighlightSegment *Segment = nullptr;
    engine::ElementHandle Cell;
};

} // namespace mirevo

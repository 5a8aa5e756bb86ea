#pragma once
#include "engine/layout/BoxStyle.h"
#include "engine/layout/LayoutSource.h"

#include <QImage>
#include <QRectF>
#include <QTextLayout>

#include <deque>
#include <memory>
#include <vector>

namespace mirevo::engine::layout {

class LayoutBox;

// An inline element (or pseudo-element) inside a paragraph.
struct InlineBoxInfo
{
    NodeRef node = nullptr;       // element; null for anonymous
    PseudoElement pseudo = PseudoElement::None;
    BoxStyle style;
    InlineBoxInfo *parent = nullptr;
    int start = 0, end = 0;       // paragraph text positions, spacers included
};

// One run of a paragraph: a piece of text of one style and one node.
struct InlineItem
{
    enum Kind : quint8 { Text, Generated, Atomic, Break, Spacer };
    Kind kind = Text;
    int start = 0, length = 0;    // in the paragraph text
    NodeRef node = nullptr;       // text node; the element for atomics and breaks
    InlineBoxInfo *box = nullptr; // innermost inline element, null for the block itself
    const BoxStyle *style = nullptr;
    int domStart = 0;             // offset in the text node of the first character
    std::vector<int> domOffsets;  // when spaces were collapsed: offset of each character, and the end
    LayoutBox *atomic = nullptr;
    qreal ascent = 0, descent = 0; // after line-height
    qreal fontAscent = 0, fontDescent = 0;
    qreal baselineShift = 0;      // sub and super
    qreal advance = 0;            // width of a spacer

    int domOffsetAt(int paraPos) const
    {
        const int i = paraPos - start;
        if (!domOffsets.empty())
            return domOffsets[size_t(qBound(0, i, int(domOffsets.size()) - 1))];
        return domStart + qBound(0, i, length);
    }
};

struct LineBox
{
    int start = 0, length = 0;
    qreal top = 0, height = 0, baseline = 0;  // relative to the paragraph's content box
    qreal left = 0, right = 0;                // extent of the line's content
    int textLine = 0;                         // index in the QTextLayout
};

// The inline formatting context of one block: the runs shaped and broken
// into lines by a QTextLayout.
class InlineContent
{
public:
    LayoutBox *owner = nullptr;
    BoxStyle rootStyle;           // style of the runs outside any inline element
    QString text;
    std::vector<InlineItem> items;
    std::deque<InlineBoxInfo> boxes;
    std::vector<LineBox> lines;
    std::vector<std::unique_ptr<LayoutBox>> atomics;   // inline blocks, inline pictures
    std::vector<std::unique_ptr<LayoutBox>> outOfFlow; // floats and positioned boxes met among the runs
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    qreal laidWidth = -1;
    bool shaped = false;

    // True when there is nothing to show (collapsed white space only).
    bool isEmpty() const;
    // Index of the item holding paragraph position pos (first item on ties).
    int itemAt(int pos) const;
    int lineAt(int pos) const;
    // Left and right of what the text positions [a, z) of a line show. Where
    // the line mixes directions a range is not one stretch between two
    // cursor positions: the characters' own edges are joined.
    std::pair<qreal, qreal> span(const LineBox &line, int a, int z) const;
};

// A block-level box: block container, table part, picture or inline block.
class LayoutBox
{
public:
    enum class Type : quint8 { Block, Table, RowGroup, Row, Cell, Image, Viewport };

    LayoutBox(Type t, NodeRef n, const BoxStyle &s)
        : type(t), node(n), style(s)
    {
    }
    ~LayoutBox();

    Type type;
    NodeRef node;                 // null for anonymous boxes
    BoxStyle style;
    LayoutBox *parent = nullptr;
    std::vector<std::unique_ptr<LayoutBox>> children;
    std::unique_ptr<InlineContent> inlines;
    bool anonymous = false;
    bool atomicInline = false;    // placed by a line of the parent's paragraph
    bool hoisted = false;         // out-of-flow box owned by a paragraph

    // Border box, relative to the parent's border box.
    qreal x = 0, y = 0, width = 0, height = 0;
    qreal margin[4] = {0, 0, 0, 0};
    qreal border[4] = {0, 0, 0, 0};
    qreal padding[4] = {0, 0, 0, 0};
    QPointF relOffset;            // position: relative
    qreal contentShiftY = 0;      // vertical-align of table cells
    qreal flowHeight = 0;         // height of the content as laid out, before a set height
    qreal staticX = 0, staticY = 0; // where an absolute box would be in the flow (parent coordinates)
    qreal effMarginTop = 0, effMarginBottom = 0; // after collapsing with children
    bool collapsedThrough = false;
    bool containsFloats = false;  // floats inside that belong to the enclosing formatting context
    bool besideFloats = false;    // last laid out with floats in the enclosing formatting context

    // overflow and scrolling
    qreal contentWidth = 0, contentHeight = 0; // extent of the content (scroll size)
    // something under the box may paint above or left of it, or as a layer
    // of its own: painting cannot skip the box by its overflow rectangle
    bool paintsOutside = false;
    QPointF scroll;

    // pictures
    QImage image;
    bool imageMissing = false;
    QSizeF intrinsicSize;

    // lists
    QString marker;

    // tables
    int colSpan = 1, rowSpan = 1, col = 0, row = 0;
    std::vector<qreal> columnX, columnWidths; // tables: grid columns, relative to the table
    std::vector<Length> givenColumnWidths;         // tables: widths given by COL and COLGROUP
    bool bordersCollapsed = false;           // tables: cell styles carry the shared borders

    // positioned descendants whose containing block this box is
    std::vector<LayoutBox *> positioned;

    // incremental layout
    bool needsLayout = true;
    bool childNeedsLayout = true;
    qreal lastAvailableWidth = -1;
    qreal lastCbWidth = -1;       // containing block width of the last layout
    qreal minContent = -1, maxContent = -1; // cached intrinsic widths

    qreal contentLeft() const { return border[SideLeft] + padding[SideLeft]; }
    qreal contentTop() const { return border[SideTop] + padding[SideTop] + contentShiftY; }
    qreal contentBoxWidth() const
    {
        return width - border[SideLeft] - border[SideRight] - padding[SideLeft] - padding[SideRight];
    }
    qreal contentBoxHeight() const
    {
        return height - border[SideTop] - border[SideBottom] - padding[SideTop] - padding[SideBottom];
    }
    bool isOutOfFlow() const { return style.isOutOfFlow() && type != Type::Viewport; }
    bool isFloat() const { return style.isFloating() && type != Type::Viewport; }
    bool createsBfc() const;
    bool clipsContent() const { return style.overflow != Overflow::Visible && type != Type::Viewport; }
    bool rotated() const
    {
        return style.writingMode == WritingMode::TbRl || style.writingMode == WritingMode::BtRl;
    }

    // Document position of this box's border box (relative offsets and
    // scrolling of ancestors included).
    QPointF absolutePosition() const;
    QRectF absoluteBorderBox() const { return QRectF(absolutePosition(), QSizeF(width, height)); }
    QRectF paddingBoxLocal() const
    {
        return QRectF(border[SideLeft], border[SideTop], width - border[SideLeft] - border[SideRight],
                      height - border[SideTop] - border[SideBottom]);
    }
    void markNeedsLayout();

    // Visits child boxes: block children, then the atomics and out-of-flow
    // boxes of the paragraph.
    template<typename F>
    void forEachChild(F &&f) const
    {
        for (const auto &c : children)
            f(c.get());
        if (inlines) {
            for (const auto &c : inlines->atomics)
                f(c.get());
            for (const auto &c : inlines->outOfFlow)
                f(c.get());
        }
    }
};

} // namespace mirevo::engine::layout

#pragma once
#include "engine/layout/BoxStyle.h"
#include "engine/layout/LayoutSource.h"
#include "engine/layout/LayoutState.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <list>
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
    qreal fillTo = 0;             // a spacer that widens its box's text to this (an inline-block's min-width)
    qreal filledWidth = 0;        // and the width of that text when it was filled

    int domOffsetAt(int paraPos) const
    {
        const int i = paraPos - start;
        if (!domOffsets.empty())
            return domOffsets[size_t(qBound(0, i, int(domOffsets.size()) - 1))];
        return domStart + qBound(0, i, length);
    }
};

// The inline formatting context of one block: the runs shaped and broken
// into lines by a QTextLayout. Its line boxes are used values, kept in the
// layout state under the owner.
class InlineContent
{
public:
    LayoutBox *owner = nullptr;
    BoxStyle rootStyle;           // style of the runs outside any inline element
    QString text;
    std::vector<InlineItem> items;
    // Items point into it: a list keeps their places, and an empty one
    // (most paragraphs) holds no memory.
    std::list<InlineBoxInfo> boxes;
    std::vector<std::unique_ptr<LayoutBox>> atomics;   // inline blocks, inline pictures
    std::vector<std::unique_ptr<LayoutBox>> outOfFlow; // floats and positioned boxes met among the runs
    // The text shaped and broken into the lines; read it through
    // textLayout(). Shared with another layout of the same paragraph (see
    // DocumentLayout::setDonor) until either lays the text out again.
    std::shared_ptr<QTextLayout> sharedLayout;
    bool shaped = false;
    // Lines kept while generated text changed in a way that moves nothing
    // (a renumbered marker that keeps its width): the text is laid out in
    // them again when it is first read. Each line of the text layout.
    struct KeptLine
    {
        qreal width = 0, x = 0, baseline = 0, natural = 0;
        int start = 0, length = 0;
    };
    mutable std::vector<KeptLine> pendingLines;
    // The text layout, laid out again first in the kept lines if the text
    // changed since.
    QTextLayout *textLayout() const;
    // Parts of its lines DocumentLayout::contentClientRects measured, under
    // that call's key and for the lines of that stamp.
    struct KeptParts
    {
        quint64 key = 0;
        quint64 linesStamp = 0;
        QList<QRectF> parts;
    };
    KeptParts kept;

    // True when there is nothing to show (collapsed white space only).
    bool isEmpty() const;
    // Index of the item holding paragraph position pos (first item on ties).
    int itemAt(int pos) const;
    // Left and right of what the text positions [a, z) of a line show. Where
    // the line mixes directions a range is not one stretch between two
    // cursor positions: the characters' own edges are joined.
    std::pair<qreal, qreal> span(const LineBox &line, int a, int z) const;
};

// A block-level box: block container, table part, picture or inline block.
// It holds structure, style and content; what a pass works out about it
// (geometry, lines) is in the LayoutState.
class LayoutBox
{
public:
    enum class Type : quint8 { Block, Table, RowGroup, Row, Cell, Image, Viewport };

    LayoutBox(Type t, NodeRef n, const BoxStyle &s)
        : type(t), node(n), style(s)
    {
    }
    LayoutBox(Type t, NodeRef n, BoxStyle &&s)
        : type(t), node(n), style(std::move(s))
    {
    }
    ~LayoutBox();
    LayoutBox(const LayoutBox &) = delete;
    LayoutBox &operator=(const LayoutBox &) = delete;

    Type type;
    NodeRef node;                 // null for anonymous boxes
    BoxStyle style;
    LayoutBox *parent = nullptr;
    std::vector<std::unique_ptr<LayoutBox>> children;
    std::unique_ptr<InlineContent> inlines;
    bool anonymous = false;
    bool atomicInline = false;    // placed by a line of the parent's paragraph
    bool hoisted = false;         // out-of-flow box owned by a paragraph
    int inlinePosition = -1;      // hoisted: where it stands in the paragraph's text

    // pictures
    QImage image;
    bool imageMissing = false;
    QSizeF intrinsicSize;

    // lists
    QString marker;

    // tables
    int colSpan = 1, rowSpan = 1, col = 0, row = 0;
    std::vector<CssLength> givenColumnWidths;         // tables: widths given by COL and COLGROUP

    // positioned descendants whose containing block this box is
    std::vector<LayoutBox *> positioned;

    // incremental layout
    bool needsLayout = true;
    bool childNeedsLayout = true;
    bool intrinsicStale = true;   // the intrinsic widths kept in the layout state are old

    bool isOutOfFlow() const { return style.isOutOfFlow() && type != Type::Viewport; }
    bool isFloat() const { return style.isFloating() && type != Type::Viewport; }
    bool createsBfc() const;
    bool clipsContent() const { return style.overflow() != Overflow::Visible && type != Type::Viewport; }
    bool rotated() const
    {
        return style.writingMode == WritingMode::TbRl || style.writingMode == WritingMode::BtRl;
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

private:
    // where the box's used values are: given out and taken back by the state
    friend class LayoutState;
    int m_slot = -1;
    LayoutState *m_state = nullptr;
};

inline UsedValues &LayoutState::used(const LayoutBox *box)
{
    if (box->m_slot < 0 || box->m_state != this)
        return at(allocate(box));
    return at(box->m_slot);
}

inline const UsedValues &LayoutState::used(const LayoutBox *box) const
{
    if (box->m_slot < 0 || box->m_state != this)
        return none();
    return at(box->m_slot);
}

} // namespace mirevo::engine::layout

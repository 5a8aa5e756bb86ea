#pragma once
#include "engine/layout/BoxStyle.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

namespace mirevo::engine::layout {

class LayoutBox;
class InlineContent;

// The borders a collapsing table settles: each cell's edges once the
// shared ones are resolved (each drawn once, the wider winning), and on the
// table itself no border and no padding (its edges went to its cells).
struct CollapsedBorders
{
    BorderEdge edge[4];
    bool tableItself = false;

    bool operator==(const CollapsedBorders &) const = default;
};

struct LineBox
{
    int start = 0, length = 0;
    qreal top = 0, height = 0, baseline = 0;  // relative to the paragraph's content box
    qreal left = 0, right = 0;                // extent of the line's content
    int textLine = 0;                         // index in the QTextLayout
};

// What a layout pass decides about one box: its geometry, the lines of its
// paragraph, and the keys that let the next pass keep it.
struct alignas(64) UsedValues
{
    // what walking a clean tree reads first (two cache lines)
    // Border box, relative to the parent's border box.
    qreal x = 0, y = 0, width = 0, height = 0;
    qreal margin[4] = {0, 0, 0, 0};
    qreal lastAvailableWidth = -1;  // incremental layout: the width laid out in
    qreal lastCbWidth = -1;       // containing block width of the last layout
    qreal effMarginTop = 0, effMarginBottom = 0; // after collapsing with children
    QPointF relOffset;            // position: relative
    qreal contentWidth = 0, contentHeight = 0; // extent of the content (scroll size)
    bool collapsedThrough = false;
    bool containsFloats = false;  // floats inside that belong to the enclosing formatting context
    bool besideFloats = false;    // last laid out with floats in the enclosing formatting context
    // something under the box may paint above or left of it, or as a layer
    // of its own: painting cannot skip the box by its overflow rectangle
    bool paintsOutside = false;
    // Hit testing: everything a hit test can find in the box or under it
    // lies in hitReach from the border box's corner, unless hitsOutside
    // (not worked out yet, or something may lie above or left of it, be
    // placed later, clipped or scrolled).
    bool hitsOutside = true;
    QSizeF hitReach;

    qreal border[4] = {0, 0, 0, 0};
    qreal padding[4] = {0, 0, 0, 0};
    qreal contentShiftY = 0;      // vertical-align of table cells
    qreal flowHeight = 0;         // height of the content as laid out, before a set height
    qreal staticX = 0, staticY = 0; // where an absolute box would be in the flow (parent coordinates)
    QPointF scroll;
    QSizeF unturnedSize;          // turned boxes (tb-rl, bt-rl): the size before the turn
    qreal minContent = -1, maxContent = -1; // cached intrinsic widths
    qreal contentMin = -1, contentMax = -1; // a paragraph's: of its text alone, kept with them
    // the donor's paragraph that lines up with this one, as pass donorPass found it
    const LayoutBox *donorMatch = nullptr;
    quint64 donorPass = 0;
    std::vector<qreal> columnX, columnWidths; // tables: grid columns, relative to the table
    std::unique_ptr<CollapsedBorders> collapsed; // tables that collapse borders, and their cells

    // the box's paragraph
    std::vector<LineBox> lines;
    // Set from nextLinesStamp() whenever lines are written: equal stamps,
    // same lines (0: none written).
    quint64 linesStamp = 0;
    qreal linesHeight = 0;
    qreal laidWidth = -1;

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
    QRectF paddingBoxLocal() const
    {
        return QRectF(border[SideLeft], border[SideTop], width - border[SideLeft] - border[SideRight],
                      height - border[SideTop] - border[SideBottom]);
    }
    // Index of the line holding paragraph position pos.
    int lineAt(int pos) const;
    // A stamp no lines had before (any thread).
    static quint64 nextLinesStamp();
};

// The used values of every box of a box tree, apart from the boxes. A box
// gets a slot the first time a pass writes its values and keeps it while
// it lives: a box kept clean keeps its values from pass to pass, and a box
// destroyed gives its slot back for the next box built.
class LayoutState
{
public:
    LayoutState() = default;
    ~LayoutState();
    LayoutState(const LayoutState &) = delete;
    LayoutState &operator=(const LayoutState &) = delete;

    // The values of a box, given a slot if it has none. Not thread-safe for
    // a box without a slot: give the boxes of parallel work slots first.
    UsedValues &used(const LayoutBox *box);
    // Readers: a box no pass reached reads as all zero.
    const UsedValues &used(const LayoutBox *box) const;
    // The box holds a slot of this state, and the slot names the box.
    bool has(const LayoutBox *box) const;
    // A box whose content was built again: what its old paragraph and
    // table grid left goes.
    void forgetContent(const LayoutBox *box);
    // Gives a slot to a box and everything inside it.
    void reserve(const LayoutBox *subtree);
    // While frozen no slot is given out: threads that share the state
    // read and write the values of reserved boxes only.
    void setFrozen(bool frozen) { m_frozen = frozen; }
    bool isFrozen() const { return m_frozen; }

    // The lines of a paragraph and where a position lies among them.
    const std::vector<LineBox> &lines(const InlineContent &ic) const;
    int lineAt(const InlineContent &ic, int pos) const;

    // Document position of a box's border box (relative offsets and
    // scrolling of ancestors included).
    QPointF absolutePosition(const LayoutBox *box) const;
    QRectF absoluteBorderBox(const LayoutBox *box) const;

    // Slots in use, slots ever made (in use or free), and the box holding
    // each slot in use (checks).
    int liveSlots() const { return m_live; }
    int slotsGiven() const { return int(m_owners.size()); }
    template<typename F>
    void forEachSlot(F &&f) const
    {
        for (size_t i = 0; i < m_owners.size(); ++i)
            if (m_owners[i])
                f(int(i), m_owners[i]);
    }

private:
    friend class LayoutBox;
    static constexpr int kChunkBits = 8;
    static constexpr int kChunkSize = 1 << kChunkBits;
    struct Chunk
    {
        UsedValues values[kChunkSize];
    };

    static const UsedValues &none();
    UsedValues &at(int slot) const { return m_chunks[size_t(slot >> kChunkBits)]->values[slot & (kChunkSize - 1)]; }
    int allocate(const LayoutBox *box);
    void release(const LayoutBox *box);

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<const LayoutBox *> m_owners;  // per slot; null when free
    std::vector<int> m_free;
    int m_live = 0;
    bool m_frozen = false;
};

} // namespace mirevo::engine::layout

#pragma once
#include "engine/layout/BlockFormattingContext.h"
#include "engine/layout/FloatContext.h"
#include "engine/layout/InlineFormattingContext.h"
#include "engine/layout/LayoutBox.h"
#include "engine/layout/PositionedFormattingContext.h"
#include "engine/layout/ReplacedFormattingContext.h"
#include "engine/layout/TableFormattingContext.h"

#include <QSizeF>

namespace mirevo::engine::layout {

class DocumentLayout;

// Lays out a box tree: block flow with margin collapsing, floats, inline
// content through QTextLayout, tables, positioned boxes, each kind by its
// formatting context (contextFor). Clean subtrees whose available width
// did not change are kept as they are.
//
// Incremental layout, the rules:
//  1. A change to the document reaches the box tree through DocumentLayout:
//     text, attribute or style of one node restyles its box or rebuilds the
//     box whose content made it (rows with their table, anonymous boxes with
//     the box that made them); a block inserted or removed among blocks is
//     built or dropped alone; a style sheet coming or going, or a change
//     nothing above can place, rebuilds everything.
//  2. Whatever is built or changed is marked (LayoutBox::markNeedsLayout):
//     the box needs layout, its ancestors know a child does, and the
//     intrinsic widths cached for it and on the way up are stale.
//  3. Used values (geometry, line boxes, collapsed borders, the keys below,
//     intrinsic widths) live in the LayoutState that DocumentLayout keeps
//     from pass to pass, never on the boxes, and layout never writes into a
//     box's style. A box gets a slot when a pass first writes it, keeps it
//     while it lives and gives it back when destroyed; a box built again in
//     place forgets its old lines and table grid.
//  4. A pass keeps a box as it is when isClean() says so and the width of
//     its containing block is the one it was laid out in (lastCbWidth);
//     a kept box keeps its used values, its parent places it again.
//  5. Floats are not part of that key: a box that was laid out beside
//     floats, or holds floats of its formatting context, is laid out again
//     whenever floats are about (isClean with a float context).
//  6. After a pass no box is marked, every box of the tree has used values
//     and every slot in use belongs to a box of the tree (so none is left
//     to a removed box and none is shared). checkTree() finds what breaks
//     that, broken parent links and index entries that point outside the
//     tree; verifying builds run it after every pass.
class LayoutEngine
{
public:
    // The one test of whether a box laid out before can be kept: nothing in
    // it is marked and, inside a float context, no float can reach it.
    bool isClean(const LayoutBox *box, const FloatContext *fc = nullptr)
    {
        if (box->needsLayout || box->childNeedsLayout)
            return false;
        const UsedValues &u = used(box);
        return u.lastAvailableWidth >= 0
            && (!fc || (fc->isEmpty() && (box->createsBfc() || !u.containsFloats) && !u.besideFloats));
    }

    // Writes used values into state: kept by the caller from pass to pass.
    LayoutEngine(QSizeF viewport, LayoutState &state);

    LayoutState &state() { return m_state; }
    UsedValues &used(const LayoutBox *box) { return m_state.used(box); }
    // Another layout of the same nodes whose paragraphs may be taken as
    // they are (DocumentLayout::setDonor); null for none.
    void setDonor(const DocumentLayout *donor) { m_donor = donor; }
    const DocumentLayout *donor() const { return m_donor; }
    // Tells this pass from every other (any thread); never 0.
    quint64 pass() const { return m_pass; }
    QSizeF viewport() const { return m_viewport; }

    void layoutViewport(LayoutBox *viewport);

    // The context that lays out a box's content: the one place that tells
    // the kinds of box apart.
    FormattingContext &contextFor(const LayoutBox *box);
    PositionedFormattingContext &positioned() { return m_positioned; }

    // Sizes a box in a containing block of width cbWidth: its box model,
    // border box width and horizontal margins. shrinkToFit: floats, inline
    // blocks, absolute boxes.
    void resolveWidth(LayoutBox *box, qreal cbWidth, bool shrinkToFit);
    // Margins, borders and paddings of a box against its containing block.
    void resolveBoxModel(LayoutBox *box, qreal cbWidth);
    // Lays out a box whose width is resolved: its content by its context,
    // then its relative offset, the positioned boxes it contains and its
    // overflow.
    void layoutContents(LayoutBox *box, const LayoutInput &in);
    // Lays out a box whose width the caller has already fixed (table cells).
    void layoutWithWidth(LayoutBox *box, qreal borderBoxWidth, qreal cbHeight);

    // Where hit tests may find anything of a box (UsedValues::hitReach),
    // from its lines and its children's reach as they are placed now; run
    // after the box's content and children took their places.
    void computeHitReach(LayoutBox *box);

    // Intrinsic widths of a box's border box (cached in its used values).
    qreal minContentWidth(LayoutBox *box);
    qreal maxContentWidth(LayoutBox *box);

    // A box's border on one side: its style's, or the one its collapsing
    // table settled.
    qreal borderWidth(const LayoutBox *box, int side) const;
    // Left and right borders and paddings, without a containing block (for
    // measuring; the box's used values stay as they are).
    qreal horizontalExtras(const LayoutBox *box) const;

    static constexpr qreal kHuge = 1e7;  // "no limit" for widths

private:
    void computeOverflow(LayoutBox *box);
    // The box's used values with its intrinsic widths forgotten if marked.
    UsedValues &intrinsicCache(LayoutBox *box);

    QSizeF m_viewport;
    LayoutState &m_state;
    const DocumentLayout *m_donor = nullptr;
    const quint64 m_pass;
    BlockFormattingContext m_block{*this};
    InlineFormattingContext m_inline{*this};
    TableFormattingContext m_table{*this};
    ReplacedFormattingContext m_replaced{*this};
    PositionedFormattingContext m_positioned{*this};
};

} // namespace mirevo::engine::layout

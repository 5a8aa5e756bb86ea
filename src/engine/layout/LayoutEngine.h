#pragma once
#include "engine/layout/FloatContext.h"
#include "engine/layout/LayoutBox.h"

#include <QSizeF>

namespace mirevo::engine::layout {

// Lays out a box tree: block flow with margin collapsing, floats, inline
// content through QTextLayout, tables, positioned boxes. Clean subtrees
// whose available width did not change are kept as they are.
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
//  3. Used values (geometry, line boxes, the keys below, intrinsic widths)
//     live in the LayoutState that DocumentLayout keeps from pass to pass,
//     never on the boxes. A box gets a slot when a pass first writes it,
//     keeps it while it lives and gives it back when destroyed; a box built
//     again in place forgets its old lines and table grid.
//  4. A pass keeps a box as it is when isClean() says so and the width of
//     its containing block is the one it was laid out in (lastCbWidth);
//     a kept box keeps its used values, its parent places it again.
//  5. Floats are not part of that key: a box that was laid out beside
//     floats, or holds floats of its formatting context, is laid out again
//     whenever floats are about (isClean with a float context).
//  6. After a pass no box is marked, every box of the tree has used values
//     and every slot in use belongs to a box of the tree (so none is left
//     to a removed box and none is shared). checkTree() (run by the tests)
//     finds what breaks that, broken parent links and index entries that
//     point outside the tree.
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

    void layoutViewport(LayoutBox *viewport);

    // Intrinsic widths of a box's border box (cached on the box).
    qreal minContentWidth(LayoutBox *box);
    qreal maxContentWidth(LayoutBox *box);

    // Lays out a box whose width the caller has already fixed (table cells).
    void layoutWithWidth(LayoutBox *box, qreal borderBoxWidth, qreal cbHeight);

    // Shapes a paragraph if needed: text, formats and per-run metrics.
    void shape(InlineContent &ic);
    // Distance from the top of an atomic inline's margin box to the baseline
    // it lines up by: an inline block's last line box in flow, else (a
    // picture, a box that clips or holds no line) its bottom margin edge.
    qreal atomicBaseline(const LayoutBox *a);
    // Distance from the top of a box's border box to the baseline of its
    // last line box in flow; -1 when it has none.
    qreal lastBaseline(const LayoutBox *b);
    // How far sub and super move an inline box's baseline (down is positive).
    static qreal baselineShift(const InlineBoxInfo *box, const BoxStyle &root);
    // How far position: relative moves a box of the style, or an inline box
    // with the inline boxes around it, in a containing block of that size.
    static QPointF relativeOffset(const BoxStyle &style, qreal cbWidth, qreal cbHeight);
    static QPointF relativeOffset(const InlineBoxInfo *box, qreal cbWidth, qreal cbHeight);
    // Ascent and descent of a style's font in whole pixels: the height of an
    // inline box's content, whatever the line height.
    static std::pair<qreal, qreal> contentArea(const BoxStyle &style);

    void resolveBoxModel(LayoutBox *box, qreal cbWidth);
    // Left and right borders and paddings from the style alone.
    static qreal horizontalExtras(const LayoutBox *box);

    // Long runs of paragraphs are broken into lines on several threads
    // (QTextLayout and QFont are reentrant); on by default.
    static void setParallel(bool on);

private:
    struct Margin
    {
        qreal pos = 0, neg = 0;
        void add(qreal m)
        {
            if (m > 0) pos = qMax(pos, m);
            else neg = qMin(neg, m);
        }
        void add(const Margin &o) { pos = qMax(pos, o.pos); neg = qMin(neg, o.neg); }
        qreal value() const { return pos + neg; }
    };

    void resolveWidth(LayoutBox *box, qreal cbWidth, bool shrinkToFit);
    void layoutContents(LayoutBox *box, qreal cbHeight, FloatContext *fc, QPointF origin);
    // childCbHeight: the box's definite content height, -1 when it has none
    qreal layoutBlockChildren(LayoutBox *box, FloatContext *fc, QPointF origin, qreal childCbHeight,
                              qreal &bottomMargin);
    qreal layoutInline(LayoutBox *box, InlineContent &ic, qreal width, FloatContext *fc, QPointF contentOrigin);
    void placeFloat(LayoutBox *parent, LayoutBox *f, qreal cbWidth, qreal y, FloatContext *fc, QPointF origin);
    void layoutPositioned(LayoutBox *cb);
    void layoutAbsolute(LayoutBox *box, LayoutBox *cb);
    void applyRelative(LayoutBox *box, qreal cbWidth, qreal cbHeight);
    // The top margins that collapse into one above a box; quirkyStart: the
    // chain starts at the top of a quirky container, whose children's tag
    // margins vanish.
    Margin topMarginChain(LayoutBox *box, qreal cbWidth, bool quirkyStart) const;
    bool collapsesWithFirstChild(const LayoutBox *box) const;
    void computeOverflow(LayoutBox *box);
    qreal inlineMinMax(InlineContent &ic, bool max);
    // The box's used values with its intrinsic widths forgotten if marked.
    UsedValues &intrinsicCache(LayoutBox *box);
    void layoutParagraphsInParallel(LayoutBox *box, qreal cbWidth, qreal childCbHeight);

    static constexpr qreal kHuge = 1e7;  // "no limit" for widths

    QSizeF m_viewport;
    LayoutState &m_state;
    friend class TableLayout;
};

} // namespace mirevo::engine::layout

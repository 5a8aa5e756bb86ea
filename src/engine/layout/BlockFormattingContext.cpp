/*
 * Lays out the in-flow children of a block box from top to bottom. The Margin accumulator
 * collapses adjacent vertical margins, the FloatContext supplies clearance, and a box that starts
 * its own context is narrowed or shifted into the room beside floats. Before that loop,
 * layoutContent can hand a long run of simple paragraph children to worker threads through
 * layoutParagraphsInParallel. That call resolves their widths and sets their lastCbWidth to cw
 * ahead of time. contentIntrinsicWidth answers min- and max-content widths from the children's own
 * intrinsic widths.
 */
#include "engine/layout/BlockFormattingContext.h"

#include "engine/layout/LayoutEngine.h"
#include "engine/layout/ParagraphWorkers.h"

#include <atomic>
#include <thread>

namespace mirevo::engine::layout {

namespace {

// Shared by every BlockFormattingContext: setParallel writes it and layoutParagraphsInParallel
// reads it first, before any other check.
bool g_parallel = true;

} // namespace

void BlockFormattingContext::setParallel(bool on)
{
    g_parallel = on;
}

// Out-of-flow children are skipped and negative margins count as zero. For max-content, floats
// count as standing side by side, so their widths add up while blocks take the widest. For
// example, blocks of 100 and 80 with floats of 50 and 60 give max(100, 110) = 110. For
// min-content, floats count like blocks.
qreal BlockFormattingContext::contentIntrinsicWidth(LayoutBox *b, bool max)
{
    qreal w = 0, floats = 0;
    for (auto &c : b->children) {
        if (c->isOutOfFlow())
            continue;
        const qreal cw = (max ? m_engine.maxContentWidth(c.get()) : m_engine.minContentWidth(c.get()))
            + qMax<qreal>(0, c->style.margin[SideLeft].resolve(0)) + qMax<qreal>(0, c->style.margin[SideRight].resolve(0));
        // floats side by side at the widest
        if (max && c->isFloat())
            floats += cw;
        else
            w = qMax(w, cw);
    }
    return qMax(w, floats);
}

// Does nothing when switched off, on a machine with fewer than two hardware threads, or when fewer
// than 64 children qualify; layoutContent's own loop then lays them out one by one.
void BlockFormattingContext::layoutParagraphsInParallel(LayoutBox *b, qreal cw, qreal childCbHeight)
{
    if (!g_parallel)
        return;
    // hardware_concurrency returns 0 when the count is unknown, which the check below also treats
    // as no parallelism.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2)
        return;
    // plain paragraphs only: no floats to share, nothing positioned
    std::vector<LayoutBox *> todo;
    for (auto &cp : b->children) {
        LayoutBox *c = cp.get();
        if (c->type != LayoutBox::Type::Block || !c->inlines || c->isOutOfFlow() || c->isFloat()
            || c->createsBfc() || c->style.isPositioned() || !c->inlines->outOfFlow.empty())
            continue;
        // A paragraph already laid out cleanly at this same containing width needs no work and is
        // left out.
        if (m_engine.isClean(c) && used(c).lastCbWidth == cw)
            continue;
        todo.push_back(c);
    }
    if (todo.size() < 64)
        return;
    LayoutState &state = m_engine.state();
    // Everything that writes shared state (slot reservation, width resolution, the lastCbWidth and
    // besideFloats fields) happens here on the calling thread, before any worker starts.
    for (LayoutBox *c : todo) {
        // the workers must find every slot given out: they cannot give one
        state.reserve(c);
        m_engine.resolveWidth(c, cw, false);
        used(c).lastCbWidth = cw;
        // layoutContent calls this only with an empty FloatContext, so none of these paragraphs
        // wraps around floats.
        used(c).besideFloats = false;
    }
    // Each worker claims the next index with fetch_add, so each paragraph goes to exactly one
    // worker, and a worker stops once the counter passes the end.
    std::atomic<size_t> next{0};
    const std::function<void()> work = [&] {
        for (size_t i = next.fetch_add(1); i < todo.size(); i = next.fetch_add(1))
            m_engine.layoutContents(todo[i], {childCbHeight});
    };
    // The previous frozen flag is restored afterwards, so a call made inside an already frozen
    // layout leaves it frozen.
    const bool frozen = state.isFrozen();
    state.setFrozen(true);
    // At most three workers and never more than cores - 1: 2 cores give 1 worker, 8 cores give 3.
    ParagraphWorkers::shared().run(qMin(3u, cores - 1), work);
    state.setFrozen(frozen);
}

// A block's top margin joins its first child's only when nothing separates them: no top border or
// padding, not a context root, not directly under the viewport, and block children rather than
// inline content.
bool BlockFormattingContext::collapsesWithFirstChild(const LayoutBox *b) const
{
    return b->type == LayoutBox::Type::Block && !b->createsBfc() && b->parent
        && b->parent->type != LayoutBox::Type::Viewport && b->style.usedBorder(SideTop) == 0
        && b->style.padding[SideTop].resolve(0) == 0 && !b->inlines && !b->children.empty();
}

// Walks down through first children while collapsing continues and merges each top margin. For
// example, 20 on the box, 30 on its child and -10 on the grandchild give pos 30 and neg -10, a
// value of 20. Quirkiness passes down once a quirky container is crossed.
BlockFormattingContext::Margin BlockFormattingContext::topMarginChain(LayoutBox *b, qreal cbWidth, bool quirkyStart) const
{
    Margin m;
    if (!(quirkyStart && b->style.quirkyMarginTop))
        m.add(b->style.margin[SideTop].resolve(cbWidth, 0));
    if (collapsesWithFirstChild(b)) {
        // Only the first in-flow, non-float child is looked at: the loop breaks after it. A child
        // with clear adds nothing and stops the chain.
        for (auto &c : b->children) {
            if (c->isOutOfFlow() || c->isFloat())
                continue;
            if (c->style.clear == ClearSide::None)
                m.add(topMarginChain(c.get(), cbWidth, quirkyStart || b->style.quirkyContainer));
            break;
        }
    }
    return m;
}


// cursor is the bottom of the last placed box. pending holds the margins waiting below it, or the
// margins above the first child when the top collapses with the parent, and each child's top chain
// merges into it. Returns the content height, clamped at zero.
qreal BlockFormattingContext::layoutContent(LayoutBox *b, FloatContext *fc, QPointF origin, qreal childCbHeight)
{
    UsedValues &bu = used(b);
    const qreal contentTop = bu.contentTop();
    const qreal cw = bu.contentBoxWidth();
    qreal cursor = contentTop;
    // pendingUnquirky follows the same bottom margins but leaves out those marked
    // quirkyMarginBottom; it replaces pending at the end for a quirky container that is a context
    // root.
    Margin pending, pendingUnquirky;
    const bool collapseTop = collapsesWithFirstChild(b);
    bool atTop = true;
    // The parallel pass runs only with no floats in play and when the box needs layout or its
    // available width has changed.
    if (fc->isEmpty() && (b->needsLayout || bu.lastAvailableWidth != bu.width))
        layoutParagraphsInParallel(b, cw, childCbHeight);
    for (auto &cp : b->children) {
        LayoutBox *c = cp.get();
        UsedValues &cu = used(c);
        if (c->isOutOfFlow()) {
            cu.staticX = bu.contentLeft();
            // An out-of-flow child's static position is where the next in-flow box would begin:
            // below the pending margin, unless the children are still collapsing through the
            // parent's top.
            cu.staticY = cursor + (atTop && collapseTop ? 0 : pending.value());
            continue;
        }
        if (c->isFloat()) {
            m_engine.positioned().placeFloat(b, c, cw, cursor + (atTop && collapseTop ? 0 : pending.value()), fc, origin);
            continue;
        }
        // Three width cases: a dirty child is resolved again. A clean child at a new containing
        // width is resolved again too, and laid out again when it is turned or when its width or
        // left margin came out different.
        const bool clean = m_engine.isClean(c, fc);
        const qreal oldWidth = cu.width;
        if (!clean) {
            m_engine.resolveWidth(c, cw, false);
        } else if (cu.lastCbWidth != cw && c->rotated()) {
            // a turned box's width is its laid-out height: it cannot be checked
            m_engine.resolveWidth(c, cw, false);
            c->needsLayout = true;
        } else if (cu.lastCbWidth != cw) {
            // the same width must come out, else lay it out again
            const qreal h = cu.height;
            const qreal ml = cu.margin[SideLeft];
            m_engine.resolveWidth(c, cw, false);
            if (cu.width != oldWidth || cu.margin[SideLeft] != ml)
                c->needsLayout = true;
            // The height from the last layout is kept over whatever resolveWidth left in it, since
            // the child may not be laid out again.
            cu.height = h;
        }
        cu.lastCbWidth = cw;
        // The quirky start applies only to the first child of a quirky container.
        Margin chain = topMarginChain(c, cw, atTop && b->style.quirkyContainer);
        Margin combined = pending;
        combined.add(chain);
        // When the parent's top collapses with this first child, the merged margin belongs to the
        // parent's own top chain, so the child sits right at the content top.
        qreal y = (atTop && collapseTop) ? cursor : cursor + combined.value();
        bool cleared = false;
        if (c->style.clear != ClearSide::None && !fc->isEmpty()) {
            // Clearance comes in the FloatContext's coordinates and origin.y() brings it into this
            // box's. It applies only when it lies below the margin-collapsed position, and cleared
            // then stops an empty child from collapsing through.
            const qreal cy = fc->clearance(c->style.clear) - origin.y();
            if (cy > y) {
                y = cy;
                cleared = true;
            }
        }
        cu.y = y;
        cu.x = bu.contentLeft() + cu.margin[SideLeft];
        if (c->createsBfc() && !fc->isEmpty()) {
            const qreal left = origin.x() + bu.contentLeft();
            // beside the floats at its top (its height is not known yet)
            const auto [l, r] = fc->available(origin.y() + y, 1, left, left + cw);
            if (l > left || r < left + cw) {
                if (c->style.width.isAuto() && c->type != LayoutBox::Type::Table) {
                    // An auto-width box that is not a table shrinks to the room between the
                    // floats.
                    m_engine.resolveWidth(c, r - l, false);
                } else {
                    // a centred or right-pushed box of its own width is placed in
                    // the room beside the floats, not in the whole line
                    const BoxStyle &cs = c->style;
                    const bool mlAuto = cs.margin[SideLeft].isAuto(), mrAuto = cs.margin[SideRight].isAuto();
                    const qreal ml = mlAuto ? 0 : cs.margin[SideLeft].resolve(cw);
                    const qreal mr = mrAuto ? 0 : cs.margin[SideRight].resolve(cw);
                    const qreal room = r - l - cu.width - ml - mr;
                    // For example, a room of 300 with a box 200 wide and both margins auto gives a
                    // left margin of 50; a single auto left margin, or an RTL container, pushes
                    // the box to the room's right end.
                    if ((mlAuto && mrAuto) || b->style.centersBlocks)
                        cu.margin[SideLeft] = ml + qMax<qreal>(0, room / 2);
                    else if (mlAuto || b->style.isRtl())
                        cu.margin[SideLeft] = ml + qMax<qreal>(0, room);
                }
                cu.x = l - origin.x() + cu.margin[SideLeft];
                // A table wider than the room starts at the room's left edge, without its left
                // margin.
                if (c->type == LayoutBox::Type::Table && cu.x + cu.width > r - origin.x())
                    cu.x = l - origin.x();
            }
        }
        if (!clean || c->needsLayout) {
            // lines and widths shaped around floats go stale once those floats go
            cu.besideFloats = !fc->isEmpty();
            // The child gets its position in the FloatContext's coordinates: origin plus its own
            // offset.
            m_engine.layoutContents(c, {childCbHeight, fc, origin + QPointF(cu.x, cu.y)});
        }
        // A child its margins collapse through moves nothing: its top chain and bottom margin join
        // pending, the cursor stays, and atTop keeps its value. For example, pending 10 and an
        // empty child with margins 20 and 15 leave pending at 20 for the next child.
        if (cu.collapsedThrough && !cleared) {
            pending = combined;
            pending.add(cu.effMarginBottom);
            if (!c->style.quirkyMarginBottom)
                pendingUnquirky.add(cu.effMarginBottom);
            continue;
        }
        // A box with height moves the cursor to its bottom edge, and only its effective bottom
        // margin waits below it.
        cursor = y + cu.height;
        pending = Margin();
        pending.add(cu.effMarginBottom);
        pendingUnquirky = Margin();
        if (!c->style.quirkyMarginBottom)
            pendingUnquirky.add(cu.effMarginBottom);
        atTop = false;
    }
    // a quirky container that holds its margins keeps only the author's
    if (b->style.quirkyContainer && b->createsBfc())
        pending = pendingUnquirky;
    // The bottom collapses with the last child under the same conditions as the top, plus an auto
    // height and at least one placed box.
    const bool collapseBottom = b->type == LayoutBox::Type::Block && !b->createsBfc() && b->parent
        && b->parent->type != LayoutBox::Type::Viewport && bu.border[SideBottom] == 0
        && bu.padding[SideBottom] == 0 && b->style.height.isAuto() && !atTop;
    qreal end;
    if (collapseBottom) {
        Margin m = pending;
        m.add(bu.margin[SideBottom]);
        bu.effMarginBottom = m.value();
        // In both collapsing cases the pending margins leave the box through effMarginBottom and
        // the content ends at the cursor.
        end = cursor;
    } else if (atTop && collapseTop) {
        // nothing but empty children: their margins join ours
        Margin m = pending;
        m.add(bu.margin[SideBottom]);
        bu.effMarginBottom = m.value();
        end = cursor;
    } else {
        // Otherwise the pending margins stay inside this box's content height.
        end = cursor + pending.value();
    }
    return qMax<qreal>(0, end - contentTop);
}

} // namespace mirevo::engine::layout

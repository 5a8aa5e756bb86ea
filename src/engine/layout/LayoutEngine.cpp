/*
 * Runs one layout pass over a box tree. layoutViewport places each root child, resolveWidth fixes
 * a box's border-box width and horizontal margins through its formatting context, and
 * layoutContents hands the content to the context that contextFor picks. layoutContents then
 * applies the relative offset, lays out the positioned boxes the box contains, and records
 * overflow and hit reach. All used values go through the shared LayoutState, so a box kept clean
 * keeps what an earlier pass stored. Intrinsic widths live in the same values and are cleared
 * lazily once a box is marked stale.
 */
#include "engine/layout/LayoutEngine.h"

#include <atomic>

// What every formatting context shares: the viewport, the box model, the
// width of a box from its context's rule and its margins, the intrinsic
// width cache, relative offsets and overflow. The contexts: BlockFormatting,
// InlineFormatting, TableFormatting, ReplacedFormatting and
// PositionedFormattingContext.

namespace mirevo::engine::layout {

namespace {

// One counter for all engines and threads; the pre-increment makes the first pass 1, so a pass
// number is never 0.
quint64 nextPass()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

LayoutEngine::LayoutEngine(QSizeF viewport, LayoutState &state)
    : m_viewport(viewport)
    , m_state(state)
    , m_pass(nextPass())
{
}

// The order of the tests matters: an image or a table goes by its type even when it holds inline
// content, any other box with inlines goes to the inline context, and everything else is a block.
FormattingContext &LayoutEngine::contextFor(const LayoutBox *box)
{
    if (box->type == LayoutBox::Type::Image)
        return m_replaced;
    if (box->type == LayoutBox::Type::Table)
        return m_table;
    if (box->inlines)
        return m_inline;
    return m_block;
}

void LayoutEngine::layoutViewport(LayoutBox *vp)
{
    UsedValues &u = used(vp);
    u.x = u.y = 0;
    u.width = m_viewport.width();
    for (auto &c : vp->children) {
        LayoutBox *root = c.get();
        // A root is skipped only when it is clean and was last laid out at this very viewport
        // width, so a resize lays out every root again even when nothing is marked.
        const bool clean = isClean(root) && used(root).lastAvailableWidth == u.width;
        if (!clean) {
            resolveWidth(root, u.width, false);
            // A root's border box sits at its own left and top margins, with no collapsing against
            // the viewport.
            used(root).x = used(root).margin[SideLeft];
            used(root).y = used(root).margin[SideTop];
            layoutContents(root, {m_viewport.height()});
        }
    }
    // The viewport is as tall as the lowest root's bottom margin edge, but never shorter than the
    // viewport: roots ending at 300 and 1200 in an 800-high viewport give 1200.
    qreal bottom = 0;
    for (auto &c : vp->children)
        bottom = qMax(bottom, used(c.get()).y + used(c.get()).height + used(c.get()).margin[SideBottom]);
    u.height = qMax(bottom, m_viewport.height());
    // Positioned boxes of the viewport are laid out only once its height is known.
    m_positioned.layoutPositioned(vp);
    vp->needsLayout = vp->childNeedsLayout = false;
    computeOverflow(vp);
}

qreal LayoutEngine::borderWidth(const LayoutBox *b, int side) const
{
    // Borders that a collapsing table settled take the place of the style's borders.
    const CollapsedBorders *settled = std::as_const(m_state).used(b).collapsed.get();
    return settled ? settled->edge[side].width : b->style.usedBorder(side);
}

void LayoutEngine::resolveBoxModel(LayoutBox *b, qreal cbWidth)
{
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    // A negative containing block width counts as 0 when percentages are resolved.
    const qreal base = qMax<qreal>(cbWidth, 0);
    // A collapsing table has no padding, since its edges went to its cells.
    const bool noPadding = u.collapsed && u.collapsed->tableItself;
    for (int i = 0; i < 4; ++i) {
        u.border[i] = u.collapsed ? u.collapsed->edge[i].width : s.usedBorder(i);
        // Padding is clamped at 0, but margins may stay negative.
        u.padding[i] = noPadding ? 0 : qMax<qreal>(0, s.padding[i].resolve(base));
        u.margin[i] = s.margin[i].resolve(base, 0);
    }
    // Rows and row groups have no border, padding or margin of their own.
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup) {
        for (int i = 0; i < 4; ++i)
            u.border[i] = u.padding[i] = u.margin[i] = 0;
    }
    // Cells keep their borders and paddings but never have margins.
    if (b->type == LayoutBox::Type::Cell) {
        for (int i = 0; i < 4; ++i)
            u.margin[i] = 0;
    }
}

void LayoutEngine::resolveWidth(LayoutBox *b, qreal cbW, bool shrink)
{
    // prepare runs before the box model is resolved, so whatever it sets up is in place when
    // borders and paddings are read.
    FormattingContext &context = contextFor(b);
    context.prepare(b);
    resolveBoxModel(b, cbW);
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    const qreal bp = u.border[SideLeft] + u.border[SideRight] + u.padding[SideLeft] + u.padding[SideRight];
    const bool mlAuto = s.margin[SideLeft].isAuto(), mrAuto = s.margin[SideRight].isAuto();
    qreal ml = u.margin[SideLeft], mr = u.margin[SideRight];
    qreal w = context.borderBoxWidth(b, {cbW, shrink, ml, mr, bp});
    // Min and max widths apply only to contexts that take them and to boxes that are not turned.
    // Both are content widths, so bp is added. Min is applied last and so wins: with max 200, min
    // 300 and bp 20, w ends at 320.
    if (context.takesMinMaxWidth() && !b->rotated()) {
        if (s.maxWidth.isFixed() || s.maxWidth.isPercent())
            w = qMin(w, s.maxWidth.resolve(cbW, kHuge) + bp);
        if (!s.minWidth.isAuto())
            w = qMax(w, s.minWidth.resolve(cbW) + bp);
    }
    // A border box is never narrower than its own borders and paddings.
    w = qMax(w, bp);
    u.width = w;
    // Margins are solved only for in-flow boxes that are not shrink-to-fit and have a positive
    // containing block. Floats, absolute boxes and shrink-to-fit boxes keep the margins from
    // resolveBoxModel.
    if (!shrink && !b->isFloat() && !b->isOutOfFlow() && cbW > 0) {
        // rest is the space left after the width and any non-auto margins: with cbW 800, w 500 and
        // ml 20 fixed, rest is 280.
        const qreal rest = cbW - w - (mlAuto ? 0 : ml) - (mrAuto ? 0 : mr);
        // With both margins auto the box is centred, and a negative rest gives 0 on each side: 300
        // left over gives 150 and 150.
        if (mlAuto && mrAuto) {
            ml = mr = qMax<qreal>(0, rest / 2);
        } else if (b->parent && b->parent->style.centersBlocks && b->type != LayoutBox::Type::Cell && rest > 0) {
            ml += rest / 2;
            mr += rest / 2;
        } else if (mlAuto) {
            ml = rest;
        } else if (mrAuto) {
            mr = rest;
        } else if (b->type != LayoutBox::Type::Cell) {
            if (b->parent && b->parent->style.isRtl())
                ml = cbW - w - mr;
            else
                mr = cbW - w - ml;
        }
        u.margin[SideLeft] = ml;
        u.margin[SideRight] = mr;
    }
}

void LayoutEngine::layoutWithWidth(LayoutBox *b, qreal borderBoxWidth, qreal cbHeight)
{
    UsedValues &u = used(b);
    // a width the caller changed did not come from a containing block: a
    // block that lays the box out later must resolve it again
    if (u.width != borderBoxWidth)
        u.lastCbWidth = -1;
    // Here percentage paddings and margins resolve against the given border-box width, not against
    // a containing block.
    resolveBoxModel(b, borderBoxWidth);
    u.width = borderBoxWidth;
    layoutContents(b, {cbHeight});
}

void LayoutEngine::layoutContents(LayoutBox *b, const LayoutInput &in)
{
    UsedValues &u = used(b);
    // Per-layout values are reset before the context runs, so nothing from the previous pass is
    // carried over; the effective margins start from the box's own.
    u.contentShiftY = 0;
    u.collapsedThrough = false;
    u.effMarginTop = u.margin[SideTop];
    u.effMarginBottom = u.margin[SideBottom];
    // Percentages of a relative offset resolve against the parent's content width, or the
    // viewport's width for a root.
    const qreal cbWidthForRel = b->parent ? used(b->parent).contentBoxWidth() : m_viewport.width();
    contextFor(b).layout(b, in);
    // Marks are cleared after the content is laid out, before relative offsets and positioned
    // boxes.
    b->needsLayout = b->childNeedsLayout = false;
    m_positioned.applyRelative(b, cbWidthForRel, in.cbHeight);
    // A positioned box is the containing block of its absolute descendants, and they are placed
    // once its size is known.
    if (b->style.isPositioned())
        m_positioned.layoutPositioned(b);
    computeOverflow(b);
}

void LayoutEngine::computeOverflow(LayoutBox *b)
{
    UsedValues &u = used(b);
    // The extent starts at the border box and only grows, through the lines and the children.
    qreal w = u.width, h = u.height;
    bool outside = false;
    if (b->inlines) {
        for (const auto &l : u.lines) {
            w = qMax(w, u.contentLeft() + l.right);
            // A line reaches to its right edge from the content's left, and its bottom adds the
            // bottom padding.
            h = qMax(h, u.contentTop() + l.top + l.height + u.padding[SideBottom]);
        }
    }
    b->forEachChild([&](LayoutBox *c) {
        // Fixed children never count toward overflow. An absolute child counts only when this box
        // is its containing block or the viewport; otherwise the box is flagged as painting
        // outside and the child is skipped.
        if (c->style.isOutOfFlow()) {
            if (c->style.position == Position::Fixed)
                return;
            // an absolute box is placed after this pass unless this box is
            // its containing block: where it was last placed does not count
            if (b->type != LayoutBox::Type::Viewport && !b->style.isPositioned()) {
                outside = true;
                return;
            }
        }
        const UsedValues &cu = used(c);
        // A clipping child adds only its border box; any other child adds its own content extent
        // too.
        const qreal cw = c->clipsContent() ? cu.width : qMax(cu.width, cu.contentWidth);
        const qreal chh = c->clipsContent() ? cu.height : qMax(cu.height, cu.contentHeight);
        outside = outside || cu.paintsOutside || c->style.isPositioned() || c->rotated() || c->style.filter.any()
            || cu.x + cu.relOffset.x() < 0 || cu.y + cu.relOffset.y() < 0;
        // In-flow children extend the extent by their right and bottom margins; out-of-flow
        // children do not.
        w = qMax(w, cu.x + cu.relOffset.x() + cw + (c->isOutOfFlow() ? 0 : cu.margin[SideRight]));
        h = qMax(h, cu.y + cu.relOffset.y() + chh + (c->isOutOfFlow() ? 0 : cu.margin[SideBottom]));
    });
    u.contentWidth = w;
    u.contentHeight = h;
    // lines may start left of the box (negative indent, overflowing words),
    // and relatively positioned inline elements go anywhere
    if (b->inlines) {
        for (const auto &l : u.lines)
            outside = outside || l.left + u.contentLeft() < 0 || l.top < 0;
        for (const InlineBoxInfo &bx : b->inlines->boxes)
            outside = outside || bx.style.position == Position::Relative;
    }
    u.paintsOutside = outside;
    // Hit reach is worked out after paint overflow, from children that already hold theirs.
    computeHitReach(b);
}

void LayoutEngine::computeHitReach(LayoutBox *b)
{
    UsedValues &u = used(b);
    qreal w = u.width, h = u.height;
    // a scrolled box's content moves without a pass; a turned box is hit
    // where it is drawn
    bool outside = b->clipsContent() || b->rotated();
    if (b->inlines) {
        for (const LineBox &l : u.lines) {
            outside = outside || u.contentLeft() + l.left < 0 || u.contentTop() + l.top < 0;
            // a caret search takes every line as at least 1 px wide
            w = qMax(w, u.contentLeft() + qMax(l.right, l.left + 1));
            h = qMax(h, u.contentTop() + l.top + l.height);
        }
        for (const InlineBoxInfo &bx : b->inlines->boxes)
            outside = outside || bx.style.position != Position::Static;
    }
    b->forEachChild([&](LayoutBox *c) {
        const UsedValues &cu = used(c);
        // absolute and fixed boxes are placed after their parent's pass
        if (cu.hitsOutside || c->isOutOfFlow() || c->style.position == Position::Fixed) {
            outside = true;
            return;
        }
        // A child's reach counts from where it is placed, including its relative offset: a reach
        // of 50x20 at 10,5 makes this box's reach at least 60x25.
        const qreal x = cu.x + cu.relOffset.x(), y = cu.y + cu.relOffset.y();
        outside = outside || x < 0 || y < 0;
        w = qMax(w, x + cu.hitReach.width());
        h = qMax(h, y + cu.hitReach.height());
    });
    u.hitsOutside = outside;
    u.hitReach = QSizeF(w, h);
}

qreal LayoutEngine::horizontalExtras(const LayoutBox *b) const
{
    // Rows and row groups contribute nothing, as in resolveBoxModel.
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup)
        return 0;
    const BoxStyle &s = b->style;
    const CollapsedBorders *settled = std::as_const(m_state).used(b).collapsed.get();
    // A collapsing table contributes only its settled left and right edges, with no padding.
    if (settled && settled->tableItself)
        return settled->edge[SideLeft].width + settled->edge[SideRight].width;
    // With no containing block, percentage paddings are resolved against a width of 0, and
    // negative results are clamped to 0.
    return borderWidth(b, SideLeft) + borderWidth(b, SideRight) + qMax<qreal>(0, s.padding[SideLeft].resolve(0))
        + qMax<qreal>(0, s.padding[SideRight].resolve(0));
}

UsedValues &LayoutEngine::intrinsicCache(LayoutBox *b)
{
    UsedValues &u = used(b);
    // A marked box forgets its cached widths here, where they are first read; -1 means not yet
    // computed.
    if (b->intrinsicStale) {
        u.minContent = u.maxContent = -1;
        u.contentMin = u.contentMax = -1;
        b->intrinsicStale = false;
    }
    return u;
}

qreal LayoutEngine::minContentWidth(LayoutBox *b)
{
    if (const qreal cached = intrinsicCache(b).minContent; cached >= 0)
        return cached;
    const qreal w = contextFor(b).intrinsicWidth(b, false);
    used(b).minContent = w;
    return w;
}

qreal LayoutEngine::maxContentWidth(LayoutBox *b)
{
    if (const qreal cached = intrinsicCache(b).maxContent; cached >= 0)
        return cached;
    const qreal w = contextFor(b).intrinsicWidth(b, true);
    // Max-content is never below min-content, so this may compute and cache min-content as well.
    used(b).maxContent = qMax(w, minContentWidth(b));
    return used(b).maxContent;
}

} // namespace mirevo::engine::layout

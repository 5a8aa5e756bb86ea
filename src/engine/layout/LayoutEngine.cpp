#include "engine/layout/LayoutEngine.h"

#include "engine/layout/TableLayout.h"

// What every formatting context shares: the viewport, the box model, widths
// (given, shrink-to-fit, intrinsic), the dispatch of a box to its
// formatting context and the overflow it leaves. The contexts themselves:
// BlockLayout.cpp, InlineLayout.cpp, PositionedLayout.cpp (floats and
// positioned boxes) and TableLayout.cpp.

namespace mirevo::engine::layout {

LayoutEngine::LayoutEngine(QSizeF viewport, LayoutState &state)
    : m_viewport(viewport)
    , m_state(state)
{
}

void LayoutEngine::layoutViewport(LayoutBox *vp)
{
    UsedValues &u = used(vp);
    u.x = u.y = 0;
    u.width = m_viewport.width();
    for (auto &c : vp->children) {
        LayoutBox *root = c.get();
        const bool clean = isClean(root) && used(root).lastAvailableWidth == u.width;
        if (!clean) {
            resolveWidth(root, u.width, false);
            used(root).x = used(root).margin[SideLeft];
            used(root).y = used(root).margin[SideTop];
            layoutContents(root, m_viewport.height(), nullptr, QPointF());
        }
    }
    qreal bottom = 0;
    for (auto &c : vp->children)
        bottom = qMax(bottom, used(c.get()).y + used(c.get()).height + used(c.get()).margin[SideBottom]);
    u.height = qMax(bottom, m_viewport.height());
    layoutPositioned(vp);
    vp->needsLayout = vp->childNeedsLayout = false;
    computeOverflow(vp);
}

void LayoutEngine::resolveBoxModel(LayoutBox *b, qreal cbWidth)
{
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    const qreal base = qMax<qreal>(cbWidth, 0);
    for (int i = 0; i < 4; ++i) {
        u.border[i] = s.usedBorder(i);
        u.padding[i] = qMax<qreal>(0, s.padding[i].resolve(base));
        u.margin[i] = s.margin[i].resolve(base, 0);
    }
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup) {
        for (int i = 0; i < 4; ++i)
            u.border[i] = u.padding[i] = u.margin[i] = 0;
    }
    if (b->type == LayoutBox::Type::Cell) {
        for (int i = 0; i < 4; ++i)
            u.margin[i] = 0;
    }
}

void LayoutEngine::resolveWidth(LayoutBox *b, qreal cbW, bool shrink)
{
    UsedValues &u = used(b);
    if (b->type == LayoutBox::Type::Table)
        TableLayout(*this).prepare(b);
    resolveBoxModel(b, cbW);
    const BoxStyle &s = b->style;
    const qreal bp = u.border[SideLeft] + u.border[SideRight] + u.padding[SideLeft] + u.padding[SideRight];
    const bool mlAuto = s.margin[SideLeft].isAuto(), mrAuto = s.margin[SideRight].isAuto();
    qreal ml = u.margin[SideLeft], mr = u.margin[SideRight];
    qreal w;
    const bool widthGiven = !s.width.isAuto() && !(s.width.type == CssLength::Percent && cbW < 0);
    if (b->type == LayoutBox::Type::Image) {
        const QSizeF in = b->intrinsicSize;
        if (widthGiven)
            w = s.width.resolve(cbW);
        else if (!s.height.isAuto() && s.height.type == CssLength::Px && in.height() > 0)
            w = s.height.value * in.width() / in.height();
        else
            w = in.width();
        w += bp;
    } else if (b->rotated()) {
        // laid out horizontally along the box's height, then turned
        qreal along = !s.height.isAuto() && s.height.type == CssLength::Px ? s.height.value : qMax<qreal>(cbW - ml - mr - bp, 0);
        w = along + bp;
    } else if (widthGiven && b->type != LayoutBox::Type::Table) {
        w = s.width.resolve(cbW) + bp;
    } else if (widthGiven && b->type == LayoutBox::Type::Table) {
        w = qMax(s.width.resolve(cbW), minContentWidth(b));
    } else if (shrink || b->type == LayoutBox::Type::Table) {
        const qreal avail = qMax<qreal>(0, cbW - ml - mr);
        w = qMin(qMax(minContentWidth(b), avail), maxContentWidth(b));
    } else {
        w = cbW - ml - mr;
    }
    if (b->type != LayoutBox::Type::Table && !b->rotated()) {
        if (s.maxWidth.isFixed() || s.maxWidth.isPercent())
            w = qMin(w, s.maxWidth.resolve(cbW, kHuge) + bp);
        if (!s.minWidth.isAuto())
            w = qMax(w, s.minWidth.resolve(cbW) + bp);
    }
    w = qMax(w, bp);
    u.width = w;
    if (!shrink && !b->isFloat() && !b->isOutOfFlow() && cbW > 0) {
        const qreal rest = cbW - w - (mlAuto ? 0 : ml) - (mrAuto ? 0 : mr);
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
    resolveBoxModel(b, borderBoxWidth);
    u.width = borderBoxWidth;
    layoutContents(b, cbHeight, nullptr, QPointF());
}

void LayoutEngine::layoutContents(LayoutBox *b, qreal cbHeight, FloatContext *fc, QPointF origin)
{
    UsedValues &u = used(b);
    const BoxStyle &s = b->style;
    const qreal bpV = u.border[SideTop] + u.border[SideBottom] + u.padding[SideTop] + u.padding[SideBottom];
    u.contentShiftY = 0;
    u.collapsedThrough = false;
    u.effMarginTop = u.margin[SideTop];
    u.effMarginBottom = u.margin[SideBottom];
    const qreal cbWidthForRel = b->parent ? used(b->parent).contentBoxWidth() : m_viewport.width();

    if (b->type == LayoutBox::Type::Image) {
        const QSizeF in = b->intrinsicSize;
        const qreal cw = u.contentBoxWidth();
        qreal h;
        if (!s.height.isAuto() && !(s.height.type == CssLength::Percent && cbHeight < 0))
            h = s.height.resolve(cbHeight);
        else if (!s.width.isAuto() && in.width() > 0)
            h = cw * in.height() / in.width();
        else
            h = in.height();
        u.height = h + bpV;
        b->needsLayout = b->childNeedsLayout = false;
        u.lastAvailableWidth = u.width;
        applyRelative(b, cbWidthForRel, cbHeight);
        computeOverflow(b);
        return;
    }
    if (b->type == LayoutBox::Type::Table) {
        TableLayout(*this).layout(b, cbHeight);
        b->needsLayout = b->childNeedsLayout = false;
        applyRelative(b, cbWidthForRel, cbHeight);
        if (b->style.isPositioned())
            layoutPositioned(b);
        computeOverflow(b);
        return;
    }

    FloatContext local;
    FloatContext *ctx = fc;
    QPointF org = origin;
    if (b->createsBfc() || !fc) {
        ctx = &local;
        org = QPointF();
    }
    qreal contentH = 0;
    qreal childHeightBase = -1;
    if (!s.height.isAuto() && !(s.height.type == CssLength::Percent && cbHeight < 0))
        childHeightBase = s.height.resolve(cbHeight);
    if (b->inlines) {
        contentH = layoutInline(b, *b->inlines, u.contentBoxWidth(), ctx,
                                org + QPointF(u.contentLeft(), u.contentTop()));
    } else {
        qreal bottomMargin = 0;
        contentH = layoutBlockChildren(b, ctx, org, childHeightBase, bottomMargin);
        Q_UNUSED(bottomMargin);
    }
    if (ctx == &local && !local.isEmpty())
        contentH = qMax(contentH, local.clearance(ClearSide::Both) - u.contentTop());
    qreal h = contentH;
    if (childHeightBase >= 0 && !b->rotated())
        h = childHeightBase;
    if (!s.minHeight.isAuto())
        h = qMax<qreal>(h, s.minHeight.resolve(cbHeight < 0 ? 0 : cbHeight));
    if ((s.maxHeight.isFixed() || s.maxHeight.isPercent()) && cbHeight >= 0)
        h = qMin<qreal>(h, s.maxHeight.resolve(cbHeight, kHuge));
    u.height = qMax<qreal>(0, h) + bpV;
    u.flowHeight = contentH;
    if (b->rotated()) {
        // the horizontal layout turns a quarter: its width becomes the height
        const qreal innerW = u.width, innerH = u.height;
        qreal outerW = innerH;
        if (!s.width.isAuto() && s.width.type == CssLength::Px)
            outerW = s.width.value + u.border[SideLeft] + u.border[SideRight] + u.padding[SideLeft]
                + u.padding[SideRight];
        u.unturnedSize = QSizeF(innerW, innerH);  // the unturned size, for painting
        u.width = outerW;
        u.height = innerW;
    }
    u.collapsedThrough = b->type == LayoutBox::Type::Block && !b->createsBfc() && u.height == 0
        && contentH == 0 && (!b->inlines || u.lines.empty());
    b->needsLayout = b->childNeedsLayout = false;
    u.lastAvailableWidth = u.width;
    u.containsFloats = false;
    b->forEachChild([this, &u](LayoutBox *c) {
        if (c->isFloat() || (!c->createsBfc() && used(c).containsFloats))
            u.containsFloats = true;
    });
    applyRelative(b, cbWidthForRel, cbHeight);
    if (b->style.isPositioned())
        layoutPositioned(b);
    computeOverflow(b);
}


void LayoutEngine::computeOverflow(LayoutBox *b)
{
    UsedValues &u = used(b);
    qreal w = u.width, h = u.height;
    bool outside = false;
    if (b->inlines) {
        for (const auto &l : u.lines) {
            w = qMax(w, u.contentLeft() + l.right);
            h = qMax(h, u.contentTop() + l.top + l.height + u.padding[SideBottom]);
        }
    }
    b->forEachChild([&](LayoutBox *c) {
        if (c->style.position == Position::Fixed)
            return;
        const UsedValues &cu = used(c);
        const qreal cw = c->clipsContent() ? cu.width : qMax(cu.width, cu.contentWidth);
        const qreal chh = c->clipsContent() ? cu.height : qMax(cu.height, cu.contentHeight);
        outside = outside || cu.paintsOutside || c->style.isPositioned() || c->rotated() || c->style.filter.any()
            || cu.x + cu.relOffset.x() < 0 || cu.y + cu.relOffset.y() < 0;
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
}


qreal LayoutEngine::horizontalExtras(const LayoutBox *b)
{
    // measuring must not disturb the used values of a laid-out box
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup)
        return 0;
    const BoxStyle &s = b->style;
    return s.usedBorder(SideLeft) + s.usedBorder(SideRight) + qMax<qreal>(0, s.padding[SideLeft].resolve(0))
        + qMax<qreal>(0, s.padding[SideRight].resolve(0));
}

UsedValues &LayoutEngine::intrinsicCache(LayoutBox *b)
{
    UsedValues &u = used(b);
    if (b->intrinsicStale) {
        u.minContent = u.maxContent = -1;
        b->intrinsicStale = false;
    }
    return u;
}

qreal LayoutEngine::minContentWidth(LayoutBox *b)
{
    if (const qreal cached = intrinsicCache(b).minContent; cached >= 0)
        return cached;
    const qreal bp = horizontalExtras(b);
    qreal w = 0;
    const BoxStyle &s = b->style;
    if (b->type == LayoutBox::Type::Image) {
        w = (s.width.type == CssLength::Px ? s.width.value : (s.width.isAuto() ? b->intrinsicSize.width() : 0)) + bp;
    } else if (s.width.type == CssLength::Px && b->type != LayoutBox::Type::Table) {
        w = s.width.value + bp;
    } else if (b->type == LayoutBox::Type::Table) {
        w = TableLayout(*this).intrinsicWidth(b, false);
    } else if (b->inlines) {
        w = inlineMinMax(*b->inlines, false) + bp;
    } else {
        for (auto &c : b->children) {
            if (c->isOutOfFlow())
                continue;
            w = qMax(w, minContentWidth(c.get()) + qMax<qreal>(0, c->style.margin[SideLeft].resolve(0))
                            + qMax<qreal>(0, c->style.margin[SideRight].resolve(0)));
        }
        w += bp;
    }
    used(b).minContent = w;
    return w;
}

qreal LayoutEngine::maxContentWidth(LayoutBox *b)
{
    if (const qreal cached = intrinsicCache(b).maxContent; cached >= 0)
        return cached;
    const qreal bp = horizontalExtras(b);
    qreal w = 0;
    const BoxStyle &s = b->style;
    if (b->type == LayoutBox::Type::Image) {
        w = minContentWidth(b);
    } else if (s.width.type == CssLength::Px && b->type != LayoutBox::Type::Table) {
        w = s.width.value + bp;
    } else if (b->type == LayoutBox::Type::Table) {
        w = TableLayout(*this).intrinsicWidth(b, true);
    } else if (b->inlines) {
        w = inlineMinMax(*b->inlines, true) + bp;
    } else {
        qreal floats = 0;
        for (auto &c : b->children) {
            if (c->isOutOfFlow())
                continue;
            const qreal cw = maxContentWidth(c.get()) + qMax<qreal>(0, c->style.margin[SideLeft].resolve(0))
                + qMax<qreal>(0, c->style.margin[SideRight].resolve(0));
            if (c->isFloat())
                floats += cw;
            else
                w = qMax(w, cw);
        }
        w = qMax(w, floats) + bp;
    }
    used(b).maxContent = qMax(w, minContentWidth(b));
    return used(b).maxContent;
}

} // namespace mirevo::engine::layout

/*
 * Handles out-of-flow boxes for the layout engine. Floats are sized against their containing block
 * width and placed by the FloatContext. position: relative shifts are kept in relOffset, apart
 * from x and y. layoutAbsolute sizes and places an absolute or fixed box against its containing
 * block, and layoutPositioned does this for each box in cb->positioned. Stored positions are
 * relative to each box's parent.
 */
#include "engine/layout/LayoutEngine.h"

#include "engine/layout/TableLayout.h"

// Floats and positioned boxes: a float placed in its float context,
// relative offsets, absolute and fixed boxes against their containing
// block.

namespace mirevo::engine::layout {

void LayoutEngine::placeFloat(LayoutBox *parent, LayoutBox *f, qreal cw, qreal y, FloatContext *fc, QPointF origin)
{
    // a float shrinks to fit its containing block: a new width lays it out again
    const bool clean = isClean(f) && used(f).lastCbWidth == cw;
    // The float is laid out again when it is not clean or its containing block width changed;
    // lastCbWidth records the width for the next call.
    if (!clean) {
        resolveWidth(f, cw, true);
        layoutContents(f, -1, nullptr, QPointF());
        used(f).lastCbWidth = cw;
    }
    const qreal mw = used(f).width + used(f).margin[SideLeft] + used(f).margin[SideRight];
    const qreal mh = used(f).height + used(f).margin[SideTop] + used(f).margin[SideBottom];
    // This is the band the float may use, in float-context coordinates: origin.x() 10, contentLeft
    // 5 and cw 300 give 15 to 315.
    const qreal left = origin.x() + used(parent).contentLeft();
    qreal top = origin.y() + y;
    if (f->style.clear != ClearSide::None && !fc->isEmpty())
        top = qMax(top, fc->clearance(f->style.clear));
    const QRectF r = fc->place(f->style.floating, mw, mh, top, left, left + cw);
    // Converts back to parent coordinates and from margin box to border box: r.x() 115, origin.x()
    // 10 and a left margin of 5 give 110.
    used(f).x = r.x() - origin.x() + used(f).margin[SideLeft];
    used(f).y = r.y() - origin.y() + used(f).margin[SideTop];
    used(f).x += used(f).relOffset.x() * 0;  // relative offsets stay separate
}


// Only position: relative moves a box. left wins over right and top over bottom, with right and
// bottom moving the other way, and a negative height counts as 0 for vertical values.
QPointF LayoutEngine::relativeOffset(const BoxStyle &s, qreal cbWidth, qreal cbHeight)
{
    if (s.position != Position::Relative)
        return {};
    qreal dx = 0, dy = 0;
    if (!s.left.isAuto())
        dx = s.left.resolve(cbWidth);
    else if (!s.right.isAuto())
        dx = -s.right.resolve(cbWidth);
    if (!s.top.isAuto())
        dy = s.top.resolve(qMax<qreal>(cbHeight, 0));
    else if (!s.bottom.isAuto())
        dy = -s.bottom.resolve(qMax<qreal>(cbHeight, 0));
    return {dx, dy};
}

// Each enclosing inline box's own offset is added, since a relative ancestor moves its content
// too.
QPointF LayoutEngine::relativeOffset(const InlineBoxInfo *box, qreal cbWidth, qreal cbHeight)
{
    QPointF d;
    for (; box; box = box->parent)
        d += relativeOffset(box->style, cbWidth, cbHeight);
    return d;
}

void LayoutEngine::applyRelative(LayoutBox *b, qreal cbWidth, qreal cbHeight)
{
    used(b).relOffset = relativeOffset(b->style, cbWidth, cbHeight);
}

void LayoutEngine::layoutPositioned(LayoutBox *cb)
{
    for (LayoutBox *p : cb->positioned)
        layoutAbsolute(p, cb);
}

void LayoutEngine::layoutAbsolute(LayoutBox *box, LayoutBox *cb)
{
    // containing block: the padding box of cb, or the viewport
    QRectF cbRect;
    if (cb->type == LayoutBox::Type::Viewport)
        cbRect = QRectF(0, 0, m_viewport.width(), m_viewport.height());
    else
        cbRect = used(cb).paddingBoxLocal();
    // where the box's parent sits inside cb
    QPointF p;
    // p is the parent's position in cb's coordinates, relative offsets included; the result is
    // made parent-relative by taking p off at the end.
    for (const LayoutBox *a = box->parent; a && a != cb; a = a->parent)
        p += QPointF(used(a).x + used(a).relOffset.x(), used(a).y + used(a).relOffset.y());
    const BoxStyle &s = box->style;
    const qreal cw = cbRect.width(), ch = cbRect.height();
    // a table's collapsed borders move to its cells before anything is measured,
    // else the first pass counts borders the next ones no longer see
    if (box->type == LayoutBox::Type::Table)
        TableLayout(*this).prepare(box);
    resolveBoxModel(box, cw);
    const qreal bpH = used(box).border[SideLeft] + used(box).border[SideRight] + used(box).padding[SideLeft] + used(box).padding[SideRight];
    const qreal bpV = used(box).border[SideTop] + used(box).border[SideBottom] + used(box).padding[SideTop] + used(box).padding[SideBottom];
    const qreal ml = used(box).margin[SideLeft], mr = used(box).margin[SideRight];
    const bool hasL = !s.left.isAuto(), hasR = !s.right.isAuto();
    const qreal left = s.left.resolve(cw), right = s.right.resolve(cw);
    qreal w;
    if (box->type == LayoutBox::Type::Image || box->type == LayoutBox::Type::Table || box->rotated()) {
        resolveWidth(box, cw, true);
        w = used(box).width;
    } else if (!s.width.isAuto()) {
        // A written width is a content width: 100px with 10px padding and 1px borders on each side
        // gives 122.
        w = s.width.resolve(cw) + bpH;
    } else if (hasL && hasR) {
        w = qMax<qreal>(bpH, cw - left - right - ml - mr);
    } else {
        // Shrink-to-fit: with min-content 80 and max-content 200, room of 300 gives 200 and room
        // of 50 gives 80.
        const qreal avail = qMax<qreal>(0, cw - (hasL ? left : 0) - (hasR ? right : 0) - ml - mr);
        w = qMin(qMax(minContentWidth(box), avail), maxContentWidth(box));
    }
    used(box).width = qMax(w, bpH);
    qreal X;
    if (hasL)
        X = cbRect.x() + left + ml;
    else if (hasR)
        X = cbRect.right() - right - mr - used(box).width;
    else if (box->parent && box->parent->style.isRtl() && box->parent->type != LayoutBox::Type::Viewport)
        // in right-to-left content the box would start at the right
        X = p.x() + used(box->parent).contentLeft() + used(box->parent).contentBoxWidth() - mr - used(box).width;
    else
        X = p.x() + used(box).staticX + ml;
    // -1 means no height; a block between top and bottom gets what remains, so ch 600, top 50,
    // bottom 50, no margins and bpV 20 give 480.
    qreal specifiedH = -1;
    if (!s.height.isAuto() && box->type != LayoutBox::Type::Image)
        specifiedH = s.height.resolve(ch);
    else if (!s.top.isAuto() && !s.bottom.isAuto() && box->type == LayoutBox::Type::Block)
        specifiedH = qMax<qreal>(0, ch - s.top.resolve(ch) - s.bottom.resolve(ch) - used(box).margin[SideTop]
                                        - used(box).margin[SideBottom] - bpV);
    // The style gets the stretched height as a written px height for this one layout call and is
    // then restored whole, so later passes still see an auto height; px takes the height as a
    // float.
    if (box->type == LayoutBox::Type::Block && specifiedH >= 0 && s.height.isAuto()) {
        // stretch between top and bottom
        BoxStyle saved = box->style;
        box->style.height = CssLength::px(float(specifiedH));
        layoutContents(box, ch, nullptr, QPointF());
        box->style = saved;
    } else {
        layoutContents(box, ch, nullptr, QPointF());
    }
    qreal Y;
    // used(box).height is only known after layoutContents, and bottom anchoring needs it.
    if (!s.top.isAuto())
        Y = cbRect.y() + s.top.resolve(ch) + used(box).margin[SideTop];
    else if (!s.bottom.isAuto())
        Y = cbRect.bottom() - s.bottom.resolve(ch) - used(box).margin[SideBottom] - used(box).height;
    else
        Y = p.y() + used(box).staticY + used(box).margin[SideTop];
    used(box).x = X - p.x();
    used(box).y = Y - p.y();
    // Ancestor walks like the one above add relOffset, so a stale value is cleared.
    used(box).relOffset = QPointF();
}

} // namespace mirevo::engine::layout

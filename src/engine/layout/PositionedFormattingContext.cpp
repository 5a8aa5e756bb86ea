/*
 * Places boxes taken out of normal flow, using the layout engine for widths, box models and
 * content layout, and writing the results into used values. placeFloat sizes a float and lets the
 * FloatContext place its margin box. Relative shifts are kept in relOffset, apart from x and y.
 * layout sizes and places one absolute or fixed box against its containing block, and
 * layoutPositioned runs it for each box in cb->positioned; positions are stored relative to each
 * box's parent.
 */
#include "engine/layout/PositionedFormattingContext.h"

#include "engine/layout/LayoutEngine.h"

namespace mirevo::engine::layout {

// Ignores the box's kind: max picks the engine's max-content width, otherwise its min-content
// width.
qreal PositionedFormattingContext::intrinsicWidth(LayoutBox *box, bool max)
{
    return max ? m_engine.maxContentWidth(box) : m_engine.minContentWidth(box);
}

void PositionedFormattingContext::placeFloat(LayoutBox *parent, LayoutBox *f, qreal cw, qreal y, FloatContext *fc,
                                             QPointF origin)
{
    // a float shrinks to fit its containing block: a new width lays it out again
    const bool clean = m_engine.isClean(f) && used(f).lastCbWidth == cw;
    // The float is laid out again unless it is clean and was last laid out at this containing
    // block width; lastCbWidth is set afterwards for the next comparison.
    if (!clean) {
        m_engine.resolveWidth(f, cw, true);
        m_engine.layoutContents(f, {});
        used(f).lastCbWidth = cw;
    }
    // These are margin-box sizes, which is what the float context reserves; the margins are added
    // back to x and y after placement.
    const qreal mw = used(f).width + used(f).margin[SideLeft] + used(f).margin[SideRight];
    const qreal mh = used(f).height + used(f).margin[SideTop] + used(f).margin[SideBottom];
    // This is the band the float may use, in float-context coordinates: origin.x() 10, contentLeft
    // 5 and cw 300 give 15 to 315.
    const qreal left = origin.x() + used(parent).contentLeft();
    qreal top = origin.y() + y;
    if (f->style.clear != ClearSide::None && !fc->isEmpty())
        top = qMax(top, fc->clearance(f->style.clear));
    const QRectF r = fc->place(f->style.floating, mw, mh, top, left, left + cw);
    // relative offsets stay apart, in relOffset
    used(f).x = r.x() - origin.x() + used(f).margin[SideLeft];
    used(f).y = r.y() - origin.y() + used(f).margin[SideTop];
}

// left wins over right and top over bottom, with right and bottom moving the other way; a negative
// height such as -1 counts as 0 for vertical values.
QPointF PositionedFormattingContext::relativeOffset(const BoxStyle &s, qreal cbWidth, qreal cbHeight)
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

// Adds the offsets of the inline box and of each inline box around it, since a relative ancestor
// moves its content too; a null box gives (0, 0).
QPointF PositionedFormattingContext::relativeOffset(const InlineBoxInfo *box, qreal cbWidth, qreal cbHeight)
{
    QPointF d;
    for (; box; box = box->parent)
        d += relativeOffset(box->style, cbWidth, cbHeight);
    return d;
}

void PositionedFormattingContext::applyRelative(LayoutBox *b, qreal cbWidth, qreal cbHeight)
{
    used(b).relOffset = relativeOffset(b->style, cbWidth, cbHeight);
}

void PositionedFormattingContext::layoutPositioned(LayoutBox *cb)
{
    for (LayoutBox *p : cb->positioned)
        layout(p, {.containingBlock = cb});
}

void PositionedFormattingContext::layout(LayoutBox *box, const LayoutInput &in)
{
    LayoutBox *cb = in.containingBlock;
    // containing block: the padding box of cb, or the viewport
    QRectF cbRect;
    if (cb->type == LayoutBox::Type::Viewport)
        cbRect = QRectF(QPointF(0, 0), m_engine.viewport());
    else
        cbRect = used(cb).paddingBoxLocal();
    // where the box's parent sits inside cb
    QPointF p;
    // p is the parent's position in cb's coordinates, relative offsets included; X and Y are found
    // in those coordinates and p is taken off at the end.
    for (const LayoutBox *a = box->parent; a && a != cb; a = a->parent)
        p += QPointF(used(a).x + used(a).relOffset.x(), used(a).y + used(a).relOffset.y());
    const BoxStyle &s = box->style;
    const qreal cw = cbRect.width(), ch = cbRect.height();
    // what the box's sizes depend on comes first (a collapsing table's
    // borders go to its cells), else the first pass counts borders the
    // next ones no longer see
    m_engine.contextFor(box).prepare(box);
    m_engine.resolveBoxModel(box, cw);
    UsedValues &u = used(box);
    const qreal bpH = u.border[SideLeft] + u.border[SideRight] + u.padding[SideLeft] + u.padding[SideRight];
    const qreal bpV = u.border[SideTop] + u.border[SideBottom] + u.padding[SideTop] + u.padding[SideBottom];
    const qreal ml = u.margin[SideLeft], mr = u.margin[SideRight];
    const bool hasL = !s.left.isAuto(), hasR = !s.right.isAuto();
    const qreal left = s.left.resolve(cw), right = s.right.resolve(cw);
    qreal w;
    if (box->type == LayoutBox::Type::Image || box->type == LayoutBox::Type::Table || box->rotated()) {
        m_engine.resolveWidth(box, cw, true);
        w = u.width;
    } else if (!s.width.isAuto()) {
        w = s.width.resolve(cw) + bpH;
    } else if (hasL && hasR) {
        // For example, cw 500, left 20, right 30 and no margins give 450.
        w = qMax<qreal>(bpH, cw - left - right - ml - mr);
    } else {
        // Shrink-to-fit: with min-content 80 and max-content 200, room of 300 gives 200 and room
        // of 50 gives 80.
        const qreal avail = qMax<qreal>(0, cw - (hasL ? left : 0) - (hasR ? right : 0) - ml - mr);
        w = qMin(qMax(m_engine.minContentWidth(box), avail), m_engine.maxContentWidth(box));
    }
    u.width = qMax(w, bpH);
    qreal X;
    if (hasL)
        X = cbRect.x() + left + ml;
    else if (hasR)
        X = cbRect.right() - right - mr - u.width;
    else if (box->parent && box->parent->style.isRtl() && box->parent->type != LayoutBox::Type::Viewport)
        // in right-to-left content the box would start at the right
        X = p.x() + used(box->parent).contentLeft() + used(box->parent).contentBoxWidth() - mr - u.width;
    else
        X = p.x() + u.staticX + ml;
    // -1 means no height; a block between top and bottom gets what remains, so ch 600, top 50,
    // bottom 50, no margins and bpV 20 give 480.
    qreal specifiedH = -1;
    if (!s.height.isAuto() && box->type != LayoutBox::Type::Image)
        specifiedH = s.height.resolve(ch);
    else if (!s.top.isAuto() && !s.bottom.isAuto() && box->type == LayoutBox::Type::Block)
        specifiedH = qMax<qreal>(0, ch - s.top.resolve(ch) - s.bottom.resolve(ch) - u.margin[SideTop]
                                        - u.margin[SideBottom] - bpV);
    LayoutInput content{ch};
    // stretched between top and bottom: a height of its own, a CSS length
    // (float) as if it were written
    if (box->type == LayoutBox::Type::Block && specifiedH >= 0 && s.height.isAuto())
        content.givenHeight = qreal(float(specifiedH));
    // Contents are laid out before Y is chosen, since a box anchored by bottom needs u.height.
    m_engine.layoutContents(box, content);
    qreal Y;
    if (!s.top.isAuto())
        Y = cbRect.y() + s.top.resolve(ch) + u.margin[SideTop];
    else if (!s.bottom.isAuto())
        Y = cbRect.bottom() - s.bottom.resolve(ch) - u.margin[SideBottom] - u.height;
    else
        Y = p.y() + u.staticY + u.margin[SideTop];
    u.x = X - p.x();
    u.y = Y - p.y();
    // Ancestor walks like the one above add relOffset, so a stale value is cleared.
    u.relOffset = QPointF();
}

} // namespace mirevo::engine::layout

#include "engine/layout/LayoutEngine.h"

#include "engine/layout/BoxStyleResolver.h"
#include "engine/layout/TableLayout.h"

#include <QFontMetricsF>

#include <atomic>
#include <cmath>
#include <thread>

namespace mirevo::engine::layout {

namespace {

constexpr qreal kHuge = 1e7;
bool g_parallel = true;

bool sameFont(const BoxStyle &a, const BoxStyle &b)
{
    return a.fontSize == b.fontSize && a.fontWeight == b.fontWeight && a.italic == b.italic
        && a.smallCaps == b.smallCaps && a.letterSpacing == b.letterSpacing && a.wordSpacing == b.wordSpacing
        && a.fontFamilies == b.fontFamilies;
}

bool hasThaana(const QString &text, int start, int len)
{
    for (int i = start; i < start + len && i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        if (u >= 0x0780 && u <= 0x07BF)
            return true;
    }
    return false;
}

struct FontMetricsInfo
{
    qreal ascent, descent, lineSpacing;
};

// Ascent, descent and leading are rounded to whole pixels one by one, as
// browsers do: a "normal" line is their sum.
FontMetricsInfo roundedMetrics(const QFont &font, qreal scale)
{
    const QFontMetricsF fm(font);
    const qreal a = std::round(fm.ascent() * scale), d = std::round(fm.descent() * scale);
    return {a, d, a + d + std::round(fm.leading() * scale)};
}

FontMetricsInfo metricsFor(const BoxStyle &s, bool thaana)
{
    if (s.metricAscent < 0) {
        const FontMetricsInfo m = roundedMetrics(s.font(), s.fontScale());
        s.metricAscent = m.ascent;
        s.metricDescent = m.descent;
        s.metricLineSpacing = m.lineSpacing;
    }
    FontMetricsInfo m{s.metricAscent, s.metricDescent, s.metricLineSpacing};
    if (thaana) {
        if (s.thaanaAscent < 0) {
            QFont tf = s.font();
            tf.setFamilies({BoxStyleResolver::thaanaFontFamily()});
            const FontMetricsInfo tm = roundedMetrics(tf, s.fontScale());
            s.thaanaAscent = tm.ascent;
            s.thaanaDescent = tm.descent;
            s.thaanaLineSpacing = tm.lineSpacing;
        }
        m.ascent = qMax(m.ascent, s.thaanaAscent);
        m.descent = qMax(m.descent, s.thaanaDescent);
        m.lineSpacing = qMax(m.lineSpacing, s.thaanaLineSpacing);
    }
    return m;
}

// Whether a line holds text (or a line break) rather than pictures and
// boxes alone.
bool lineHasText(const InlineContent &ic, int firstItem, int start, int len)
{
    for (size_t i = size_t(firstItem); i < ic.items.size(); ++i) {
        const InlineItem &it = ic.items[i];
        if (it.start >= start + len)
            break;
        if (it.start + it.length <= start || it.length == 0)
            continue;
        if (it.kind == InlineItem::Break)
            return true;
        if (it.kind == InlineItem::Text || it.kind == InlineItem::Generated) {
            for (int p = qMax(it.start, start); p < qMin(it.start + it.length, start + len); ++p)
                if (const QChar ch = ic.text[p]; ch != u' ' && ch != u'\t' && ch != u'\n' && ch != u'\r')
                    return true;
        }
    }
    return false;
}

// Half-leading model: ascent and descent of a run once line-height applies.
void applyLineHeight(const BoxStyle &s, const FontMetricsInfo &m, qreal &a, qreal &d)
{
    qreal lh;
    switch (s.lineHeight.type) {
    case Length::Px: lh = s.lineHeight.value; break;
    case Length::Number: lh = s.lineHeight.value * s.fontSize; break;
    default: lh = m.lineSpacing; break;
    }
    const qreal half = (lh - (m.ascent + m.descent)) / 2;
    a = m.ascent + half;
    d = lh - a;
}

} // namespace

void LayoutEngine::setParallel(bool on)
{
    g_parallel = on;
}

void LayoutEngine::layoutParagraphsInParallel(LayoutBox *b, qreal cw, qreal childCbHeight)
{
    if (!g_parallel)
        return;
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
        if (isClean(c) && c->lastCbWidth == cw)
            continue;
        todo.push_back(c);
    }
    if (todo.size() < 64)
        return;
    for (LayoutBox *c : todo) {
        resolveWidth(c, cw, false);
        c->lastCbWidth = cw;
        c->besideFloats = false;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1); i < todo.size(); i = next.fetch_add(1))
            layoutContents(todo[i], childCbHeight, nullptr, QPointF());
    };
    const unsigned helpers = qMin(3u, cores - 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (auto &t : threads)
        t.join();
}

LayoutEngine::LayoutEngine(QSizeF viewport)
    : m_viewport(viewport)
{
}

void LayoutEngine::layoutViewport(LayoutBox *vp)
{
    vp->x = vp->y = 0;
    vp->width = m_viewport.width();
    for (auto &c : vp->children) {
        LayoutBox *root = c.get();
        const bool clean = isClean(root) && root->lastAvailableWidth == vp->width;
        if (!clean) {
            resolveWidth(root, vp->width, false);
            root->x = root->margin[SideLeft];
            root->y = root->margin[SideTop];
            layoutContents(root, m_viewport.height(), nullptr, QPointF());
        }
    }
    qreal bottom = 0;
    for (auto &c : vp->children)
        bottom = qMax(bottom, c->y + c->height + c->margin[SideBottom]);
    vp->height = qMax(bottom, m_viewport.height());
    layoutPositioned(vp);
    vp->needsLayout = vp->childNeedsLayout = false;
    computeOverflow(vp);
}

void LayoutEngine::resolveBoxModel(LayoutBox *b, qreal cbWidth)
{
    const BoxStyle &s = b->style;
    const qreal base = qMax<qreal>(cbWidth, 0);
    for (int i = 0; i < 4; ++i) {
        b->border[i] = s.usedBorder(i);
        b->padding[i] = qMax<qreal>(0, s.padding[i].resolve(base));
        b->margin[i] = s.margin[i].resolve(base, 0);
    }
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup) {
        for (int i = 0; i < 4; ++i)
            b->border[i] = b->padding[i] = b->margin[i] = 0;
    }
    if (b->type == LayoutBox::Type::Cell) {
        for (int i = 0; i < 4; ++i)
            b->margin[i] = 0;
    }
}

void LayoutEngine::resolveWidth(LayoutBox *b, qreal cbW, bool shrink)
{
    if (b->type == LayoutBox::Type::Table)
        TableLayout(*this).prepare(b);
    resolveBoxModel(b, cbW);
    const BoxStyle &s = b->style;
    const qreal bp = b->border[SideLeft] + b->border[SideRight] + b->padding[SideLeft] + b->padding[SideRight];
    const bool mlAuto = s.margin[SideLeft].isAuto(), mrAuto = s.margin[SideRight].isAuto();
    qreal ml = b->margin[SideLeft], mr = b->margin[SideRight];
    qreal w;
    const bool widthGiven = !s.width.isAuto() && !(s.width.type == Length::Percent && cbW < 0);
    if (b->type == LayoutBox::Type::Image) {
        const QSizeF in = b->intrinsicSize;
        if (widthGiven)
            w = s.width.resolve(cbW);
        else if (!s.height.isAuto() && s.height.type == Length::Px && in.height() > 0)
            w = s.height.value * in.width() / in.height();
        else
            w = in.width();
        w += bp;
    } else if (b->rotated()) {
        // laid out horizontally along the box's height, then turned
        qreal along = !s.height.isAuto() && s.height.type == Length::Px ? s.height.value : qMax<qreal>(cbW - ml - mr - bp, 0);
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
        if (!s.maxWidth.isAuto() && s.maxWidth.type != Length::Normal)
            w = qMin(w, s.maxWidth.resolve(cbW, kHuge) + bp);
        if (!s.minWidth.isAuto())
            w = qMax(w, s.minWidth.resolve(cbW) + bp);
    }
    w = qMax(w, bp);
    b->width = w;
    if (!shrink && !b->isFloat() && !b->isOutOfFlow() && cbW > 0) {
        const qreal rest = cbW - w - (mlAuto ? 0 : ml) - (mrAuto ? 0 : mr);
        if (mlAuto && mrAuto) {
            ml = mr = qMax<qreal>(0, rest / 2);
        } else if (mlAuto) {
            ml = rest;
        } else if (mrAuto) {
            mr = rest;
        } else if (b->type != LayoutBox::Type::Cell) {
            if (b->parent && b->parent->style.rtl)
                ml = cbW - w - mr;
            else
                mr = cbW - w - ml;
        }
        b->margin[SideLeft] = ml;
        b->margin[SideRight] = mr;
    }
}

bool LayoutEngine::collapsesWithFirstChild(const LayoutBox *b) const
{
    return b->type == LayoutBox::Type::Block && !b->createsBfc() && b->parent
        && b->parent->type != LayoutBox::Type::Viewport && b->style.usedBorder(SideTop) == 0
        && b->style.padding[SideTop].resolve(0) == 0 && !b->inlines && !b->children.empty();
}

LayoutEngine::Margin LayoutEngine::topMarginChain(LayoutBox *b, qreal cbWidth, bool quirkyStart) const
{
    Margin m;
    if (!(quirkyStart && b->style.quirkyMarginTop))
        m.add(b->style.margin[SideTop].resolve(cbWidth, 0));
    if (collapsesWithFirstChild(b)) {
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

void LayoutEngine::layoutWithWidth(LayoutBox *b, qreal borderBoxWidth, qreal cbHeight)
{
    // a width the caller changed did not come from a containing block: a
    // block that lays the box out later must resolve it again
    if (b->width != borderBoxWidth)
        b->lastCbWidth = -1;
    resolveBoxModel(b, borderBoxWidth);
    b->width = borderBoxWidth;
    layoutContents(b, cbHeight, nullptr, QPointF());
}

void LayoutEngine::layoutContents(LayoutBox *b, qreal cbHeight, FloatContext *fc, QPointF origin)
{
    const BoxStyle &s = b->style;
    const qreal bpV = b->border[SideTop] + b->border[SideBottom] + b->padding[SideTop] + b->padding[SideBottom];
    b->contentShiftY = 0;
    b->collapsedThrough = false;
    b->effMarginTop = b->margin[SideTop];
    b->effMarginBottom = b->margin[SideBottom];
    const qreal cbWidthForRel = b->parent ? b->parent->contentBoxWidth() : m_viewport.width();

    if (b->type == LayoutBox::Type::Image) {
        const QSizeF in = b->intrinsicSize;
        const qreal cw = b->contentBoxWidth();
        qreal h;
        if (!s.height.isAuto() && !(s.height.type == Length::Percent && cbHeight < 0))
            h = s.height.resolve(cbHeight);
        else if (!s.width.isAuto() && in.width() > 0)
            h = cw * in.height() / in.width();
        else
            h = in.height();
        b->height = h + bpV;
        b->needsLayout = b->childNeedsLayout = false;
        b->lastAvailableWidth = b->width;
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
    if (!s.height.isAuto() && !(s.height.type == Length::Percent && cbHeight < 0))
        childHeightBase = s.height.resolve(cbHeight);
    if (b->inlines) {
        contentH = layoutInline(b, *b->inlines, b->contentBoxWidth(), ctx,
                                org + QPointF(b->contentLeft(), b->contentTop()));
    } else {
        qreal bottomMargin = 0;
        contentH = layoutBlockChildren(b, ctx, org, childHeightBase, bottomMargin);
        Q_UNUSED(bottomMargin);
    }
    if (ctx == &local && !local.isEmpty())
        contentH = qMax(contentH, local.clearance(ClearSide::Both) - b->contentTop());
    qreal h = contentH;
    if (childHeightBase >= 0 && !b->rotated())
        h = childHeightBase;
    if (!s.minHeight.isAuto())
        h = qMax<qreal>(h, s.minHeight.resolve(cbHeight < 0 ? 0 : cbHeight));
    if (!s.maxHeight.isAuto() && s.maxHeight.type != Length::Normal && cbHeight >= 0)
        h = qMin<qreal>(h, s.maxHeight.resolve(cbHeight, kHuge));
    b->height = qMax<qreal>(0, h) + bpV;
    b->flowHeight = contentH;
    if (b->rotated()) {
        // the horizontal layout turns a quarter: its width becomes the height
        const qreal innerW = b->width, innerH = b->height;
        qreal outerW = innerH;
        if (!s.width.isAuto() && s.width.type == Length::Px)
            outerW = s.width.value + b->border[SideLeft] + b->border[SideRight] + b->padding[SideLeft]
                + b->padding[SideRight];
        b->intrinsicSize = QSizeF(innerW, innerH);  // the unturned size, for painting
        b->width = outerW;
        b->height = innerW;
    }
    b->collapsedThrough = b->type == LayoutBox::Type::Block && !b->createsBfc() && b->height == 0
        && contentH == 0 && (!b->inlines || b->inlines->lines.empty());
    b->needsLayout = b->childNeedsLayout = false;
    b->lastAvailableWidth = b->width;
    b->containsFloats = false;
    b->forEachChild([b](LayoutBox *c) {
        if (c->isFloat() || (!c->createsBfc() && c->containsFloats))
            b->containsFloats = true;
    });
    applyRelative(b, cbWidthForRel, cbHeight);
    if (b->style.isPositioned())
        layoutPositioned(b);
    computeOverflow(b);
}

qreal LayoutEngine::layoutBlockChildren(LayoutBox *b, FloatContext *fc, QPointF origin, qreal childCbHeight,
                                        qreal &bottomMarginOut)
{
    const qreal contentTop = b->contentTop();
    const qreal cw = b->contentBoxWidth();
    qreal cursor = contentTop;
    Margin pending, pendingUnquirky;
    const bool collapseTop = collapsesWithFirstChild(b);
    bool atTop = true;
    if (fc->isEmpty() && (b->needsLayout || b->lastAvailableWidth != b->width))
        layoutParagraphsInParallel(b, cw, childCbHeight);
    for (auto &cp : b->children) {
        LayoutBox *c = cp.get();
        if (c->isOutOfFlow()) {
            c->staticX = b->contentLeft();
            c->staticY = cursor + (atTop && collapseTop ? 0 : pending.value());
            continue;
        }
        if (c->isFloat()) {
            placeFloat(b, c, cw, cursor + (atTop && collapseTop ? 0 : pending.value()), fc, origin);
            continue;
        }
        const bool clean = isClean(c, fc);
        const qreal oldWidth = c->width;
        if (!clean) {
            resolveWidth(c, cw, false);
        } else if (c->lastCbWidth != cw && c->rotated()) {
            // a turned box's width is its laid-out height: it cannot be checked
            resolveWidth(c, cw, false);
            c->needsLayout = true;
        } else if (c->lastCbWidth != cw) {
            // the same width must come out, else lay it out again
            const qreal h = c->height;
            const qreal ml = c->margin[SideLeft];
            resolveWidth(c, cw, false);
            if (c->width != oldWidth || c->margin[SideLeft] != ml)
                c->needsLayout = true;
            c->height = h;
        }
        c->lastCbWidth = cw;
        Margin chain = topMarginChain(c, cw, atTop && b->style.quirkyContainer);
        Margin combined = pending;
        combined.add(chain);
        qreal y = (atTop && collapseTop) ? cursor : cursor + combined.value();
        bool cleared = false;
        if (c->style.clear != ClearSide::None && !fc->isEmpty()) {
            const qreal cy = fc->clearance(c->style.clear) - origin.y();
            if (cy > y) {
                y = cy;
                cleared = true;
            }
        }
        c->y = y;
        c->x = b->contentLeft() + c->margin[SideLeft];
        if (c->createsBfc() && !fc->isEmpty()) {
            const qreal left = origin.x() + b->contentLeft();
            // beside the floats at its top (its height is not known yet)
            const auto [l, r] = fc->available(origin.y() + y, 1, left, left + cw);
            if (l > left || r < left + cw) {
                if (c->style.width.isAuto() && c->type != LayoutBox::Type::Table)
                    resolveWidth(c, r - l, false);
                c->x = l - origin.x() + c->margin[SideLeft];
                if (c->type == LayoutBox::Type::Table && c->x + c->width > r - origin.x())
                    c->x = l - origin.x();
            }
        }
        if (!clean || c->needsLayout) {
            // lines and widths shaped around floats go stale once those floats go
            c->besideFloats = !fc->isEmpty();
            layoutContents(c, childCbHeight, fc, origin + QPointF(c->x, c->y));
        }
        if (c->collapsedThrough && !cleared) {
            pending = combined;
            pending.add(c->effMarginBottom);
            if (!c->style.quirkyMarginBottom)
                pendingUnquirky.add(c->effMarginBottom);
            continue;
        }
        cursor = y + c->height;
        pending = Margin();
        pending.add(c->effMarginBottom);
        pendingUnquirky = Margin();
        if (!c->style.quirkyMarginBottom)
            pendingUnquirky.add(c->effMarginBottom);
        atTop = false;
    }
    // a quirky container that holds its margins keeps only the author's
    if (b->style.quirkyContainer && b->createsBfc())
        pending = pendingUnquirky;
    const bool collapseBottom = b->type == LayoutBox::Type::Block && !b->createsBfc() && b->parent
        && b->parent->type != LayoutBox::Type::Viewport && b->border[SideBottom] == 0
        && b->padding[SideBottom] == 0 && b->style.height.isAuto() && !atTop;
    qreal end;
    if (collapseBottom) {
        Margin m = pending;
        m.add(b->margin[SideBottom]);
        b->effMarginBottom = m.value();
        end = cursor;
    } else if (atTop && collapseTop) {
        // nothing but empty children: their margins join ours
        Margin m = pending;
        m.add(b->margin[SideBottom]);
        b->effMarginBottom = m.value();
        end = cursor;
    } else {
        end = cursor + pending.value();
    }
    bottomMarginOut = pending.value();
    return qMax<qreal>(0, end - contentTop);
}

void LayoutEngine::placeFloat(LayoutBox *parent, LayoutBox *f, qreal cw, qreal y, FloatContext *fc, QPointF origin)
{
    // a float shrinks to fit its containing block: a new width lays it out again
    const bool clean = isClean(f) && f->lastCbWidth == cw;
    if (!clean) {
        resolveWidth(f, cw, true);
        layoutContents(f, -1, nullptr, QPointF());
        f->lastCbWidth = cw;
    }
    const qreal mw = f->width + f->margin[SideLeft] + f->margin[SideRight];
    const qreal mh = f->height + f->margin[SideTop] + f->margin[SideBottom];
    const qreal left = origin.x() + parent->contentLeft();
    qreal top = origin.y() + y;
    if (f->style.clear != ClearSide::None && !fc->isEmpty())
        top = qMax(top, fc->clearance(f->style.clear));
    const QRectF r = fc->place(f->style.floating, mw, mh, top, left, left + cw);
    f->x = r.x() - origin.x() + f->margin[SideLeft];
    f->y = r.y() - origin.y() + f->margin[SideTop];
    f->x += f->relOffset.x() * 0;  // relative offsets stay separate
}

void LayoutEngine::shape(InlineContent &ic)
{
    const BoxStyle &root = ic.rootStyle;
    if (!ic.layout)
        ic.layout = std::make_unique<QTextLayout>();
    ic.layout->setText(ic.text);
    ic.layout->setFont(root.font());
    QTextOption opt;
    opt.setTextDirection(root.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setUseDesignMetrics(true);
    if (root.whiteSpace == WhiteSpace::NoWrap || root.whiteSpace == WhiteSpace::Pre)
        opt.setWrapMode(QTextOption::NoWrap);
    else
        opt.setWrapMode(QTextOption::WordWrap);  // a word too long for its line overflows it
    if (root.textAlign == TextAlign::Justify)
        opt.setAlignment(Qt::AlignJustify);
    else
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    opt.setTabStopDistance(8 * root.fontSize * 0.5);
    ic.layout->setTextOption(opt);
    ic.layout->setCacheEnabled(true);

    QList<QTextLayout::FormatRange> formats;
    const FontMetricsInfo rootMetrics = metricsFor(root, false);
    for (auto &item : ic.items) {
        const BoxStyle &s = item.style ? *item.style : root;
        if (item.kind == InlineItem::Spacer || item.kind == InlineItem::Atomic) {
            qreal w = item.kind == InlineItem::Spacer ? item.advance : 0;
            if (item.kind == InlineItem::Atomic && item.atomic)
                w = item.atomic->width + item.atomic->margin[SideLeft] + item.atomic->margin[SideRight];
            QTextLayout::FormatRange fr;
            fr.start = item.start;
            fr.length = item.length;
            QFont f = root.font();
            f.setLetterSpacing(QFont::AbsoluteSpacing, w);
            fr.format.setFont(f);
            formats << fr;
            if (item.kind == InlineItem::Spacer) {
                const FontMetricsInfo m = metricsFor(s, false);
                applyLineHeight(s, m, item.ascent, item.descent);
            }
            continue;
        }
        if (!sameFont(s, root)) {
            QTextLayout::FormatRange fr;
            fr.start = item.start;
            fr.length = item.length;
            fr.format.setFont(s.font());
            formats << fr;
        }
        // the fallback font's metrics count only where the line height is
        // the font's own; a set line height is the whole of it
        const bool thaana = s.lineHeight.type == Length::Normal && hasThaana(ic.text, item.start, item.length);
        const FontMetricsInfo m = (!thaana && sameFont(s, root)) ? rootMetrics : metricsFor(s, thaana);
        item.fontAscent = m.ascent;
        item.fontDescent = m.descent;
        applyLineHeight(s, m, item.ascent, item.descent);
        // shifts are measured from the parent's font
        const BoxStyle *ps = item.box && item.box->parent ? &item.box->parent->style : &root;
        item.baselineShift = 0;
        for (const InlineBoxInfo *bx = item.box; bx; bx = bx->parent) {
            const BoxStyle &bs = bx->style;
            const BoxStyle &par = bx->parent ? bx->parent->style : root;
            if (bs.verticalAlign == VerticalAlign::Super)
                item.baselineShift -= par.fontSize * 0.33;
            else if (bs.verticalAlign == VerticalAlign::Sub)
                item.baselineShift += par.fontSize * 0.2;
        }
        Q_UNUSED(ps);
    }
    ic.layout->setFormats(formats);
    ic.shaped = true;
    ic.laidWidth = -1;
}

qreal LayoutEngine::layoutInline(LayoutBox *b, InlineContent &ic, qreal width, FloatContext *fc, QPointF org)
{
    const BoxStyle &root = ic.rootStyle;
    // atomics first: their widths are part of the text
    bool atomicsChanged = false;
    for (auto &a : ic.atomics) {
        const qreal before = a->width;
        if (!isClean(a.get()) || a->lastCbWidth != width) {
            resolveWidth(a.get(), width, true);
            layoutContents(a.get(), -1, nullptr, QPointF());
            a->lastCbWidth = width;
        }
        if (a->width != before)
            atomicsChanged = true;
    }
    if (!ic.shaped || atomicsChanged)
        shape(ic);

    // floats and positioned boxes met in the runs start at the paragraph's top
    for (auto &o : ic.outOfFlow) {
        if (o->isFloat()) {
            placeFloat(b, o.get(), width, b->contentTop(), fc, org - QPointF(b->contentLeft(), b->contentTop()));
        } else {
            o->staticX = b->contentLeft();
            o->staticY = b->contentTop();
        }
    }

    QTextLayout &tl = *ic.layout;
    const FontMetricsInfo strutM = metricsFor(root, false);
    qreal strutA, strutD;
    applyLineHeight(root, strutM, strutA, strutD);
    const qreal indent = root.textIndent.resolve(width);
    ic.lines.clear();
    tl.beginLayout();
    qreal y = 0;
    bool first = true;
    int guard = 0;
    while (true) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        qreal l = 0, r = width;
        if (fc && !fc->isEmpty()) {
            for (int tries = 0; tries < 100; ++tries) {
                const auto [fl, fr] = fc->available(org.y() + y, strutA + strutD, org.x(), org.x() + width);
                l = fl - org.x();
                r = fr - org.x();
                if (r - l >= qMin<qreal>(width, 20) || fl == org.x())
                    break;
                const qreal ny = fc->nextBottom(org.y() + y) - org.y();
                if (ny <= y)
                    break;
                y = ny;
            }
        }
        const qreal ind = first ? indent : 0;
        const qreal boxL = l + (root.rtl ? 0 : ind);
        const qreal boxR = r - (root.rtl ? ind : 0);
        const qreal lineW = qMax<qreal>(0, boxR - boxL);
        line.setLineWidth(lineW);
        const int start = line.textStart();
        const int len = line.textLength();
        // vertical metrics of the runs on the line
        qreal A = strutA, D = strutD;
        qreal edgeAligned = 0;  // pictures aligned to the line's top or bottom
        int idx = qMax(0, ic.itemAt(start));
        if (root.lineHeightQuirk && !lineHasText(ic, idx, start, len))
            A = D = 0;
        for (size_t i = size_t(idx); i < ic.items.size(); ++i) {
            const InlineItem &it = ic.items[i];
            if (it.start >= start + len)
                break;
            if (it.start + it.length <= start || it.length == 0)
                continue;
            if (it.kind == InlineItem::Atomic && it.atomic) {
                const LayoutBox *a = it.atomic;
                const qreal h = a->height + a->margin[SideTop] + a->margin[SideBottom];
                if (a->style.verticalAlign == VerticalAlign::Top || a->style.verticalAlign == VerticalAlign::Bottom) {
                    edgeAligned = qMax(edgeAligned, h);
                } else if (a->style.verticalAlign == VerticalAlign::Middle) {
                    const qreal xh = root.fontSize * 0.25;
                    A = qMax(A, h / 2 + xh);
                    D = qMax(D, h / 2 - xh);
                } else {
                    A = qMax(A, h);
                }
                continue;
            }
            if (it.kind == InlineItem::Break && len > 1)
                continue;
            A = qMax(A, it.ascent - it.baselineShift);
            D = qMax(D, it.descent + it.baselineShift);
        }
        if (edgeAligned > A + D)
            D += edgeAligned - (A + D);
        TextAlign align = root.textAlign;
        if (align == TextAlign::Start)
            align = root.rtl ? TextAlign::Right : TextAlign::Left;
        const qreal natural = line.naturalTextWidth();
        qreal x = boxL;
        if (align == TextAlign::Right)
            x = boxR - natural;
        else if (align == TextAlign::Center)
            x = boxL + (lineW - natural) / 2;
        else if (align == TextAlign::Justify)
            x = boxL;
        // a line too narrow for its first word overflows at its start side
        if (natural > lineW && align != TextAlign::Justify)
            x = root.rtl ? boxR - natural : boxL;
        const qreal top = y;
        const qreal baseline = top + A;
        line.setPosition(QPointF(x, baseline - line.ascent()));
        LineBox lb;
        lb.start = start;
        lb.length = len;
        lb.top = top;
        lb.height = A + D;
        lb.baseline = baseline;
        lb.textLine = line.lineNumber();
        if (align == TextAlign::Justify) {
            lb.left = boxL;
            lb.right = boxL + qMax(natural, lineW);
            const bool last = start + len >= ic.text.size()
                || (len > 0 && ic.text[start + len - 1] == QChar(QChar::LineSeparator));
            if (last) {
                lb.left = root.rtl ? boxR - natural : boxL;
                lb.right = lb.left + natural;
            }
        } else {
            lb.left = x;
            lb.right = x + natural;
        }
        ic.lines.push_back(lb);
        y += A + D;
        first = false;
        if (++guard > 1000000)
            break;
    }
    tl.endLayout();
    // a paragraph ending in a line break has no empty line after it
    if (ic.lines.size() > 1) {
        const LineBox &last = ic.lines.back();
        if (last.length == 0 && last.start > 0 && ic.text[last.start - 1] == QChar(QChar::LineSeparator)) {
            y -= last.height;
            ic.lines.pop_back();
        }
    }
    // place the atomics on their lines
    for (auto &item : ic.items) {
        if (item.kind != InlineItem::Atomic || !item.atomic)
            continue;
        const int li = ic.lineAt(item.start);
        if (li < 0 || li >= int(ic.lines.size()))
            continue;
        const LineBox &lb = ic.lines[size_t(li)];
        QTextLine line = tl.lineAt(lb.textLine);
        const qreal x1 = line.cursorToX(item.start);
        const qreal x2 = line.cursorToX(item.start + 1);
        LayoutBox *a = item.atomic;
        const qreal h = a->height + a->margin[SideTop] + a->margin[SideBottom];
        qreal top = lb.baseline - h;
        if (a->style.verticalAlign == VerticalAlign::Middle)
            top = lb.baseline - root.fontSize * 0.25 - h / 2;
        else if (a->style.verticalAlign == VerticalAlign::Top)
            top = lb.top;
        else if (a->style.verticalAlign == VerticalAlign::Bottom)
            top = lb.top + lb.height - h;
        a->x = b->contentLeft() + qMin(x1, x2) + a->margin[SideLeft];
        a->y = b->contentTop() + top + a->margin[SideTop];
    }
    ic.height = y;
    ic.laidWidth = width;
    return y;
}

void LayoutEngine::applyRelative(LayoutBox *b, qreal cbWidth, qreal cbHeight)
{
    b->relOffset = QPointF();
    if (b->style.position != Position::Relative)
        return;
    const BoxStyle &s = b->style;
    qreal dx = 0, dy = 0;
    if (!s.left.isAuto())
        dx = s.left.resolve(cbWidth);
    else if (!s.right.isAuto())
        dx = -s.right.resolve(cbWidth);
    if (!s.top.isAuto())
        dy = s.top.resolve(qMax<qreal>(cbHeight, 0));
    else if (!s.bottom.isAuto())
        dy = -s.bottom.resolve(qMax<qreal>(cbHeight, 0));
    b->relOffset = QPointF(dx, dy);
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
        cbRect = cb->paddingBoxLocal();
    // where the box's parent sits inside cb
    QPointF p;
    for (const LayoutBox *a = box->parent; a && a != cb; a = a->parent)
        p += QPointF(a->x + a->relOffset.x(), a->y + a->relOffset.y());
    const BoxStyle &s = box->style;
    const qreal cw = cbRect.width(), ch = cbRect.height();
    // a table's collapsed borders move to its cells before anything is measured,
    // else the first pass counts borders the next ones no longer see
    if (box->type == LayoutBox::Type::Table)
        TableLayout(*this).prepare(box);
    resolveBoxModel(box, cw);
    const qreal bpH = box->border[SideLeft] + box->border[SideRight] + box->padding[SideLeft] + box->padding[SideRight];
    const qreal bpV = box->border[SideTop] + box->border[SideBottom] + box->padding[SideTop] + box->padding[SideBottom];
    const qreal ml = box->margin[SideLeft], mr = box->margin[SideRight];
    const bool hasL = !s.left.isAuto(), hasR = !s.right.isAuto();
    const qreal left = s.left.resolve(cw), right = s.right.resolve(cw);
    qreal w;
    if (box->type == LayoutBox::Type::Image || box->type == LayoutBox::Type::Table || box->rotated()) {
        resolveWidth(box, cw, true);
        w = box->width;
    } else if (!s.width.isAuto()) {
        w = s.width.resolve(cw) + bpH;
    } else if (hasL && hasR) {
        w = qMax<qreal>(bpH, cw - left - right - ml - mr);
    } else {
        const qreal avail = qMax<qreal>(0, cw - (hasL ? left : 0) - (hasR ? right : 0) - ml - mr);
        w = qMin(qMax(minContentWidth(box), avail), maxContentWidth(box));
    }
    box->width = qMax(w, bpH);
    qreal X;
    if (hasL)
        X = cbRect.x() + left + ml;
    else if (hasR)
        X = cbRect.right() - right - mr - box->width;
    else if (box->parent && box->parent->style.rtl && box->parent->type != LayoutBox::Type::Viewport)
        // in right-to-left content the box would start at the right
        X = p.x() + box->parent->contentLeft() + box->parent->contentBoxWidth() - mr - box->width;
    else
        X = p.x() + box->staticX + ml;
    qreal specifiedH = -1;
    if (!s.height.isAuto() && box->type != LayoutBox::Type::Image)
        specifiedH = s.height.resolve(ch);
    else if (!s.top.isAuto() && !s.bottom.isAuto() && box->type == LayoutBox::Type::Block)
        specifiedH = qMax<qreal>(0, ch - s.top.resolve(ch) - s.bottom.resolve(ch) - box->margin[SideTop]
                                        - box->margin[SideBottom] - bpV);
    if (box->type == LayoutBox::Type::Block && specifiedH >= 0 && s.height.isAuto()) {
        // stretch between top and bottom
        BoxStyle saved = box->style;
        box->style.height = Length::px(float(specifiedH));
        layoutContents(box, ch, nullptr, QPointF());
        box->style = saved;
    } else {
        layoutContents(box, ch, nullptr, QPointF());
    }
    qreal Y;
    if (!s.top.isAuto())
        Y = cbRect.y() + s.top.resolve(ch) + box->margin[SideTop];
    else if (!s.bottom.isAuto())
        Y = cbRect.bottom() - s.bottom.resolve(ch) - box->margin[SideBottom] - box->height;
    else
        Y = p.y() + box->staticY + box->margin[SideTop];
    box->x = X - p.x();
    box->y = Y - p.y();
    box->relOffset = QPointF();
}

void LayoutEngine::computeOverflow(LayoutBox *b)
{
    qreal w = b->width, h = b->height;
    bool outside = false;
    if (b->inlines) {
        for (const auto &l : b->inlines->lines) {
            w = qMax(w, b->contentLeft() + l.right);
            h = qMax(h, b->contentTop() + l.top + l.height + b->padding[SideBottom]);
        }
    }
    b->forEachChild([&](LayoutBox *c) {
        if (c->style.position == Position::Fixed)
            return;
        const qreal cw = c->clipsContent() ? c->width : qMax(c->width, c->contentWidth);
        const qreal chh = c->clipsContent() ? c->height : qMax(c->height, c->contentHeight);
        outside = outside || c->paintsOutside || c->style.isPositioned() || c->rotated() || c->style.filter.any()
            || c->x + c->relOffset.x() < 0 || c->y + c->relOffset.y() < 0;
        w = qMax(w, c->x + c->relOffset.x() + cw + (c->isOutOfFlow() ? 0 : c->margin[SideRight]));
        h = qMax(h, c->y + c->relOffset.y() + chh + (c->isOutOfFlow() ? 0 : c->margin[SideBottom]));
    });
    b->contentWidth = w;
    b->contentHeight = h;
    // lines may start left of the box (negative indent, overflowing words)
    if (b->inlines)
        for (const auto &l : b->inlines->lines)
            outside = outside || l.left + b->contentLeft() < 0 || l.top < 0;
    b->paintsOutside = outside;
}

qreal LayoutEngine::inlineMinMax(InlineContent &ic, bool max)
{
    for (auto &a : ic.atomics) {
        resolveWidth(a.get(), max ? kHuge : 0, true);
        a->needsLayout = true;
    }
    shape(ic);
    QTextLayout &tl = *ic.layout;
    QTextOption opt = tl.textOption();
    const QTextOption saved = opt;
    if (!max && opt.wrapMode() != QTextOption::NoWrap)
        opt.setWrapMode(QTextOption::WordWrap);
    tl.setTextOption(opt);
    qreal best = 0;
    tl.beginLayout();
    bool first = true;
    const qreal indent = qMax<qreal>(0, ic.rootStyle.textIndent.resolve(0));
    while (true) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(max ? kHuge : 0);
        best = qMax(best, line.naturalTextWidth() + (first ? indent : 0));
        first = false;
    }
    tl.endLayout();
    tl.setTextOption(saved);
    ic.laidWidth = -1;
    ic.lines.clear();
    ic.shaped = false;
    return std::ceil(best * 64) / 64;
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

qreal LayoutEngine::minContentWidth(LayoutBox *b)
{
    if (b->minContent >= 0)
        return b->minContent;
    const qreal bp = horizontalExtras(b);
    qreal w = 0;
    const BoxStyle &s = b->style;
    if (b->type == LayoutBox::Type::Image) {
        w = (s.width.type == Length::Px ? s.width.value : (s.width.isAuto() ? b->intrinsicSize.width() : 0)) + bp;
    } else if (s.width.type == Length::Px && b->type != LayoutBox::Type::Table) {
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
    b->minContent = w;
    return w;
}

qreal LayoutEngine::maxContentWidth(LayoutBox *b)
{
    if (b->maxContent >= 0)
        return b->maxContent;
    const qreal bp = horizontalExtras(b);
    qreal w = 0;
    const BoxStyle &s = b->style;
    if (b->type == LayoutBox::Type::Image) {
        w = minContentWidth(b);
    } else if (s.width.type == Length::Px && b->type != LayoutBox::Type::Table) {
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
    b->maxContent = qMax(w, minContentWidth(b));
    return b->maxContent;
}

} // namespace mirevo::engine::layout

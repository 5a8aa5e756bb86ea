/*
 * Paints a laid-out document with QPainter in document coordinates, clipped to a dirty rectangle.
 * paint sets up the translation and clip, fills the canvas from the root's or the body's
 * background, then hands the viewport to paintStackingContext. That method sorts a layer's
 * descendants into negative layers, blocks, floats and other self-painting boxes, paragraphs, list
 * markers and the remaining positioned layers, and paints them in that order. paintLayer picks,
 * for each layer, an offscreen filter image, a rotation or a direct stacking-context walk. A
 * Context carries the options, the dirty area (narrowed by clipping boxes and restored afterwards)
 * and a filter depth.
 */
#include "engine/paint/DocumentPainter.h"

#include "engine/layout/PositionedFormattingContext.h"
#include "engine/layout/PixelRounding.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace mirevo::engine {

using namespace layout;

// Painting state for one call, passed by reference down the recursion, so a method that narrows
// dirty must restore it before returning.
struct DocumentPainter::Context
{
    PaintOptions options;
    QRectF dirty;        // document coordinates
    // Nonzero while painting into an offscreen filter image; paintLayer takes the filter path only
    // at depth 0.
    int filterDepth = 0;
};

namespace {

// Every positioned box paints as a layer of its own, so a z-index of -1
// stays above its positioned parent's background.
bool isLayer(const LayoutBox *b)
{
    // The viewport is excluded, so it is never collected as a child layer; paint passes it to
    // paintStackingContext directly.
    return b->style.isPositioned() && b->type != LayoutBox::Type::Viewport;
}

// An auto z-index sorts as 0, so such layers join the non-negative list and keep document order
// through the stable sort.
int zOf(const LayoutBox *b)
{
    return b->style.zIndexAuto ? 0 : b->style.zIndex;
}

// Half-open: a box or line that ends where the painted area begins (a page
// edge) is not painted, else it would show on both pages.
bool meets(const QRectF &r, const QRectF &area)
{
    // For a page area from y=1000 to 2000, a box from 900 to 1000 fails bottom > top and is
    // skipped, while one from 900 to 1001 is painted.
    return r.left() < area.right() && r.right() > area.left() && r.top() < area.bottom() && r.bottom() > area.top();
}

// The box's used size at its absolute position, grown to its content size unless it clips; a
// non-clipping box 100 wide with content 250 wide gives a rect 250 wide.
QRectF overflowRect(const LayoutState &st, const LayoutBox *b)
{
    const QPointF pos = st.absolutePosition(b);
    const UsedValues &u = st.used(b);
    if (b->clipsContent())
        return QRectF(pos, QSizeF(u.width, u.height));
    return QRectF(pos, QSizeF(qMax(u.width, u.contentWidth), qMax(u.height, u.contentHeight)));
}

// Clip of the overflow boxes between a box and the root of its layer.
bool clipFor(const LayoutState &st, const LayoutBox *b, const LayoutBox *root, QRectF &clip)
{
    // The walk starts at the parent and stops before root, whose own clip paintStackingContext has
    // already set; clip is left untouched when false is returned.
    bool any = false;
    for (const LayoutBox *a = b->parent; a && a != root; a = a->parent) {
        if (a->clipsContent()) {
            const QRectF r = st.used(a).paddingBoxLocal().translated(st.absolutePosition(a));
            clip = any ? clip.intersected(r) : r;
            any = true;
        }
    }
    return any;
}

QColor shade(const QColor &c, bool dark)
{
    // Used for the three-dimensional border styles: one pair of sides takes the darker shade, the
    // opposite pair the lighter one.
    return dark ? c.darker(160) : c.lighter(140);
}

} // namespace

// Highlight segments over the painted text: a background blended under the
// text (multiply keeps dark letters dark), the text recoloured (screen turns
// dark letters into the colour and leaves a light page light), then the
// underline at the foot of each line box.
static void paintHighlights(QPainter *p, DocumentLayout &layout, const QList<TextHighlight> &highlights)
{
    // The rects are shifted by the scroll position before painting, since the painter here draws
    // in document coordinates.
    const QPointF scroll = layout.scrollPosition();
    for (const TextHighlight &h : highlights) {
        const QList<QRectF> rects = layout.rangeClientRects(h.startNode, h.startOffset, h.endNode, h.endOffset);
        const RenderStyle &s = h.style;
        for (QRectF r : rects) {
            r.translate(scroll);
            p->save();
            if (s.backgroundColor.isValid() && s.backgroundColor.alpha() > 0) {
                p->setCompositionMode(QPainter::CompositionMode_Multiply);
                p->fillRect(r, s.backgroundColor);
            }
            // A black text colour is skipped because screening with black leaves every pixel as it
            // was.
            if (s.textColor.isValid() && s.textColor != Qt::black) {
                p->setCompositionMode(QPainter::CompositionMode_Screen);
                p->fillRect(r, s.textColor);
            }
            p->restore();
            // The underline is drawn after the restore, so it uses normal composition rather than
            // multiply or screen.
            if (s.underline == RenderStyle::Underline::None)
                continue;
            p->save();
            // The pen colour falls back from the underline colour to the text colour, then to
            // black.
            QPen pen(s.underlineColor.isValid() ? s.underlineColor : (s.textColor.isValid() ? s.textColor : Qt::black));
            pen.setWidthF(1);
            if (s.underline == RenderStyle::Underline::Dotted)
                pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            // Every underline style sits 1.5 px above the foot of the rect.
            const qreal y = r.bottom() - 1.5;
            if (s.underline == RenderStyle::Underline::Wavy) {
                QPainterPath wave;
                wave.moveTo(r.left(), y);
                bool up = true;
                // The wave steps 2 px at a time, alternating between 1.5 px above y and y; for a
                // rect from 0 to 6 the points are at 2, 4 and 6, and the 0.01 lets the last step
                // land on the right edge despite rounding.
                for (qreal x = r.left() + 2; x <= r.right() + 0.01; x += 2, up = !up)
                    wave.lineTo(x, up ? y - 1.5 : y);
                p->setBrush(Qt::NoBrush);
                p->drawPath(wave);
            } else {
                p->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
                // The second line of a double underline lies 2 px above the first.
                if (s.underline == RenderStyle::Underline::Double)
                    p->drawLine(QPointF(r.left(), y - 2), QPointF(r.right(), y - 2));
            }
            p->restore();
        }
    }
}

DocumentPainter::DocumentPainter(DocumentLayout &layout)
    : m_layout(layout)
{
}

void DocumentPainter::paintViewport(QPainter *painter, const PaintOptions &options)
{
    // The layout is brought up to date here; paint itself does not call ensureLayout.
    m_layout.ensureLayout();
    // The painted area is the viewport's size placed at the scroll position, in document
    // coordinates.
    paint(painter, QRectF(m_layout.scrollPosition(), m_layout.viewportSize()), options);
}

void DocumentPainter::paint(QPainter *p, const QRectF &docRect, const PaintOptions &options)
{
    LayoutBox *vp = m_layout.viewportBox();
    Context ctx;
    ctx.options = options;
    ctx.dirty = docRect;
    p->save();
    // Moving docRect's top-left to the origin lets everything below draw in document coordinates;
    // the clip is intersected with any clip the caller already set.
    p->translate(-docRect.topLeft());
    p->setClipRect(docRect, Qt::IntersectClip);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // the canvas takes the root's background, else the body's
    if (options.paintCanvas) {
        QColor canvas = options.canvas;
        QString image;
        const BoxStyle *src = nullptr;
        // The viewport's first child is taken as the root element; without a background of its
        // own, the first BODY child is looked at, and the search stops there even when that BODY
        // has none either.
        if (!vp->children.empty()) {
            const LayoutBox *html = vp->children.front().get();
            if (html->style.hasBackgroundColor() || !html->style.backgroundImage.isEmpty()) {
                src = &html->style;
            } else {
                for (const auto &c : html->children)
                    if (c->node && m_layout.source().tagName(c->node) == u"BODY") {
                        if (c->style.hasBackgroundColor() || !c->style.backgroundImage.isEmpty())
                            src = &c->style;
                        break;
                    }
            }
        }
        if (src && src->hasBackgroundColor())
            canvas = src->backgroundColor;
        // With neither element having a colour, the whole area is filled with options.canvas.
        p->fillRect(docRect, canvas);
        if (src && !src->backgroundImage.isEmpty()) {
            // The copy has its colour cleared, so paintBackground draws only the image, placed and
            // tiled from the document origin over at least the whole document, not from the
            // painted rectangle.
            BoxStyle s = *src;
            s.backgroundColor = QColor();
            paintBackground(p, s, QRectF(QPointF(0, 0), QSizeF(qMax(docRect.right(), m_layout.documentWidth()),
                                                                 qMax(docRect.bottom(), m_layout.documentHeight()))),
                            ctx);
        }
    }
    // paintStackingContext never culls the viewport, so the walk always starts.
    paintStackingContext(p, vp, ctx);
    // Highlights and the overlay are left out when printAspect is set.
    if (!options.printAspect && !options.highlights.isEmpty())
        paintHighlights(p, m_layout, options.highlights);
    if (!options.printAspect && options.overlay)
        options.overlay(p);
    p->restore();
}

void DocumentPainter::paintElement(QPainter *p, NodeRef element, const PaintOptions &options)
{
    // An element without a layout box falls back to painting the document area of its border box,
    // without the canvas; an empty border box paints nothing.
    LayoutBox *b = m_layout.boxFor(element);
    if (!b) {
        const QRectF r = m_layout.borderBox(element);
        if (r.isEmpty())
            return;
        PaintOptions o = options;
        o.paintCanvas = false;
        paint(p, r, o);
        return;
    }
    Context ctx;
    ctx.options = options;
    // The dirty area covers the box's overflow and border box, so the whole element is painted
    // whatever its position on screen.
    ctx.dirty = overflowRect(state(), b).united(state().absoluteBorderBox(b));
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The box's absolute position becomes the painter's origin, and the element is painted as a
    // layer of its own, positioned or not.
    p->translate(-state().absolutePosition(b));
    paintLayer(p, b, ctx);
    if (!options.printAspect && options.overlay)
        options.overlay(p);
    p->restore();
}

void DocumentPainter::paintLayer(QPainter *p, const LayoutBox *b, Context &ctx)
{
    // paintLayerWithFilter raises filterDepth before calling back here, so that call goes on to
    // the rotation or the stacking-context walk instead of recursing.
    if (b->style.filter.any() && ctx.filterDepth == 0) {
        paintLayerWithFilter(p, b, ctx);
        return;
    }
    if (b->rotated()) {
        const QPointF pos = state().absolutePosition(b);
        p->save();
        // For a tb-rl box at (10,20) of width 30, the origin moves to (40,20), turns 90 degrees,
        // then shifts by (-10,-20), so the unturned point (10,20) lands at (40,20), the box's
        // top-right corner.
        if (b->style.writingMode == WritingMode::TbRl) {
            p->translate(pos.x() + used(b).width, pos.y());
            p->rotate(90);
        } else {
            p->translate(pos.x(), pos.y() + used(b).height);
            p->rotate(-90);
        }
        p->translate(-pos);
        // the box was laid out unturned at its own origin
        Context inner = ctx;
        // The dirty area is in unturned coordinates, and the rotation does not apply to it, so it
        // is widened by 1e6 each way to keep culling from dropping turned content.
        inner.dirty = QRectF(pos, used(b).unturnedSize).adjusted(-1e6, -1e6, 1e6, 1e6);
        paintStackingContext(p, b, inner);
        p->restore();
        return;
    }
    paintStackingContext(p, b, ctx);
}

void DocumentPainter::paintStackingContext(QPainter *p, const LayoutBox *root, Context &ctx)
{
    // A root is skipped only when it is not the viewport, misses the dirty area, is static and is
    // not rotated; positioned and rotated roots are always walked.
    if (root->type != LayoutBox::Type::Viewport && !meets(overflowRect(state(), root), ctx.dirty)
        && root->style.position == Position::Static && !root->rotated())
        return;
    p->save();
    if (root->type != LayoutBox::Type::Viewport) {
        // A rotated root paints only its background over the unturned size, with no borders.
        if (root->rotated()) {
            BoxStyle s = root->style;
            const QRectF r(state().absolutePosition(root), used(root).unturnedSize);
            if (s.isVisible())
                paintBackground(p, s, r, ctx);
        } else {
            paintBoxDecorations(p, root, ctx);
        }
    }
    // What an overflow box clips away is not painted at all, so a scrolled
    // box cut to one page gives a printer or PDF only that page's lines.
    const QRectF outerDirty = ctx.dirty;
    if (root->clipsContent()) {
        // The padding box both clips the painter and narrows ctx.dirty, so the collect walk culls
        // children against the clipped area; outerDirty restores it at the end.
        const QRectF clip = used(root).paddingBoxLocal().translated(state().absolutePosition(root));
        p->setClipRect(clip, Qt::IntersectClip);
        ctx.dirty = ctx.dirty.intersected(clip);
    }

    // Filled by collect, then painted in this order: negative layers, block decorations, floats,
    // paragraphs, list markers, positioned layers.
    std::vector<const LayoutBox *> negative, positioned, floats, blocks, paragraphs;
    std::function<void(const LayoutBox *)> collect = [&](const LayoutBox *b) {
        // Any box with inline content, root included, is queued as a paragraph before its children
        // are looked at.
        if (b->inlines)
            paragraphs.push_back(b);
        b->forEachChild([&](LayoutBox *c) {
            // A layer is not descended into; paintLayer later paints its whole subtree.
            if (isLayer(c)) {
                if (zOf(c) < 0)
                    negative.push_back(c);
                else
                    positioned.push_back(c);
                return;
            }
            // Floats, rotated and filtered boxes also go to paintLayer whole, above the blocks and
            // below the paragraphs.
            if (c->isFloat() || c->rotated() || c->style.filter.any()) {
                floats.push_back(c);
                return;
            }
            if (c->atomicInline)
                return;  // painted with its line
            // culled while walking: nothing under a box outside the area shows
            if (!used(c).paintsOutside && !meets(overflowRect(state(), c), ctx.dirty))
                return;
            blocks.push_back(c);
            collect(c);
        });
    };
    collect(root);
    // The stable sort keeps document order among layers of equal z-index.
    auto byZ = [](const LayoutBox *a, const LayoutBox *b) { return zOf(a) < zOf(b); };
    std::stable_sort(negative.begin(), negative.end(), byZ);
    std::stable_sort(positioned.begin(), positioned.end(), byZ);

    // Boxes here are painted out of tree order, so each takes the clips of the overflow boxes
    // between it and root through clipFor.
    auto withClip = [&](const LayoutBox *b, auto &&fn) {
        QRectF clip;
        if (clipFor(state(), b, root, clip)) {
            p->save();
            p->setClipRect(clip, Qt::IntersectClip);
            fn();
            p->restore();
        } else {
            fn();
        }
    };
    for (const LayoutBox *b : negative)
        withClip(b, [&] { paintLayer(p, b, ctx); });
    for (const LayoutBox *b : blocks) {
        // A box kept by paintsOutside is checked again here; its own decorations may be skipped
        // while its collected descendants still paint.
        if (!meets(overflowRect(state(), b), ctx.dirty))
            continue;
        withClip(b, [&] {
            paintBoxDecorations(p, b, ctx);
            if (b->type == LayoutBox::Type::Image)
                paintImage(p, b);
        });
    }
    for (const LayoutBox *b : floats)
        withClip(b, [&] { paintLayer(p, b, ctx); });
    // An image root paints its picture after the floats and before the paragraphs.
    if (root->type == LayoutBox::Type::Image)
        paintImage(p, root);
    for (const LayoutBox *b : paragraphs) {
        withClip(b, [&] {
            // A clipping paragraph also clips to its own padding box, since clipFor covers only
            // its ancestors; root's clip was already set above.
            if (b->clipsContent() && b != root) {
                p->save();
                p->setClipRect(used(b).paddingBoxLocal().translated(state().absolutePosition(b)), Qt::IntersectClip);
                paintInlineContent(p, b, ctx);
                p->restore();
            } else {
                paintInlineContent(p, b, ctx);
            }
        });
    }
    // list markers
    for (const LayoutBox *b : blocks)
        if (!b->marker.isEmpty())
            withClip(b, [&] { paintMarker(p, b); });
    // Root's own marker is painted after its descendants' markers and before the positioned
    // layers.
    if (!root->marker.isEmpty())
        paintMarker(p, root);
    for (const LayoutBox *b : positioned)
        withClip(b, [&] { paintLayer(p, b, ctx); });
    // ctx is shared with the caller, so the narrowed dirty area is undone here.
    ctx.dirty = outerDirty;
    p->restore();
}

void DocumentPainter::paintBoxDecorations(QPainter *p, const LayoutBox *b, Context &ctx)
{
    // Invisible or anonymous boxes draw no decorations; the walk still paints their descendants.
    if (!b->style.isVisible() || b->anonymous)
        return;
    if (b->type == LayoutBox::Type::Viewport)
        return;
    // the root's and the body's backgrounds went to the canvas
    if (b->node && b->parent) {
        const QString tag = m_layout.source().tagName(b->node);
        // These two checks mirror paint's canvas choice: the root is skipped whenever the canvas
        // is painted, the body only when the root has neither colour nor image.
        if (tag == u"HTML" && ctx.options.paintCanvas)
            return;
        if (tag == u"BODY" && b->parent->parent && b->parent->parent->type == LayoutBox::Type::Viewport
            && !b->parent->style.hasBackgroundColor() && b->parent->style.backgroundImage.isEmpty()
            && ctx.options.paintCanvas)
            return;
    }
    // Rows and row groups get a background but no borders; blocks are in tree order, so it lands
    // before their cells.
    if (b->type == LayoutBox::Type::Row || b->type == LayoutBox::Type::RowGroup) {
        // row backgrounds show behind the cells
        const QRectF r = state().absoluteBorderBox(b);
        paintBackground(p, b->style, r, ctx);
        return;
    }
    const QRectF r = state().absoluteBorderBox(b);
    paintBackground(p, b->style, r, ctx);
    paintBorders(p, b, r);
    // Cell guides appear only when asked for and never with printAspect.
    if (b->type == LayoutBox::Type::Cell && ctx.options.cellGuides && !ctx.options.printAspect)
        paintCellGuide(p, b, r);
}

void DocumentPainter::paintCellGuide(QPainter *p, const LayoutBox *b, const QRectF &r)
{
    // Each side without a border of its own (or of its neighbour, in a
    // collapsing table) gets the dotted line.
    const layout::UsedValues &u = used(b);
    // The rect loses 1 px at right and bottom so the guide falls inside the cell; pen width 0 is a
    // cosmetic one-pixel line.
    const QRectF e = r.adjusted(0, 0, -1, -1);
    const QLineF sides[4] = {{e.topLeft(), e.topRight()}, {e.topRight(), e.bottomRight()},
                             {e.bottomLeft(), e.bottomRight()}, {e.topLeft(), e.bottomLeft()}};
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0, Qt::DotLine));
    // sides is indexed by the side constants, so its order top, right, bottom, left must follow
    // their values; u.border holds the used widths, the settled ones in a collapsing table.
    for (const int side : {SideTop, SideRight, SideBottom, SideLeft})
        if (u.border[side] <= 0)
            p->drawLine(sides[side]);
    p->restore();
}

// The colour fills the whole rect; the image is then clipped to the same rect.
void DocumentPainter::paintBackground(QPainter *p, const BoxStyle &s, const QRectF &r, Context &)
{
    if (s.hasBackgroundColor())
        p->fillRect(r, s.backgroundColor);
    if (s.backgroundImage.isEmpty())
        return;
    const QImage img = m_layout.image(s.backgroundImage);
    if (img.isNull())
        return;
    const QSizeF is(img.width(), img.height());
    // resolve is given the space left over, the rect's size minus the image's, on each axis.
    const qreal px = r.x() + s.backgroundPositionX.resolve(r.width() - is.width());
    const qreal py = r.y() + s.backgroundPositionY.resolve(r.height() - is.height());
    p->save();
    p->setClipRect(r, Qt::IntersectClip);
    // The pixmap is made once and serves the three tiled cases.
    const QPixmap pm = QPixmap::fromImage(img);
    switch (s.backgroundRepeat) {
    case BackgroundRepeat::NoRepeat:
        p->drawImage(QPointF(px, py), img);
        break;
    case BackgroundRepeat::RepeatX: {
        // startX steps back from px whole tiles to the first tile at or before the rect's left
        // edge: with r.x 0, px 70 and width 50, ceil(1.4) is 2, so tiles begin at -30 and cover
        // the edge.
        const qreal startX = px - std::ceil((px - r.x()) / is.width()) * is.width();
        p->drawTiledPixmap(QRectF(startX, py, r.right() - startX, is.height()), pm);
        break;
    }
    case BackgroundRepeat::RepeatY: {
        const qreal startY = py - std::ceil((py - r.y()) / is.height()) * is.height();
        p->drawTiledPixmap(QRectF(px, startY, is.width(), r.bottom() - startY), pm);
        break;
    }
    case BackgroundRepeat::Repeat: {
        const qreal startX = px - std::ceil((px - r.x()) / is.width()) * is.width();
        const qreal startY = py - std::ceil((py - r.y()) / is.height()) * is.height();
        p->drawTiledPixmap(QRectF(startX, startY, r.right() - startX, r.bottom() - startY), pm);
        break;
    }
    }
    p->restore();
}

void DocumentPainter::paintBorders(QPainter *p, const LayoutBox *b, const QRectF &r)
{
    const BoxStyle &s = b->style;
    // settled is set only for the cells of a collapsing table; widths still come from the used
    // values and styles and colours from the settled edges.
    const CollapsedBorders *settled = used(b).collapsed.get();
    const qreal w[4] = {used(b).border[SideTop], used(b).border[SideRight], used(b).border[SideBottom], used(b).border[SideLeft]};
    if (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0)
        return;
    // o holds the outer corners clockwise from top-left, i the inner ones inset by the adjacent
    // widths; side n spans corners n and n+1, a trapezoid with mitred ends. With top 2 and left 4,
    // the inner top-left lies 4 right and 2 down.
    const QPointF o[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF i[4] = {r.topLeft() + QPointF(w[3], w[0]), r.topRight() + QPointF(-w[1], w[0]),
                          r.bottomRight() + QPointF(-w[1], -w[2]), r.bottomLeft() + QPointF(w[3], -w[2])};
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    for (int side = 0; side < 4; ++side) {
        if (w[side] <= 0)
            continue;
        // a collapsing table's cells draw the edges the table settled
        const BorderEdge &edge = settled ? settled->edge[side] : s.border[side];
        const BorderStyle bs = edge.style;
        // An edge without its own colour takes the box's text colour.
        QColor c = edge.color.isValid() ? edge.color : s.color;
        const int a = side, z = (side + 1) % 4;
        // Inset and groove darken top and left, outset and ridge darken bottom and right; groove
        // and ridge take the same single shade as inset and outset.
        if (bs == BorderStyle::Inset || bs == BorderStyle::Groove)
            c = shade(c, side == SideTop || side == SideLeft);
        else if (bs == BorderStyle::Outset || bs == BorderStyle::Ridge)
            c = shade(c, side == SideBottom || side == SideRight);
        if (bs == BorderStyle::Dotted || bs == BorderStyle::Dashed) {
            // a line along the middle of the side
            const QPointF m1 = (o[a] + i[a]) / 2, m2 = (o[z] + i[z]) / 2;
            // The line runs between the midpoints of the side's outer and inner corners, as thick
            // as the border, with flat caps so it ends at those midpoints.
            QPen pen(c, w[side]);
            pen.setStyle(bs == BorderStyle::Dotted ? Qt::DotLine : Qt::DashLine);
            pen.setCapStyle(Qt::FlatCap);
            p->setPen(pen);
            p->drawLine(m1, m2);
            continue;
        }
        // With width 6, t is 2, f1 a third and f2 two thirds: the outer and inner thirds are
        // filled and the middle third stays open; a double border under 3 px falls through to
        // solid.
        if (bs == BorderStyle::Double && w[side] >= 3) {
            const qreal t = w[side] / 3;
            auto lerp = [](QPointF x, QPointF y, qreal f) { return x + (y - x) * f; };
            const qreal f1 = t / w[side], f2 = 2 * t / w[side];
            QPolygonF outer{o[a], o[z], lerp(o[z], i[z], f1), lerp(o[a], i[a], f1)};
            QPolygonF inner{lerp(o[a], i[a], f2), lerp(o[z], i[z], f2), i[z], i[a]};
            QPainterPath path;
            path.addPolygon(outer);
            path.addPolygon(inner);
            p->fillPath(path, c);
            continue;
        }
        // Solid and every other style fill the whole trapezoid.
        QPainterPath path;
        path.addPolygon(QPolygonF{o[a], o[z], i[z], i[a]});
        path.closeSubpath();
        p->fillPath(path, c);
    }
    p->restore();
}

void DocumentPainter::paintImage(QPainter *p, const LayoutBox *b)
{
    if (!b->style.isVisible())
        return;
    const QPointF pos = state().absolutePosition(b);
    // The content box in absolute coordinates, where the picture is stretched to fit.
    const QRectF content(pos.x() + used(b).contentLeft(), pos.y() + used(b).contentTop(), used(b).contentBoxWidth(),
                         used(b).contentBoxHeight());
    if (!b->image.isNull()) {
        p->drawImage(content, b->image);
        return;
    }
    // a picture that could not be had
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(content.adjusted(0.5, 0.5, -0.5, -0.5));
    // The icon is 16 px square, 4 px in from the corner, shrunk for small boxes and drawn only
    // when both sides exceed 4 px, that is, when the content box is over 12 px each way.
    const QRectF icon(content.x() + 4, content.y() + 4, qMin<qreal>(16, content.width() - 8),
                      qMin<qreal>(16, content.height() - 8));
    if (icon.width() > 4 && icon.height() > 4) {
        p->fillRect(icon, QColor(0xf0, 0xf0, 0xf0));
        p->setPen(QPen(QColor(0xcc, 0x00, 0x00), 2));
        p->drawLine(icon.topLeft() + QPointF(3, 3), icon.bottomRight() - QPointF(3, 3));
        p->drawLine(icon.topRight() + QPointF(-3, 3), icon.bottomLeft() + QPointF(3, -3));
    }
    p->restore();
}

void DocumentPainter::paintMarker(QPainter *p, const LayoutBox *b)
{
    // Only outside markers are painted here.
    if (!b->style.isVisible() || b->style.listStyleType == ListStyleType::None || b->style.listStyleInside)
        return;
    // next to the first line inside the item
    const LayoutBox *para = b;
    // Descends through each first child that is in flow and not floated until a box with inline
    // content is found; para ends null when none is.
    while (para && !para->inlines) {
        const LayoutBox *next = nullptr;
        for (const auto &c : para->children)
            if (!c->isOutOfFlow() && !c->isFloat()) {
                next = c.get();
                break;
            }
        para = next;
    }
    QFont f = b->style.shapingFont();
    QFontMetricsF fm(f);
    const QPointF pos = state().absolutePosition(b);
    // Without a first line, the baseline is the item's content top plus the font's ascent.
    qreal baseline = pos.y() + used(b).contentTop() + fm.ascent();
    if (para && para->inlines && !used(para).lines.empty()) {
        const QPointF po = state().absolutePosition(para);
        baseline = po.y() + used(para).contentTop() + used(para).lines.front().baseline;
    }
    const qreal gap = b->style.fontSize * 0.5;
    const qreal mw = fm.horizontalAdvance(b->marker);
    // The marker sits half a font size outside the item's border box: left of it for
    // left-to-right, right of it for right-to-left.
    const qreal x = b->style.isRtl() ? pos.x() + used(b).width + gap : pos.x() - gap - mw;
    p->save();
    p->setFont(f);
    p->setPen(b->style.color);
    // set in the item's direction: "1." shows as ".1" beside a right-to-left item
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(b->style.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    // The rect is 1 px wider than the advance so unwrapped text is not cut at the end.
    p->drawText(QRectF(x, baseline - fm.ascent(), mw + 1, fm.height()), b->marker, option);
    p->restore();
}

void DocumentPainter::paintInlineContent(QPainter *p, const LayoutBox *b, Context &ctx)
{
    const InlineContent *ic = b->inlines.get();
    if (!ic || !ic->textLayout())
        return;
    // Line tops and baselines are relative to this content-box origin.
    const QPointF o = state().absolutePosition(b) + QPointF(used(b).contentLeft(), used(b).contentTop());
    // lines outside the dirty area are skipped, counting with how far
    // position: relative moves inline elements
    qreal reach = 0;
    // reach is the largest vertical relative offset of any inline box, computed with the content
    // width and a height of 0.
    for (const InlineBoxInfo &bx : ic->boxes)
        if (bx.style.position == Position::Relative)
            reach = qMax(reach, std::abs(PositionedFormattingContext::relativeOffset(&bx, used(b).contentBoxWidth(), 0).y()));
    const qreal top = ctx.dirty.top() - o.y() - reach, bottom = ctx.dirty.bottom() - o.y() + reach;
    const std::vector<LineBox> &lines = used(b).lines;
    // Finds the first line whose bottom passes top; lines must be sorted by top. With lines at
    // 0-20 and 20-40 and top 25, the first line fails because 0+20 <= 25, so the second is chosen.
    auto it = std::lower_bound(lines.begin(), lines.end(), top,
                               [](const LineBox &l, qreal y) { return l.top + l.height <= y; });
    QTextLayout *tl = ic->textLayout();
    // Stops at the first line whose top is at or below bottom.
    for (; it != lines.end() && it->top < bottom; ++it) {
        const LineBox &lb = *it;
        QTextLine line = tl->lineAt(lb.textLine);
        // ls to le is the line's range in the layout's character positions, against which every
        // box and item is clipped.
        const int ls = lb.start, le = lb.start + lb.length;
        // backgrounds and borders of inline elements
        for (const InlineBoxInfo &bx : ic->boxes) {
            const BoxStyle &s = bx.style;
            const bool deco = s.hasBackgroundColor() || s.hasBorder(0) || s.hasBorder(1) || s.hasBorder(2)
                || s.hasBorder(3);
            // Only boxes with a background or border that overlap the line's range are drawn.
            if (!deco || !s.isVisible() || bx.end <= ls || bx.start >= le)
                continue;
            // In right-to-left text the start can map right of the end, so the two are swapped.
            qreal x1 = line.cursorToX(qMax(ls, bx.start)), x2 = line.cursorToX(qMin(le, bx.end));
            if (x1 > x2)
                std::swap(x1, x2);
            QFontMetricsF fm(s.shapingFont());
            const QPointF rel = PositionedFormattingContext::relativeOffset(&bx, used(b).contentBoxWidth(), 0);
            // The box rises above the baseline by the ascent, top padding and border and reaches
            // below it by the descent, bottom padding and border; padding resolves against 0.
            const QRectF r(o.x() + rel.x() + x1,
                           o.y() + rel.y() + lb.baseline - fm.ascent() - s.padding[SideTop].resolve(0) - s.usedBorder(SideTop),
                           x2 - x1,
                           fm.ascent() + fm.descent() + s.padding[SideTop].resolve(0) + s.padding[SideBottom].resolve(0)
                               + s.usedBorder(SideTop) + s.usedBorder(SideBottom));
            if (s.hasBackgroundColor())
                p->fillRect(r, s.backgroundColor);
            for (int side = 0; side < 4; ++side) {
                if (!s.hasBorder(side))
                    continue;
                const qreal w = s.border[side].width;
                QRectF e = side == SideTop ? QRectF(r.left(), r.top(), r.width(), w)
                    : side == SideBottom ? QRectF(r.left(), r.bottom() - w, r.width(), w)
                    : side == SideLeft ? QRectF(r.left(), r.top(), w, r.height())
                                       : QRectF(r.right() - w, r.top(), w, r.height());
                // A box split over lines draws its left border only where it starts and its right
                // border only where it ends.
                if ((side == SideLeft && bx.start < ls) || (side == SideRight && bx.end > le))
                    continue;
                p->fillRect(e, s.usedBorderColor(side));
            }
        }
        // itemAt may give -1, so the scan then starts from the first item.
        int idx = qMax(0, ic->itemAt(ls));
        for (size_t i = size_t(idx); i < ic->items.size(); ++i) {
            const InlineItem &item = ic->items[i];
            if (item.start >= le)
                break;
            if (item.start + item.length <= ls || item.length == 0)
                continue;
            // Only text and generated items draw glyphs here; atomic items paint after the lines.
            if (item.kind != InlineItem::Text && item.kind != InlineItem::Generated)
                continue;
            const BoxStyle &s = item.style ? *item.style : ic->rootStyle;
            if (!s.isVisible())
                continue;
            // a to z is the part of the item that lies on this line.
            const int a = qMax(ls, item.start), z = qMin(le, item.start + item.length);
            const auto runs = line.glyphRuns(a, z - a);
            // The glyph runs are drawn at the content origin, moved by the item's baseline shift
            // and relative offset.
            const QPointF shift = o + QPointF(0, item.baselineShift)
                + PositionedFormattingContext::relativeOffset(item.box, used(b).contentBoxWidth(), 0);
            p->setPen(s.color);
            for (const QGlyphRun &gr : runs)
                p->drawGlyphRun(shift, gr);
            if (s.textDecoration != DecorationNone) {
                QFontMetricsF fm(s.shapingFont());
                // Decoration thickness is a fourteenth of the font size, at least 1 px: a 28 px
                // font gives 2 px.
                const qreal thick = qMax<qreal>(1, s.fontSize / 14);
                qreal x1 = line.cursorToX(a), x2 = line.cursorToX(z);
                if (x1 > x2)
                    std::swap(x1, x2);
                const qreal base = shift.y() + lb.baseline;
                auto bar = [&](qreal y) { p->fillRect(QRectF(shift.x() + x1, y, x2 - x1, thick), s.color); };
                // The underline sits at least 1 px below the baseline.
                if (s.textDecoration & DecorationUnderline)
                    bar(base + qMax<qreal>(1, fm.underlinePos()) - thick / 2);
                if (s.textDecoration & DecorationOverline)
                    bar(base - fm.ascent());
                if (s.textDecoration & DecorationLineThrough)
                    bar(base - fm.strikeOutPos() - thick / 2);
            }
        }
    }
    // pictures and inline blocks of the paragraph
    for (const auto &a : ic->atomics) {
        // Atomic boxes are culled against the dirty area, then painted as layers of their own.
        if (!meets(overflowRect(state(), a.get()), ctx.dirty))
            continue;
        paintLayer(p, a.get(), ctx);
    }
}

void DocumentPainter::paintLayerWithFilter(QPainter *p, const LayoutBox *b, Context &ctx)
{
    const FilterParams &f = b->style.filter;
    // The box is painted into an image covering its overflow and border box, and then filtered.
    QRectF bounds = overflowRect(state(), b).united(state().absoluteBorderBox(b));
    if (bounds.isEmpty())
        return;
    const QTransform t = p->worldTransform();
    // The image is scaled to the painter's world scale, clamped to 1 to 4; a zoom of 2 has
    // determinant 4, giving a scale of 2.
    const qreal scale = qBound<qreal>(1, std::sqrt(std::abs(t.determinant())), 4);
    const QSize size(qMax(1, ceiledPixels(bounds.width() * scale)), qMax(1, ceiledPixels(bounds.height() * scale)));
    // Images over 40 million pixels are not painted at all.
    if (qint64(size.width()) * size.height() > 40'000'000)
        return;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A transparent start lets the filtered image cover only what the layer painted.
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing, true);
        ip.setRenderHint(QPainter::SmoothPixmapTransform, true);
        ip.scale(scale, scale);
        ip.translate(-bounds.topLeft());
        Context inner = ctx;
        inner.filterDepth = 99;  // filters inside filters are not applied again
        inner.dirty = bounds;
        paintLayer(&ip, b, inner);
    }
    // Pixels are premultiplied, so invert subtracts from alpha rather than 255: with alpha 128 and
    // red 28, red becomes 100. The grayscale weights add up to 32, so white stays white.
    if (f.basicImage && (f.grayscale || f.invert)) {
        for (int y = 0; y < img.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = line[x];
                int r = qRed(c), g = qGreen(c), bl = qBlue(c);
                const int a = qAlpha(c);
                if (f.grayscale) {
                    const int gray = (r * 11 + g * 16 + bl * 5) / 32;
                    r = g = bl = gray;
                }
                if (f.invert) {
                    r = a - r;
                    g = a - g;
                    bl = a - bl;
                }
                line[x] = qRgba(r, g, bl, a);
            }
        }
    }
    // basicOpacity is applied through the painter's opacity when the image is drawn.
    qreal opacity = 1;
    if (f.basicImage)
        opacity *= f.basicOpacity;
    // DestinationIn keeps each pixel scaled by the alpha filled over it: style 0 is uniform, 1 a
    // linear ramp between points given in percent of the image, 3 rectangular, any other radial.
    if (f.alpha) {
        QPainter ip(&img);
        ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const qreal start = f.opacity / 100.0, finish = f.finishOpacity / 100.0;
        const QRectF full(0, 0, img.width(), img.height());
        if (f.alphaStyle == 0) {
            ip.fillRect(full, QColor(0, 0, 0, qRound(255 * start)));
        } else if (f.alphaStyle == 1) {
            QLinearGradient g(full.width() * f.startX / 100.0, full.height() * f.startY / 100.0,
                              full.width() * f.finishX / 100.0, full.height() * f.finishY / 100.0);
            g.setColorAt(0, QColor(0, 0, 0, qRound(255 * start)));
            g.setColorAt(1, QColor(0, 0, 0, qRound(255 * finish)));
            ip.fillRect(full, g);
        } else if (f.alphaStyle == 3) {
            // Rectangular: the opacity runs from the centre to the edges
            // along rectangles of the box's proportions.
            ip.end();
            // The painter is ended first because the pixels are then written directly.
            const int w = img.width(), h = img.height();
            const qreal cx = w / 2.0, cy = h / 2.0;
            for (int y = 0; y < h; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                const qreal dy = std::abs(y + 0.5 - cy) / cy;
                for (int x = 0; x < w; ++x) {
                    const qreal dx = std::abs(x + 0.5 - cx) / cx;
                    // A pixel at the centre gets the start opacity, one on any edge the finish
                    // opacity; all four premultiplied channels are scaled by it.
                    const qreal a = start + (finish - start) * qMin<qreal>(1, qMax(dx, dy));
                    const QRgb c = line[x];
                    const auto scaled = [a](int v) { return qRound(v * a); };
                    line[x] = qRgba(scaled(qRed(c)), scaled(qGreen(c)), scaled(qBlue(c)), scaled(qAlpha(c)));
                }
            }
        } else {
            // The radial ramp reaches finish at half the image's larger side from the centre.
            QRadialGradient g(full.center(), qMax(full.width(), full.height()) / 2);
            g.setColorAt(0, QColor(0, 0, 0, qRound(255 * start)));
            g.setColorAt(1, QColor(0, 0, 0, qRound(255 * finish)));
            ip.fillRect(full, g);
        }
    }
    // Mirror and rotation, in quarter turns, are applied last; a quarter turn swaps the image's
    // width and height, and the target below follows that size from the bounds' top-left.
    if (f.basicImage && (f.mirror || f.rotation)) {
        QTransform tr;
        if (f.mirror)
            tr.scale(-1, 1);
        if (f.rotation)
            tr.rotate(90 * f.rotation);
        img = img.transformed(tr, Qt::SmoothTransformation);
    }
    QRectF target(bounds.topLeft(), QSizeF(img.width() / scale, img.height() / scale));
    p->save();
    // The filter's opacity multiplies whatever opacity the painter already has.
    p->setOpacity(p->opacity() * opacity);
    p->drawImage(target, img);
    p->restore();
}

} // namespace mirevo::engine

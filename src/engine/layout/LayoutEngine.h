#pragma once
#include "engine/layout/FloatContext.h"
#include "engine/layout/LayoutBox.h"

#include <QSizeF>

namespace mirevo::engine::layout {

// Lays out a box tree: block flow with margin collapsing, floats, inline
// content through QTextLayout, tables, positioned boxes. Clean subtrees
// whose available width did not change are kept as they are.
class LayoutEngine
{
public:
    explicit LayoutEngine(QSizeF viewport);

    void layoutViewport(LayoutBox *viewport);

    // Intrinsic widths of a box's border box (cached on the box).
    qreal minContentWidth(LayoutBox *box);
    qreal maxContentWidth(LayoutBox *box);

    // Lays out a box whose width the caller has already fixed (table cells).
    void layoutWithWidth(LayoutBox *box, qreal borderBoxWidth, qreal cbHeight);

    // Shapes a paragraph if needed: text, formats and per-run metrics.
    static void shape(InlineContent &ic);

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
    void layoutParagraphsInParallel(LayoutBox *box, qreal cbWidth, qreal childCbHeight);

    QSizeF m_viewport;
    friend class TableLayout;
};

} // namespace mirevo::engine::layout

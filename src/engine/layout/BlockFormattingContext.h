#pragma once
#include "engine/layout/FormattingContext.h"

namespace mirevo::engine::layout {

// The block formatting context: blocks stacked in flow, their margins
// collapsing, clearance, floats and blocks that start a context of their
// own beside them, and long runs of plain paragraphs broken into lines on
// several threads.
class BlockFormattingContext : public BlockContainerContext
{
public:
    using BlockContainerContext::BlockContainerContext;

    // Long runs of paragraphs are broken into lines on several threads
    // (QTextLayout and QFont are reentrant); on by default.
    static void setParallel(bool on);

protected:
    qreal contentIntrinsicWidth(LayoutBox *box, bool max) override;
    qreal layoutContent(LayoutBox *box, FloatContext *fc, QPointF origin, qreal childCbHeight) override;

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

    // The top margins that collapse into one above a box; quirkyStart: the
    // chain starts at the top of a quirky container, whose children's tag
    // margins vanish.
    Margin topMarginChain(LayoutBox *box, qreal cbWidth, bool quirkyStart) const;
    bool collapsesWithFirstChild(const LayoutBox *box) const;
    void layoutParagraphsInParallel(LayoutBox *box, qreal cbWidth, qreal childCbHeight);
};

} // namespace mirevo::engine::layout

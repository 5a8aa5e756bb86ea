#pragma once
#include "engine/layout/FormattingContext.h"

#include <utility>

namespace mirevo::engine::layout {

// The inline formatting context: a paragraph's runs shaped and broken into
// lines by QTextLayout, line boxes from the runs' metrics after
// line-height, pictures and inline blocks placed on their lines, the
// paragraph's floats placed at its top.
class InlineFormattingContext : public BlockContainerContext
{
public:
    using BlockContainerContext::BlockContainerContext;

    // Shapes a paragraph: text, formats and per-run metrics.
    void shape(InlineContent &ic);
    // Lays the text of a paragraph out again in its kept lines
    // (InlineContent::pendingLines), its runs' metrics as they are.
    static void layOutKeptLines(InlineContent &ic);
    // Whether text holds Thaana letters (their fallback font's metrics count).
    static bool hasThaana(QStringView text);
    // The width of the text a spacer fills to its box's minimum width.
    static qreal filledTextWidth(const InlineContent &ic, const InlineItem &fill);
    // Distance from the top of an atomic inline's margin box to the baseline
    // it lines up by: an inline block's last line box in flow, else (a
    // picture, a box that clips or holds no line) its bottom margin edge.
    qreal atomicBaseline(const LayoutBox *a);
    // Distance from the top of a box's border box to the baseline of its
    // last line box in flow; -1 when it has none.
    qreal lastBaseline(const LayoutBox *b);
    // How far sub and super move an inline box's baseline (down is positive).
    static qreal baselineShift(const InlineBoxInfo *box, const BoxStyle &root);
    // Ascent and descent of a style's font in whole pixels: the height of an
    // inline box's content, whatever the line height.
    static std::pair<qreal, qreal> contentArea(const BoxStyle &style);

protected:
    // The donor's paragraph that lines up with b's (see donorParagraph),
    // looked for once a pass: a pass changes neither tree.
    const LayoutBox *donorFor(const LayoutBox *b);
    qreal contentIntrinsicWidth(LayoutBox *box, bool max) override;
    qreal layoutContent(LayoutBox *box, FloatContext *fc, QPointF origin, qreal childCbHeight) override;
};

} // namespace mirevo::engine::layout

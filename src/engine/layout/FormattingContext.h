#pragma once
#include "engine/layout/LayoutBox.h"

#include <QPointF>

namespace mirevo::engine::layout {

class FloatContext;
class LayoutEngine;

// What a box is sized horizontally in.
struct WidthInput
{
    qreal cbWidth = 0;              // containing block's width (< 0: unknown)
    bool shrinkToFit = false;       // floats, inline blocks, absolute boxes
    qreal marginLeft = 0, marginRight = 0; // as resolved, 0 for auto
    qreal extras = 0;               // horizontal borders and paddings
};

// What a box's content is laid out in.
struct LayoutInput
{
    qreal cbHeight = -1;              // containing block's height, -1 when not definite
    FloatContext *floats = nullptr;   // the float context the box sits in; null: none
    QPointF origin{};                 // the box's border box in that context's coordinates
    qreal givenHeight = -1;           // a content height set by the caller (-1: the style's)
    LayoutBox *containingBlock = nullptr; // out-of-flow boxes: what they are placed against
};

// One kind of layout. A content context sizes a box of its kind and lays
// out what is inside it; LayoutEngine::contextFor is the one place that
// tells the kinds apart. What every kind shares (the box model, margins,
// relative offsets, overflow, the intrinsic width cache) stays in the
// engine, and used values go to the engine's LayoutState.
class FormattingContext
{
public:
    explicit FormattingContext(LayoutEngine &engine)
        : m_engine(engine)
    {
    }
    virtual ~FormattingContext() = default;
    FormattingContext(const FormattingContext &) = delete;
    FormattingContext &operator=(const FormattingContext &) = delete;

    // Settles what the box's own sizes depend on before anything is
    // measured (a collapsing table hands its borders to its cells).
    virtual void prepare(LayoutBox *) {}
    // The border box width before min-width and max-width: a block in flow
    // fills its containing block, one that shrinks fits its content, a
    // width given is taken, a turned box runs along its height.
    virtual qreal borderBoxWidth(LayoutBox *box, const WidthInput &in);
    // Whether min-width and max-width bound the width.
    virtual bool takesMinMaxWidth() const { return true; }
    // The narrowest and widest border box width of the box's content.
    virtual qreal intrinsicWidth(LayoutBox *box, bool max) = 0;
    // Lays out the box's content, its width already resolved: sets its
    // height and what is inside it.
    virtual void layout(LayoutBox *box, const LayoutInput &in) = 0;

protected:
    UsedValues &used(const LayoutBox *box);

    LayoutEngine &m_engine;
};

// Boxes whose content is blocks (block context) or lines (inline
// context). What both do around their content: a float context of their
// own when they start one, the height from the content or the style,
// min-height and max-height, the quarter turn of vertical writing.
class BlockContainerContext : public FormattingContext
{
public:
    using FormattingContext::FormattingContext;

    qreal intrinsicWidth(LayoutBox *box, bool max) final;
    void layout(LayoutBox *box, const LayoutInput &in) final;

protected:
    // The content's intrinsic width (without the box's borders and
    // paddings).
    virtual qreal contentIntrinsicWidth(LayoutBox *box, bool max) = 0;
    // Lays out the content inside a box of resolved width; returns its
    // height. childCbHeight: the box's definite content height, -1 when it
    // has none.
    virtual qreal layoutContent(LayoutBox *box, FloatContext *fc, QPointF origin, qreal childCbHeight) = 0;
};

} // namespace mirevo::engine::layout

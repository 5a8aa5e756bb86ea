#pragma once
#include "engine/layout/FormattingContext.h"

namespace mirevo::engine::layout {

// Pictures: no content to lay out, sized from their own width and height
// (one given, the other keeps the picture's proportions).
class ReplacedFormattingContext : public FormattingContext
{
public:
    using FormattingContext::FormattingContext;

    qreal borderBoxWidth(LayoutBox *box, const WidthInput &in) override;
    qreal intrinsicWidth(LayoutBox *box, bool max) override;
    void layout(LayoutBox *box, const LayoutInput &in) override;
};

} // namespace mirevo::engine::layout

#pragma once
#include "engine/layout/FormattingContext.h"

#include <vector>

namespace mirevo::engine::layout {

// Automatic table layout: a grid from row and column spans, column widths
// from the cells' content and their px, pt or percent widths, row heights
// from the cells, separate or collapsed borders. Collapsed borders are
// used values of the cells (UsedValues::collapsed); styles stay as the
// style model made them.
class TableFormattingContext : public FormattingContext
{
public:
    using FormattingContext::FormattingContext;

    // Settles collapsed borders before the table's own box is measured.
    void prepare(LayoutBox *table) override;
    qreal borderBoxWidth(LayoutBox *table, const WidthInput &in) override;
    bool takesMinMaxWidth() const override { return false; }
    qreal intrinsicWidth(LayoutBox *table, bool max) override;
    void layout(LayoutBox *table, const LayoutInput &in) override;

private:
    struct Grid
    {
        std::vector<LayoutBox *> cells;
        std::vector<LayoutBox *> rows;
        int cols = 0;
    };
    struct Columns
    {
        std::vector<qreal> min, max, fixed, percent;
    };
    void buildGrid(LayoutBox *table, Grid &grid);
    void collapseBorders(LayoutBox *table, Grid &grid);
    Columns measure(LayoutBox *table, Grid &grid);
    qreal spacingH(const LayoutBox *table) const;
    qreal spacingV(const LayoutBox *table) const;
};

} // namespace mirevo::engine::layout

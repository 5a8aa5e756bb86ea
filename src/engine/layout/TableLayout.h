#pragma once
#include "engine/layout/LayoutBox.h"

#include <vector>

namespace mirevo::engine::layout {

class LayoutEngine;

// Automatic table layout: a grid from row and column spans, column widths
// from the cells' content and their px, pt or percent widths, row heights
// from the cells, separate or collapsed borders.
class TableLayout
{
public:
    explicit TableLayout(LayoutEngine &engine);

    void layout(LayoutBox *table, qreal cbHeight);
    // Settles collapsed borders before the table's own box is measured.
    void prepare(LayoutBox *table);
    qreal intrinsicWidth(LayoutBox *table, bool max);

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
    UsedValues &used(const LayoutBox *box);

    LayoutEngine &m_engine;
};

} // namespace mirevo::engine::layout

#pragma once
// The table pane's grid and a document table, both ways.
//
// Reading places each cell by the table model's slots: a cell spanning
// rows takes the slots below it, so the cells of later rows move right of
// it; the grid is as wide as the widest row, spans counted. Each cell with
// a row or column span above 1 becomes a merge. A cell's text is its
// `formula` attribute when it has one, else its trimmed text.
//
// Writing gives every row its height and every cell its width in points
// (at the engine's 96 px per inch: pt = px * 0.75, no decimals), its
// alignment, dir=rtl for right-to-left text, its spans and its content.
// Texts and formulas go in through the DOM (setInnerText, setAttribute),
// never spliced into markup. A table read and written back without edits
// keeps its cells, texts and spans.

#include "writing/table/TableGrid.h"

#include <QString>

namespace mirevo {

namespace engine {
class Element;
class RenderedDocument;
} // namespace engine

// The grid of a TABLE element. `layout` (may be null) gives the sizes the
// table is shown at; without it the grid takes default sizes.
TableGrid::State ReadTableGrid(engine::Element *table, engine::RenderedDocument *layout);

// The fragment a new table is inserted as: a BR, the cover DIV holding
// the TABLE, a BR and an empty paragraph, in the document's direction.
QString NewTableMarkup(const TableGrid &grid, bool rtl);

// Rewrites the rows of `table` from the grid: the new rows are built apart
// from the document and put in place with one replace (one compound
// change), so the table is never left half written. The table's own
// attributes stay. False (and nothing changed) when `table` is no TABLE.
bool ReplaceTableRows(engine::Element *table, const TableGrid &grid);

// Points for CSS pixels, as written ("72" for 96 px).
int PixelsToPoints(int px);

} // namespace mirevo

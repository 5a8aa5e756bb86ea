/*
 * Converts between the pane's TableGrid state and TABLE elements in the engine's DOM.
 * ReadTableGrid places each cell in a slot map, then fills a State with texts, merges and the
 * sizes the layout shows. Writing goes through buildRows and fillCell, either into a scratch
 * document for a new table's markup or into a detached TBODY that ReplaceTableRows swaps in under
 * one compound change. PixelsToPoints is the one conversion both sizes pass through.
 */
#include "writing/table/TableMapping.h"

#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "writing/table/CellTextRules.h"

#include <cmath>
#include <memory>

namespace mirevo {

using engine::Document;
using engine::Element;

int PixelsToPoints(int px)
{
    // lround rounds halves away from zero: 96 px gives 72, 23 px gives 17.25 and so 17, and 2 px
    // gives 1.5 and so 2.
    return int(std::lround(px * 0.75));
}

namespace {

// The width a cell's style gives it: the content box, what the cell is
// shown at less its padding and borders.
int contentWidth(Element *cell, engine::RenderedDocument &layout)
{
    const int offset = layout.offsetWidth(cell);
    const engine::ComputedStyle &s = cell->computedStyle();
    // Entries 1 and 3 of the padding and border lists are taken off the shown width.
    const double edges = s.padding[1].resolve(0) + s.padding[3].resolve(0) + s.border[1].width + s.border[3].width;
    return qMax(1, int(std::lround(offset - edges)));
}

} // namespace

TableGrid::State ReadTableGrid(Element *table, engine::RenderedDocument *layout)
{
    TableGrid::State state;
    if (!table || !table->hasTagName(QLatin1StringView("table")))
        return state;
    const engine::ElementList rows = table->rows();
    const int rowCount = int(rows.size());

    struct Placed {
        Element *cell;
        int row, col, rows, cols;
    };
    std::vector<Placed> placed;
    // One row of flags per table row, grown on demand by take; isTaken treats slots past a row's
    // end as free, so rows of unequal length need no padding.
    std::vector<std::vector<char>> taken(static_cast<size_t>(rowCount));
    auto isTaken = [&](int r, int c) { return c < int(taken[size_t(r)].size()) && taken[size_t(r)][size_t(c)]; };
    auto take = [&](int r, int c) {
        auto &line = taken[size_t(r)];
        if (c >= int(line.size()))
            line.resize(size_t(c) + 1, 0);
        line[size_t(c)] = 1;
    };
    int width = 0;
    for (int r = 0; r < rowCount; ++r) {
        int col = 0;
        for (Element *cell : rows[r]->cells()) {
            // Slots already filled by a row span from above are skipped. Example: row 0 holds A
            // with rowspan 2, then B; row 1 holds C. A takes (0,0) and (1,0), and B goes to column
            // 1. In row 1, C skips column 0 and lands in column 1, so the grid is 2 wide.
            while (isTaken(r, col))
                ++col;
            // A span runs into slots a cell above already holds only in a
            // table that overlaps itself; it is cut short there.
            int cols = 1;
            while (cols < cell->colSpan() && !isTaken(r, col + cols))
                ++cols;
            int spanRows = 1;
            // A row span is clipped at the table's last row and stops before the first row where
            // any of its columns is already taken.
            while (spanRows < cell->rowSpan() && r + spanRows < rowCount) {
                bool free = true;
                for (int c = col; c < col + cols && free; ++c)
                    free = !isTaken(r + spanRows, c);
                if (!free)
                    break;
                ++spanRows;
            }
            for (int rr = r; rr < r + spanRows; ++rr)
                for (int c = col; c < col + cols; ++c)
                    take(rr, c);
            placed.push_back({cell, r, col, spanRows, cols});
            col += cols;
            width = qMax(width, col);
        }
    }

    state.rows = rowCount;
    state.cols = width;
    // Row-major: cell (r, c) sits at r * width + c. Slots covered by spans stay empty. A table
    // with no rows gives 0 by 0 and empty lists.
    state.texts.assign(size_t(rowCount) * size_t(width), QString());
    state.columnWidths.assign(size_t(width), TableGrid::DefaultColumnWidth);
    state.rowHeights.assign(size_t(rowCount), TableGrid::DefaultRowHeight);
    std::vector<char> widthFound(size_t(width), 0);
    for (const Placed &p : placed) {
        const QString *formula = p.cell->attributeValue(u"formula");
        // Only a span's base slot gets text, and the formula attribute wins over the shown text,
        // so formulas survive a round trip.
        state.texts[size_t(p.row) * size_t(width) + size_t(p.col)] =
            formula ? *formula : p.cell->innerText().trimmed();
        if (p.rows > 1 || p.cols > 1)
            state.merges.push_back({p.row, p.col, p.row + p.rows - 1, p.col + p.cols - 1});
        // A column's width comes from the first cell in row order that spans only that column.
        // Columns reached only by spanning cells keep DefaultColumnWidth.
        if (layout && p.cols == 1 && !widthFound[size_t(p.col)]) {
            state.columnWidths[size_t(p.col)] = contentWidth(p.cell, *layout);
            widthFound[size_t(p.col)] = 1;
        }
    }
    if (layout) {
        // Each row's height is its TR's shown height; a height of 0 or less keeps
        // DefaultRowHeight.
        for (int r = 0; r < rowCount; ++r)
            if (const int h = layout->offsetHeight(rows[r]); h > 0)
                state.rowHeights[size_t(r)] = h;
    }
    return state;
}

namespace {

// One cell's attributes and content, as both kinds of writing give them.
void fillCell(Element *td, const TableGrid &grid, int row, int col, bool newTable)
{
    // The width is the sum of the pixel widths of every column the merge covers, converted to
    // points once: two 96 px columns give 192 px and so 144pt.
    const CellRect span = grid.mergeAt(row, col);
    int px = 0;
    for (int c = span.left; c <= span.right; ++c)
        px += grid.columnWidth(c);
    const bool formula = grid.isFormula(row, col);
    const QString shown = grid.displayText(row, col);
    const bool rtl = HasRtlCharacter(shown);
    const bool numeric = IsNumberText(shown)
        || (formula && grid.sheet().value(row, col).type == FormulaValue::Number);
    QString style = QStringLiteral("width:%1pt;").arg(PixelsToPoints(px));
    // Numbers and right-to-left text align right in any table. Left alignment is written only into
    // new tables, so other cells of an existing table get no text-align of their own.
    if (numeric || rtl)
        style += QStringLiteral("text-align:right;");
    else if (newTable)
        style += QStringLiteral("text-align:left;");
    td->setAttribute(QStringLiteral("style"), style);
    if (rtl)
        td->setAttribute(QStringLiteral("dir"), QStringLiteral("rtl"));
    if (span.cols() > 1)
        td->setColSpan(span.cols());
    if (span.rows() > 1)
        td->setRowSpan(span.rows());
    if (formula)
        td->setAttribute(QStringLiteral("formula"), grid.text(row, col));
    // An empty cell holds a no-break space so that it keeps a line the
    // caret can go into.
    td->setInnerText(shown.isEmpty() ? QString(QChar(0xA0)) : shown);
}

// The grid's rows as TRs appended to `section` (detached).
void buildRows(Element *section, const TableGrid &grid, bool newTable)
{
    for (int r = 0; r < grid.rowCount(); ++r) {
        Element *tr = section->insertRow(-1);
        tr->setAttribute(QStringLiteral("style"), QStringLiteral("height:%1pt;").arg(PixelsToPoints(grid.rowHeight(r))));
        for (int c = 0; c < grid.columnCount(); ++c) {
            // Cells hidden under a merge get no TD; the base cell's colSpan and rowSpan cover
            // their slots.
            if (grid.isHidden(r, c))
                continue;
            fillCell(tr->insertCell(-1), grid, r, c, newTable);
        }
    }
}

} // namespace

QString NewTableMarkup(const TableGrid &grid, bool rtl)
{
    // Built as a DOM in a scratch document and written out by the
    // serializer, which escapes what the cells hold.
    const auto scratch = Document::fromHtml(QStringLiteral("<body></body>"));
    Element *cover = scratch->createElement(QStringLiteral("div"));
    cover->setAttribute(QStringLiteral("id"), QStringLiteral("tablecover"));
    cover->setAttribute(QStringLiteral("style"), rtl ? QStringLiteral("direction:rtl;") : QStringLiteral("direction:ltr;"));
    Element *table = scratch->createElement(QStringLiteral("table"));
    table->setAttribute(QStringLiteral("id"), QStringLiteral("testtable"));
    table->setAttribute(QStringLiteral("border"), QStringLiteral("0"));
    table->setAttribute(QStringLiteral("style"), rtl ? QStringLiteral("border-collapse: collapse;text-align:right;")
                                                     : QStringLiteral("border-collapse: collapse;text-align:left;"));
    table->setAttribute(QStringLiteral("bordercolor"), QStringLiteral("#000000"));
    Element *body = scratch->createElement(QStringLiteral("tbody"));
    table->appendChild(body);
    cover->appendChild(table);
    buildRows(body, grid, true);
    return QStringLiteral("<br>") + cover->outerHTML() + QStringLiteral("<br>")
        + (rtl ? QStringLiteral("<p dir=rtl name=parablock>&nbsp;</p>") : QStringLiteral("<p dir=ltr name=parablock>&nbsp;</p>"));
}

bool ReplaceTableRows(Element *table, const TableGrid &grid)
{
    if (!table || !table->hasTagName(QLatin1StringView("table")))
        return false;
    Document *doc = table->ownerDocument();
    // Observers hear one change; what is built apart from the tree is no
    // change of the document for the change log.
    Document::CompoundChange change(doc);
    Element *body = doc->createElement(QStringLiteral("tbody"));
    buildRows(body, grid, false);

    // Row holders are collected first and removed afterwards, because removing a node while
    // following nextSibling would lose the walk's place. Children with other tags stay where they
    // are.
    std::vector<engine::Node *> old;
    for (engine::Node *n = table->firstChild(); n; n = n->nextSibling()) {
        const Element *e = n->asElement();
        if (e && (e->hasTagName(QLatin1StringView("tbody")) || e->hasTagName(QLatin1StringView("thead"))
                  || e->hasTagName(QLatin1StringView("tfoot")) || e->hasTagName(QLatin1StringView("tr"))))
            old.push_back(n);
    }
    if (old.empty()) {
        table->appendChild(body);
        return true;
    }
    // The new TBODY takes the place of the first old section or row and the rest are removed, so
    // all the new rows end up in one TBODY.
    old.front()->replaceNode(body);
    for (size_t i = 1; i < old.size(); ++i)
        old[i]->removeNode(true);
    return true;
}

} // namespace mirevo

/*
 * Lays out a table from its row groups, rows and cells. buildGrid gives each cell a row and a
 * column and collects rows and cells. collapseBorders settles each cell's edges when the table
 * collapses borders. measure turns the cells' content widths into per-column minimum, maximum,
 * fixed and percent widths, and layout shares the table's width among the columns, sizes rows from
 * the laid-out cells, and places captions, groups, rows and cells. prepare, intrinsicWidth and
 * layout each rebuild the grid and collapse borders before measuring, since that changes what
 * cells measure. Spacing counts only with separate borders.
 */
#include "engine/layout/TableFormattingContext.h"

#include "engine/layout/LayoutEngine.h"

#include <algorithm>
#include <map>

namespace mirevo::engine::layout {

// Collapsed borders leave no gap between cells, so both spacings are 0 then.
qreal TableFormattingContext::spacingH(const LayoutBox *t) const
{
    return t->style.borderCollapse ? 0 : t->style.borderSpacingH;
}

qreal TableFormattingContext::spacingV(const LayoutBox *t) const
{
    return t->style.borderCollapse ? 0 : t->style.borderSpacingV;
}

void TableFormattingContext::buildGrid(LayoutBox *t, Grid &g)
{
    // occupied[r][c] marks the grid slots already taken, including those held by row spans from
    // rows above.
    std::vector<std::vector<bool>> occupied;
    // spans never reach past the last row, however large they are written
    int totalRows = 0;
    for (auto &group : t->children)
        if (group->type == LayoutBox::Type::RowGroup)
            totalRows += int(group->children.size());
    // Spans are clamped first so occupied stays within the table: a rowspan of 1000 in a 3-row
    // table becomes 3, and 0 or less becomes 1.
    for (auto &group : t->children)
        if (group->type == LayoutBox::Type::RowGroup)
            for (auto &row : group->children)
                for (auto &cell : row->children)
                    cell->rowSpan = qMax(1, qMin(cell->rowSpan, totalRows));
    // r counts rows across all groups, which share one grid.
    int r = 0;
    for (auto &group : t->children) {
        if (group->type != LayoutBox::Type::RowGroup)
            continue;  // the caption
        for (auto &row : group->children) {
            g.rows.push_back(row.get());
            if (int(occupied.size()) <= r)
                occupied.resize(size_t(r) + 1);
            int c = 0;
            for (auto &cell : row->children) {
                auto &u = occupied[size_t(r)];
                // A cell starts at the first free column: after a rowspan of 2 at column 0 in the
                // row above, the next row's first cell goes to column 1.
                while (c < int(u.size()) && u[size_t(c)])
                    ++c;
                cell->row = r;
                cell->col = c;
                // Every slot the cell covers is marked, growing rows and row widths as needed.
                for (int rr = r; rr < r + cell->rowSpan; ++rr) {
                    if (int(occupied.size()) <= rr)
                        occupied.resize(size_t(rr) + 1);
                    auto &ur = occupied[size_t(rr)];
                    if (int(ur.size()) < c + cell->colSpan)
                        ur.resize(size_t(c + cell->colSpan), false);
                    for (int cc = c; cc < c + cell->colSpan; ++cc)
                        ur[size_t(cc)] = true;
                }
                // The next cell starts past this one's columns; g.cols becomes the widest row
                // reached.
                c += cell->colSpan;
                g.cols = qMax(g.cols, c);
                g.cells.push_back(cell.get());
            }
            ++r;
        }
    }
    // row spans never reach past the last row
    for (LayoutBox *cell : g.cells)
        cell->rowSpan = qMax(1, qMin(cell->rowSpan, int(g.rows.size()) - cell->row));
}

void TableFormattingContext::collapseBorders(LayoutBox *t, Grid &g)
{
    // For separate borders or an anonymous table, settled edges are cleared only if some were
    // kept, and nothing else is done.
    if (!t->style.borderCollapse || t->anonymous) {
        // separate borders: nothing settled (left from an earlier style)
        if (used(t).collapsed) {
            used(t).collapsed.reset();
            for (LayoutBox *c : g.cells)
                used(c).collapsed.reset();
        }
        return;
    }
    const int rows = int(g.rows.size());
    // which cell covers each grid position
    std::map<std::pair<int, int>, LayoutBox *> owner;
    // owner maps each slot to the cell covering it, so neighbours can be found across spans.
    for (LayoutBox *c : g.cells)
        for (int r = c->row; r < c->row + c->rowSpan; ++r)
            for (int k = c->col; k < c->col + c->colSpan; ++k)
                owner[{r, k}] = c;
    auto cellAt = [&](int r, int k) -> LayoutBox * {
        auto it = owner.find({r, k});
        return it == owner.end() ? nullptr : it->second;
    };
    struct Edge
    {
        float w;
        BorderStyle s;
        QColor c;
    };
    auto edge = [](const BoxStyle &st, int side) {
        return Edge{st.usedBorder(side), st.border[side].style, st.usedBorderColor(side)};
    };
    // Ties keep a, so equal widths keep the first edge's style and colour.
    auto wider = [](const Edge &a, const Edge &b) { return b.w > a.w ? b : a; };
    const BoxStyle &ts = t->style;
    // columns run from the start side: the right in a right-to-left table
    const int startSide = ts.isRtl() ? SideRight : SideLeft;
    const int endSide = ts.isRtl() ? SideLeft : SideRight;
    // Each shared edge goes to one cell. A top or start edge with a cell before it gets width 0,
    // and the cell before takes the wider of both as its bottom or end edge. For example, a 1px
    // end border beside a 3px start one gives this cell a 3px end edge and the neighbour a start
    // edge of 0. Edges on the grid's outside take the table's border when it is wider.
    for (LayoutBox *c : g.cells) {
        Edge e[4] = {edge(c->style, SideTop), edge(c->style, SideRight), edge(c->style, SideBottom),
                     edge(c->style, SideLeft)};
        // each shared edge is drawn once: by the cell above, or before
        if (c->row == 0)
            e[SideTop] = wider(e[SideTop], edge(ts, SideTop));
        else if (cellAt(c->row - 1, c->col))
            e[SideTop].w = 0;
        if (c->col == 0)
            e[startSide] = wider(e[startSide], edge(ts, startSide));
        else if (cellAt(c->row, c->col - 1))
            e[startSide].w = 0;
        if (c->col + c->colSpan >= g.cols)
            e[endSide] = wider(e[endSide], edge(ts, endSide));
        else if (LayoutBox *n = cellAt(c->row, c->col + c->colSpan))
            e[endSide] = wider(e[endSide], edge(n->style, startSide));
        if (c->row + c->rowSpan >= rows)
            e[SideBottom] = wider(e[SideBottom], edge(ts, SideBottom));
        else if (LayoutBox *n = cellAt(c->row + c->rowSpan, c->col))
            e[SideBottom] = wider(e[SideBottom], edge(n->style, SideTop));
        CollapsedBorders settled;
        // Edges of width 0 get style None, so nothing is drawn for them.
        for (int i = 0; i < 4; ++i)
            settled.edge[i] = {e[i].w, e[i].w > 0 ? e[i].s : BorderStyle::None, e[i].c};
        std::unique_ptr<CollapsedBorders> &kept = used(c).collapsed;
        // Unchanged edges leave the cell alone; changed ones mark its measurements stale, but a
        // first settling does not.
        if (kept && *kept == settled)
            continue;
        // a neighbour's border changed this cell's: what it measured is old
        if (kept)
            c->intrinsicStale = true;
        kept = std::make_unique<CollapsedBorders>(settled);
    }
    if (!used(t).collapsed) {
        // the table's own borders went to its cells, and it has no padding
        used(t).collapsed = std::make_unique<CollapsedBorders>();
        used(t).collapsed->tableItself = true;
    }
}

// Single-column cells go straight to their column. min and max take the largest content widths,
// fixed takes the largest px width plus the cell's borders and padding, and percent takes the
// largest percent. Cells spanning columns are held back.
TableFormattingContext::Columns TableFormattingContext::measure(LayoutBox *t, Grid &g)
{
    Columns cols;
    const size_t n = size_t(g.cols);
    cols.min.assign(n, 0);
    cols.max.assign(n, 0);
    cols.fixed.assign(n, 0);
    cols.percent.assign(n, 0);
    const qreal sp = spacingH(t);
    std::vector<LayoutBox *> spanning;
    for (LayoutBox *c : g.cells) {
        const qreal mn = m_engine.minContentWidth(c);
        const qreal mx = m_engine.maxContentWidth(c);
        const size_t i = size_t(c->col);
        const qreal bp = m_engine.horizontalExtras(c);
        if (c->colSpan > 1) {
            spanning.push_back(c);
            continue;
        }
        cols.min[i] = qMax(cols.min[i], mn);
        cols.max[i] = qMax(cols.max[i], mx);
        if (c->style.width.type == CssLength::Px)
            cols.fixed[i] = qMax(cols.fixed[i], qreal(c->style.width.value) + bp);
        else if (c->style.width.type == CssLength::Percent)
            cols.percent[i] = qMax(cols.percent[i], qreal(c->style.width.value));
    }
    // narrower spans first, so wider ones see the columns they settled; what
    // a spanning cell needs beyond its columns goes to them in proportion
    // to their preferred widths, as browsers share it
    std::stable_sort(spanning.begin(), spanning.end(),
                     [](const LayoutBox *x, const LayoutBox *y) { return x->colSpan < y->colSpan; });
    // For example, a cell with a max-content of 600 across auto columns with max 100 and 300 and
    // no spacing exceeds their 400 by 200, which goes out as 50 and 150. If any spanned column is
    // auto, only auto columns take a share; when all weights are 0, the share is equal.
    for (LayoutBox *c : spanning) {
        const qreal mn = m_engine.minContentWidth(c);
        const qreal mx = m_engine.maxContentWidth(c);
        const size_t a = size_t(c->col), b = size_t(qMin(g.cols, c->col + c->colSpan));
        // columns of a set width take a share only when all of them have one
        bool anyAuto = false;
        for (size_t i = a; i < b; ++i)
            anyAuto = anyAuto || (cols.fixed[i] == 0 && cols.percent[i] == 0);
        auto takes = [&](size_t i) { return !anyAuto || (cols.fixed[i] == 0 && cols.percent[i] == 0); };
        qreal sumMin = sp * qreal(b - a - 1), sumMax = sumMin, weights = 0;
        size_t takers = 0;
        for (size_t i = a; i < b; ++i) {
            sumMin += cols.min[i];
            sumMax += qMax(cols.max[i], cols.fixed[i]);
            if (takes(i)) {
                weights += qMax(cols.max[i], cols.fixed[i]);
                ++takers;
            }
        }
        auto share = [&](size_t i) {
            if (!takes(i))
                return qreal(0);
            return weights > 0 ? qMax(cols.max[i], cols.fixed[i]) / weights : 1 / qreal(takers);
        };
        if (mn > sumMin)
            for (size_t i = a; i < b; ++i)
                cols.min[i] += (mn - sumMin) * share(i);
        if (mx > sumMax) {
            // Growth is worked out before any max changes, since share reads cols.max.
            std::vector<qreal> grow(b - a);
            for (size_t i = a; i < b; ++i)
                grow[i - a] = (mx - sumMax) * share(i);
            for (size_t i = a; i < b; ++i)
                cols.max[i] += grow[i - a];
        }
        if (c->style.width.type == CssLength::Px) {
            const qreal bp = m_engine.horizontalExtras(c);
            const qreal want = c->style.width.value + bp;
            qreal sumFixed = sp * qreal(b - a - 1);
            for (size_t i = a; i < b; ++i)
                sumFixed += cols.fixed[i];
            if (want > sumFixed)
                for (size_t i = a; i < b; ++i)
                    if (cols.fixed[i] == 0 && cols.percent[i] == 0)
                        cols.fixed[i] = 0;  // spread below as auto columns
        }
    }
    // widths given by COL elements
    for (size_t i = 0; i < n && i < t->givenColumnWidths.size(); ++i) {
        // A COL width applies only to a column that no cell gave a width.
        const CssLength &w = t->givenColumnWidths[i];
        if (w.type == CssLength::Px && cols.fixed[i] == 0 && cols.percent[i] == 0)
            cols.fixed[i] = w.value;
        else if (w.type == CssLength::Percent && cols.fixed[i] == 0 && cols.percent[i] == 0)
            cols.percent[i] = w.value;
    }
    // max is raised to at least min, and a fixed column is widened to its min rather than crush
    // its content.
    for (size_t i = 0; i < n; ++i) {
        cols.max[i] = qMax(cols.max[i], cols.min[i]);
        if (cols.fixed[i] > 0)
            cols.fixed[i] = qMax(cols.fixed[i], cols.min[i]);
    }
    return cols;
}

// Separate borders need nothing here unless edges were settled earlier and must be cleared.
void TableFormattingContext::prepare(LayoutBox *t)
{
    if ((!t->style.borderCollapse || t->anonymous) && !used(t).collapsed)
        return;
    Grid g;
    buildGrid(t, g);
    collapseBorders(t, g);
}

// Sums each column's min, or for max its fixed width else its max, plus n + 1 spacings and the
// table's borders and padding.
qreal TableFormattingContext::intrinsicWidth(LayoutBox *t, bool max)
{
    Grid g;
    buildGrid(t, g);
    collapseBorders(t, g);
    const Columns cols = measure(t, g);
    qreal w = spacingH(t) * (g.cols + 1);
    qreal pctSum = 0, nonPct = 0;
    // Example of the percent rule below: other columns totalling 300 with percent columns summing
    // to 25 need 300 * 100 / 75 = 400.
    for (int i = 0; i < g.cols; ++i) {
        const size_t k = size_t(i);
        qreal c = max ? (cols.fixed[k] > 0 ? cols.fixed[k] : cols.max[k]) : cols.min[k];
        w += c;
        if (cols.percent[k] > 0)
            pctSum += cols.percent[k];
        else
            nonPct += c;
    }
    // percent columns need room for the rest at their share
    if (max && pctSum > 0 && pctSum < 100)
        w = qMax(w, nonPct * 100 / (100 - pctSum));
    w += m_engine.horizontalExtras(t);
    return w;
}

qreal TableFormattingContext::borderBoxWidth(LayoutBox *t, const WidthInput &in)
{
    const BoxStyle &s = t->style;
    if (t->rotated())
        return FormattingContext::borderBoxWidth(t, in);
    // never narrower than its cells need, whatever its width says
    if (!s.width.isAuto() && !(s.width.type == CssLength::Percent && in.cbWidth < 0))
        return qMax(s.width.resolve(in.cbWidth), m_engine.minContentWidth(t));
    // Auto width shrinks to fit: room of 500, min-content 200 and max-content 400 give 400.
    const qreal avail = qMax<qreal>(0, in.cbWidth - in.marginLeft - in.marginRight);
    return qMin(qMax(m_engine.minContentWidth(t), avail), m_engine.maxContentWidth(t));
}

void TableFormattingContext::layout(LayoutBox *t, const LayoutInput &in)
{
    const qreal cbHeight = in.cbHeight;
    Grid g;
    buildGrid(t, g);
    collapseBorders(t, g);
    // collapsed borders belong to the cells now
    for (int i = 0; i < 4; ++i) {
        // Borders come from the engine's borderWidth; with collapsed borders, the table keeps no
        // padding.
        used(t).border[i] = m_engine.borderWidth(t, i);
        if (t->style.borderCollapse)
            used(t).padding[i] = 0;
    }
    const qreal sh = spacingH(t), sv = spacingV(t);
    const Columns cols = measure(t, g);
    const size_t n = size_t(g.cols);
    const qreal bpl = used(t).border[SideLeft] + used(t).padding[SideLeft];
    const qreal bpr = used(t).border[SideRight] + used(t).padding[SideRight];
    const qreal bpt = used(t).border[SideTop] + used(t).padding[SideTop];
    const qreal bpb = used(t).border[SideBottom] + used(t).padding[SideBottom];
    // This is the room for columns: width 500, 2px of border and padding on each side, 3 columns
    // and spacing 2 give 500 - 4 - 8 = 488.
    qreal avail = used(t).width - bpl - bpr - sh * qreal(n + 1);

    // column widths
    std::vector<qreal> w(n, 0);
    qreal assigned = 0;
    // In the first pass, fixed columns take their width, percent columns take their share of avail
    // but no less than min, and auto columns take their min.
    for (size_t i = 0; i < n; ++i) {
        if (cols.fixed[i] > 0)
            w[i] = cols.fixed[i];
        else if (cols.percent[i] > 0)
            w[i] = qMax(cols.min[i], avail * cols.percent[i] / 100);
        else
            w[i] = cols.min[i];
        assigned += w[i];
    }
    qreal rest = avail - assigned;
    // For example, with rest 100 and auto columns 60 and 140 short of their max, each gets half
    // its gap: 30 and 70.
    if (rest > 0) {
        // auto columns grow towards their preferred width first
        qreal want = 0;
        for (size_t i = 0; i < n; ++i)
            if (cols.fixed[i] == 0 && cols.percent[i] == 0)
                want += cols.max[i] - w[i];
        if (want > 0) {
            const qreal give = qMin(rest, want);
            for (size_t i = 0; i < n; ++i)
                if (cols.fixed[i] == 0 && cols.percent[i] == 0)
                    w[i] += give * (cols.max[i] - w[i]) / want;
            rest -= give;
        }
    }
    // Residues under 0.01 are ignored. Leftover width goes to auto columns, else to non-percent
    // ones, else to all, in proportion to their widths, or evenly when those are all 0.
    if (rest > 0.01) {
        // what is left goes to the auto columns, else to every column
        std::vector<size_t> targets;
        for (size_t i = 0; i < n; ++i)
            if (cols.fixed[i] == 0 && cols.percent[i] == 0)
                targets.push_back(i);
        if (targets.empty())
            for (size_t i = 0; i < n; ++i)
                if (cols.percent[i] == 0)
                    targets.push_back(i);
        if (targets.empty())
            for (size_t i = 0; i < n; ++i)
                targets.push_back(i);
        qreal total = 0;
        for (size_t i : targets)
            total += w[i];
        for (size_t i : targets)
            w[i] += total > 0 ? rest * w[i] / total : rest / qreal(targets.size());
    } else if (rest < -0.01) {
        // the table grows past its width rather than crush its cells
        used(t).width += -rest;
    }
    used(t).columnX.assign(n, 0);
    used(t).columnWidths = w;
    // columnX starts past the left border, the padding and one spacing, and each column adds its
    // width and a spacing. Right-to-left tables mirror each x: width 500, x 10 and w 100 give 390.
    qreal x = bpl + sh;
    for (size_t i = 0; i < n; ++i) {
        used(t).columnX[i] = x;
        x += w[i] + sh;
    }
    // right-to-left tables put their first column at the right
    if (t->style.isRtl())
        for (size_t i = 0; i < n; ++i)
            used(t).columnX[i] = used(t).width - used(t).columnX[i] - w[i];

    // cells
    const size_t rows = g.rows.size();
    std::vector<qreal> rowH(rows, 0);
    // Rows with a px height start from that height; cells can only raise it.
    for (size_t r = 0; r < rows; ++r) {
        const BoxStyle &rs = g.rows[r]->style;
        if (rs.height.type == CssLength::Px)
            rowH[r] = rs.height.value;
    }
    std::vector<qreal> contentH(g.cells.size(), 0);
    for (size_t k = 0; k < g.cells.size(); ++k) {
        LayoutBox *c = g.cells[k];
        const size_t a = size_t(c->col), b = size_t(qMin(g.cols, c->col + c->colSpan));
        qreal cw = sh * qreal(b - a - 1);
        for (size_t i = a; i < b; ++i)
            cw += w[i];
        // Each cell is laid out at the width of its spanned columns plus the spacings between
        // them; only single-row cells raise their row here.
        m_engine.layoutWithWidth(c, cw, -1);
        contentH[k] = used(c).height;
        if (c->rowSpan == 1)
            rowH[size_t(c->row)] = qMax(rowH[size_t(c->row)], used(c).height);
    }
    // what a cell spanning rows needs beyond them goes to its rows in
    // proportion to their heights, shorter spans first, as browsers share it
    std::vector<LayoutBox *> tall;
    for (LayoutBox *c : g.cells)
        if (c->rowSpan > 1)
            tall.push_back(c);
    std::stable_sort(tall.begin(), tall.end(),
                     [](const LayoutBox *x, const LayoutBox *y) { return x->rowSpan < y->rowSpan; });
    // For example, rows of 20 and 60 under a cell of 120 with no spacing leave 40, shared as 10
    // and 30.
    for (LayoutBox *c : tall) {
        const size_t a = size_t(c->row), b = qMin(rows, a + size_t(c->rowSpan));
        qreal heights = 0;
        for (size_t r = a; r < b; ++r)
            heights += rowH[r];
        const qreal excess = used(c).height - heights - sv * qreal(b - a - 1);
        if (excess <= 0 || b <= a)
            continue;
        for (size_t r = a; r < b; ++r)
            rowH[r] += excess * (heights > 0 ? rowH[r] / heights : 1 / qreal(b - a));
    }
    qreal gridH = sv * qreal(rows + 1);
    for (qreal h : rowH)
        gridH += h;
    // A taller set height is split evenly over the rows; a percent height counts only when the
    // containing block height is not negative.
    if (t->style.height.type == CssLength::Px || (t->style.height.type == CssLength::Percent && cbHeight >= 0)) {
        const qreal want = t->style.height.resolve(cbHeight) - bpt - bpb;
        if (want > gridH && rows > 0) {
            const qreal extra = (want - gridH) / qreal(rows);
            for (qreal &h : rowH)
                h += extra;
            gridH = want;
        }
    }
    // captions sit above the grid, as wide as the table
    qreal captionH = 0;
    // Captions stack from the top, each as wide as the table less its margins.
    for (auto &c : t->children) {
        if (c->type == LayoutBox::Type::RowGroup)
            continue;
        m_engine.resolveBoxModel(c.get(), used(t).width);
        const qreal w = used(t).width - used(c.get()).margin[SideLeft] - used(c.get()).margin[SideRight];
        m_engine.layoutWithWidth(c.get(), w, -1);
        used(c.get()).x = used(c.get()).margin[SideLeft];
        used(c.get()).y = captionH + used(c.get()).margin[SideTop];
        captionH += used(c.get()).height + used(c.get()).margin[SideTop] + used(c.get()).margin[SideBottom];
    }
    std::vector<qreal> rowY(rows, 0);
    // Rows start below the captions, the top border and padding, and one spacing.
    qreal y = captionH + bpt + sv;
    for (size_t r = 0; r < rows; ++r) {
        rowY[r] = y;
        y += rowH[r] + sv;
    }

    // boxes: groups and rows span the grid's width
    const qreal innerX = bpl, innerW = used(t).width - bpl - bpr;
    size_t r = 0;
    for (auto &group : t->children) {
        if (group->type != LayoutBox::Type::RowGroup)
            continue;
        used(group.get()).x = innerX;
        used(group.get()).width = innerW;
        const size_t first = r;
        for (auto &row : group->children) {
            used(row.get()).x = 0;
            used(row.get()).width = innerW;
            // A row's y is relative to its group, which sits at its first row's y; an empty group
            // sits at the top of the grid area with height 0.
            used(row.get()).y = rowY[r] - (first < rows ? rowY[first] : 0);
            used(row.get()).height = rowH[r];
            // Rows and groups are placed here, so their layout flags are cleared.
            row->needsLayout = row->childNeedsLayout = false;
            ++r;
        }
        used(group.get()).y = first < rows ? rowY[first] : captionH + bpt;
        used(group.get()).height = r > first ? rowY[r - 1] + rowH[r - 1] - rowY[first] : 0;
        group->needsLayout = group->childNeedsLayout = false;
        for (auto &row : group->children) {
            for (auto &cell : row->children) {
                const size_t a = size_t(cell->row), b = qMin(rows, a + size_t(cell->rowSpan));
                qreal h = sv * qreal(b - a - 1);
                for (size_t rr = a; rr < b; ++rr)
                    h += rowH[rr];
                // Right-to-left cells take their last column's x, which is the leftmost once
                // mirrored; x is relative to the row, hence the subtraction of innerX.
                const size_t lastCol = size_t(qMin(int(n), cell->col + cell->colSpan)) - 1;
                used(cell.get()).x = (t->style.isRtl() ? used(t).columnX[lastCol] : used(t).columnX[size_t(cell->col)]) - innerX;
                used(cell.get()).y = rowY[a] - (used(group.get()).y + used(row.get()).y);
                // a set height is room to align the content in, not content
                const qreal natural = used(cell.get()).flowHeight + used(cell.get()).border[SideTop] + used(cell.get()).border[SideBottom]
                    + used(cell.get()).padding[SideTop] + used(cell.get()).padding[SideBottom];
                used(cell.get()).height = h;
                qreal shift = 0;
                VerticalAlign va = cell->style.verticalAlign;
                // Vertical alignment moves the content, not the box: h 100 and a natural height of
                // 60 shift it 20 for middle and 40 for bottom. Children and atomic inlines are
                // moved, and the shift is recorded.
                if (va == VerticalAlign::Middle)
                    shift = (h - natural) / 2;
                else if (va == VerticalAlign::Bottom)
                    shift = h - natural;
                if (shift > 0) {
                    used(cell.get()).contentShiftY = shift;
                    for (auto &c : cell->children)
                        used(c.get()).y += shift;
                    if (cell->inlines)
                        for (auto &a2 : cell->inlines->atomics)
                            used(a2.get()).y += shift;
                }
                // contentHeight is raised to at least the cell's full height.
                used(cell.get()).contentHeight = qMax(used(cell.get()).contentHeight, h);
            }
        }
    }
    // cells moved and stretched after their own pass; rows and groups have
    // none: their reach from where everything is now
    for (auto &group : t->children) {
        if (group->type != LayoutBox::Type::RowGroup)
            continue;
        for (auto &row : group->children) {
            for (auto &cell : row->children)
                m_engine.computeHitReach(cell.get());
            m_engine.computeHitReach(row.get());
        }
        m_engine.computeHitReach(group.get());
    }
    // The table's height is its captions, top border and padding, the grid, and the bottom border
    // and padding.
    used(t).height = captionH + bpt + gridH + bpb;
    used(t).lastAvailableWidth = used(t).width;
    used(t).contentWidth = used(t).width;
    used(t).contentHeight = used(t).height;
}

} // namespace mirevo::engine::layout

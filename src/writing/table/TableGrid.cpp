/*
 * TableGrid owns the sheet (typed texts and computed values), a list of merge rectangles, column
 * widths, row heights and an undo stack. Typing into one cell becomes a CellCommand that holds the
 * old and new text. Structural edits capture a State first, change the grid in place, recalculate
 * and emit structureChanged and/or cellsChanged. They then push a StateCommand holding that
 * earlier state and the current one. Merges are kept from overlapping: merge grows its rectangle
 * over the merges it touches and replaces them, and apply drops clipped merges that overlap one
 * already kept.
 */
#include "writing/table/TableGrid.h"

#include "writing/table/CellTextRules.h"

#include <QCollator>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <numeric>

namespace mirevo {

class TableGrid::CellCommand : public QUndoCommand {
public:
    CellCommand(TableGrid &grid, int row, int col, QString before, QString after)
        : QUndoCommand(QStringLiteral("Typing")), m_grid(grid), m_row(row), m_col(col), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    // QUndoStack::push calls redo at once, so pushing this command is what writes the text.
    // setTextNow recalculates and emits for each step.
    void redo() override { m_grid.setTextNow(m_row, m_col, m_after); }
    void undo() override { m_grid.setTextNow(m_row, m_col, m_before); }

private:
    TableGrid &m_grid;
    int m_row, m_col;
    QString m_before, m_after;
};

// Structural edits keep the whole state before and after: the grids a
// writer builds are small, and one snapshot is simpler than an inverse
// for every kind of change.
class TableGrid::StateCommand : public QUndoCommand {
public:
    StateCommand(TableGrid &grid, const QString &caption, State before, State after)
        : QUndoCommand(caption), m_grid(grid), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void redo() override
    {
        // Structural edits change the grid before pushing, so the redo that push makes at once is
        // skipped. Later redos restore m_after.
        if (m_applied) {
            m_applied = false; // the edit itself already made this state
            return;
        }
        m_grid.apply(m_after);
    }
    void undo() override { m_grid.apply(m_before); }

private:
    TableGrid &m_grid;
    State m_before, m_after;
    bool m_applied = true;
};

TableGrid::TableGrid(int rows, int cols, QObject *parent)
    : QObject(parent), m_sheet(rows, cols), m_widths(size_t(qMax(0, cols)), DefaultColumnWidth),
      m_heights(size_t(qMax(0, rows)), DefaultRowHeight), m_undo(new QUndoStack(this))
{
}

TableGrid::~TableGrid() = default;

CellRect TableGrid::mergeAt(int row, int col) const
{
    // This is a linear scan. A cell in no merge is its own 1×1 rectangle.
    for (const CellRect &m : m_merges)
        if (m.contains(row, col))
            return m;
    return CellRect::single(row, col);
}

bool TableGrid::isHidden(int row, int col) const
{
    const CellRect m = mergeAt(row, col);
    // A cell is hidden when a merge covers it but it is not that merge's top-left base. For
    // example, with B2:C3 merged, C3 is hidden and B2 is not.
    return m.top != row || m.left != col;
}

CellRect TableGrid::coverMerges(CellRect rect) const
{
    // The loop repeats until nothing grows, since taking in one merge can reach another. For
    // example, A1 with merges A1:B2 and B2:C3 grows to A1:B2, then to A1:C3.
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellRect &m : m_merges) {
            if (m.intersects(rect)) {
                const CellRect u = rect.united(m);
                if (!(u == rect)) {
                    rect = u;
                    grown = true;
                }
            }
        }
    }
    return rect;
}

int TableGrid::columnWidth(int col) const
{
    return col >= 0 && col < int(m_widths.size()) ? m_widths[size_t(col)] : DefaultColumnWidth;
}

int TableGrid::rowHeight(int row) const
{
    return row >= 0 && row < int(m_heights.size()) ? m_heights[size_t(row)] : DefaultRowHeight;
}

void TableGrid::setColumnWidth(int col, int px)
{
    // There is no signal and no undo step, so header drags change sizes quietly. Sizes below 1 px
    // are ignored.
    if (col < 0 || col >= int(m_widths.size()) || px < 1 || m_widths[size_t(col)] == px)
        return;
    m_widths[size_t(col)] = px;
}

void TableGrid::setRowHeight(int row, int px)
{
    if (row < 0 || row >= int(m_heights.size()) || px < 1 || m_heights[size_t(row)] == px)
        return;
    m_heights[size_t(row)] = px;
}

void TableGrid::setAllColumnWidths(int px)
{
    // Not undoable. The width is clamped to at least 1 px.
    std::fill(m_widths.begin(), m_widths.end(), qMax(1, px));
    emit structureChanged();
}

TableGrid::State TableGrid::state() const
{
    return {rowCount(), columnCount(), m_sheet.texts(), m_merges, m_widths, m_heights};
}

void TableGrid::apply(const State &s)
{
    // Merges are clipped to the new bounds. One that ends up a single cell, or that overlaps a
    // merge kept earlier, is dropped. For example, rows 2..5 in a 4-row grid become 2..3.
    m_sheet.reset(s.rows, s.cols, s.texts);
    m_merges.clear();
    const CellRect all{0, 0, rowCount() - 1, columnCount() - 1};
    for (const CellRect &m : s.merges) {
        const CellRect r{qMax(m.top, all.top), qMax(m.left, all.left), qMin(m.bottom, all.bottom), qMin(m.right, all.right)};
        const bool overlaps = std::any_of(m_merges.begin(), m_merges.end(), [&](const CellRect &o) { return o.intersects(r); });
        if (!r.isEmpty() && (r.rows() > 1 || r.cols() > 1) && !overlaps)
            m_merges.push_back(r);
    }
    // Sizes start at the default, so entries missing from the snapshot stay default. Stored values
    // below 1 become 1.
    m_widths.assign(size_t(columnCount()), DefaultColumnWidth);
    m_heights.assign(size_t(rowCount()), DefaultRowHeight);
    for (size_t i = 0; i < m_widths.size() && i < s.columnWidths.size(); ++i)
        m_widths[i] = qMax(1, s.columnWidths[i]);
    for (size_t i = 0; i < m_heights.size() && i < s.rowHeights.size(); ++i)
        m_heights[i] = qMax(1, s.rowHeights[i]);
    // Recalculating before the signals means listeners read current values.
    m_sheet.recalculate();
    emit structureChanged();
    emit cellsChanged();
}

void TableGrid::load(const State &state)
{
    // Undo history is cleared, so undo cannot step back past the loaded state.
    m_undo->clear();
    apply(state);
}

void TableGrid::recalculate()
{
    m_sheet.recalculate();
}

void TableGrid::pushState(const QString &caption, const State &before)
{
    // state() here is the grid after the edit; the caller supplies the state from before it.
    m_undo->push(new StateCommand(*this, caption, before, state()));
}

void TableGrid::setTextNow(int row, int col, const QString &text)
{
    m_sheet.setText(row, col, text);
    m_sheet.recalculate();
    emit cellsChanged();
}

void TableGrid::setText(int row, int col, const QString &text)
{
    // Cells outside the grid, hidden cells and unchanged text make no undo step.
    if (!m_sheet.contains(row, col) || isHidden(row, col) || m_sheet.text(row, col) == text)
        return;
    m_undo->push(new CellCommand(*this, row, col, m_sheet.text(row, col), text));
}

void TableGrid::mergeNow(CellRect rect)
{
    // The base cell keeps its text; when it has none it takes the first
    // text of the merged cells, read row by row. The others are cleared.
    QString keep = m_sheet.text(rect.top, rect.left);
    for (int r = rect.top; r <= rect.bottom; ++r) {
        for (int c = rect.left; c <= rect.right; ++c) {
            // For example, merging A1:B1 with A1 empty and B1 "x" leaves "x" in A1 and clears B1.
            if (keep.isEmpty())
                keep = m_sheet.text(r, c);
            m_sheet.setText(r, c, QString());
        }
    }
    m_sheet.setText(rect.top, rect.left, keep);
    // merge() has already grown rect over every merge it touches, so those are replaced by it.
    std::erase_if(m_merges, [&](const CellRect &m) { return m.intersects(rect); });
    m_merges.push_back(rect);
}

bool TableGrid::merge(const CellRect &selection)
{
    const CellRect all{0, 0, rowCount() - 1, columnCount() - 1};
    // The selection is clipped to the grid before growing, so negative or oversize edges cannot
    // reach the sheet.
    CellRect rect{qMax(selection.top, 0), qMax(selection.left, 0), qMin(selection.bottom, all.bottom),
                  qMin(selection.right, all.right)};
    if (rect.isEmpty())
        return false;
    rect = coverMerges(rect);
    // A single cell, or a rectangle equal to an existing merge, is refused with no undo step.
    if (rect.rows() == 1 && rect.cols() == 1)
        return false;
    if (std::find(m_merges.begin(), m_merges.end(), rect) != m_merges.end())
        return false;
    const State before = state();
    mergeNow(rect);
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Merge"), before);
    return true;
}

bool TableGrid::split(int row, int col)
{
    const auto it = std::find_if(m_merges.begin(), m_merges.end(), [&](const CellRect &m) { return m.contains(row, col); });
    if (it == m_merges.end())
        return false;
    const State before = state();
    // Hidden cells were emptied at merge time and stay empty. Texts do not change, so cellsChanged
    // is not emitted.
    m_merges.erase(it);
    emit structureChanged();
    pushState(QStringLiteral("Split"), before);
    return true;
}

namespace {

// One edge of a merge after lines were inserted or removed at `at`.
bool shiftSpan(int &lo, int &hi, int at, int delta)
{
    // On insert, edges at or past `at` move by delta. For example, inserting 2 rows at 3 turns a
    // merge on rows 2..4 into 2..6, and one on rows 3..4 into 5..6.
    if (delta > 0) {
        if (lo >= at)
            lo += delta;
        if (hi >= at)
            hi += delta;
        return true;
    }
    const int n = -delta;
    // On removal of rows [at, at+n), edges inside the band snap to its borders. For example, at 3
    // with n 2 turns 2..5 into 2..3, while 3..4 becomes 3..2 and is dropped.
    const int newLo = lo < at ? lo : lo >= at + n ? lo - n : at;
    const int newHi = hi < at ? hi : hi >= at + n ? hi - n : at - 1;
    lo = newLo;
    hi = newHi;
    return hi >= lo;
}

void shiftMerges(std::vector<CellRect> &merges, bool rows, int at, int delta)
{
    std::vector<CellRect> out;
    for (CellRect m : merges) {
        const bool kept = rows ? shiftSpan(m.top, m.bottom, at, delta) : shiftSpan(m.left, m.right, at, delta);
        // Merges that shrink to one cell are dropped as well.
        if (kept && (m.rows() > 1 || m.cols() > 1))
            out.push_back(m);
    }
    merges = std::move(out);
}

} // namespace

void TableGrid::insertRowsNow(int at, int count)
{
    m_sheet.insertRows(at, count);
    // The caller must keep `at` in 0..rowCount for this vector insert.
    m_heights.insert(m_heights.begin() + at, size_t(count), DefaultRowHeight);
    shiftMerges(m_merges, true, at, count);
}

void TableGrid::insertRows(int at, int count)
{
    // An out-of-range `at` is clamped, so rows are appended at most. A count of zero or less makes
    // no undo step.
    at = std::clamp(at, 0, rowCount());
    if (count <= 0)
        return;
    const State before = state();
    insertRowsNow(at, count);
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Insert Row"), before);
}

void TableGrid::removeRows(int at, int count)
{
    if (at < 0 || at >= rowCount() || count <= 0)
        return;
    // count is clipped to the rows that remain below `at`.
    count = qMin(count, rowCount() - at);
    const State before = state();
    // A merge whose base row goes keeps its text in its new top row.
    std::vector<std::pair<CellRect, QString>> moved;
    for (const CellRect &m : m_merges)
        if (m.top >= at && m.top < at + count && m.bottom >= at + count)
            moved.push_back({m, m_sheet.text(m.top, m.left)});
    for (const auto &[m, text] : moved)
        m_sheet.setText(at + count, m.left, text);
    m_sheet.removeRows(at, count);
    m_heights.erase(m_heights.begin() + at, m_heights.begin() + at + count);
    shiftMerges(m_merges, true, at, -count);
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Delete Row"), before);
}

void TableGrid::insertColumns(int at, int count)
{
    at = std::clamp(at, 0, columnCount());
    if (count <= 0)
        return;
    const State before = state();
    m_sheet.insertColumns(at, count);
    m_widths.insert(m_widths.begin() + at, size_t(count), DefaultColumnWidth);
    shiftMerges(m_merges, false, at, count);
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Insert Column"), before);
}

void TableGrid::removeColumns(int at, int count)
{
    if (at < 0 || at >= columnCount() || count <= 0)
        return;
    count = qMin(count, columnCount() - at);
    const State before = state();
    std::vector<std::pair<CellRect, QString>> moved;
    // The same rule as for rows, applied to columns: the text moves to the first column after the
    // band.
    for (const CellRect &m : m_merges)
        if (m.left >= at && m.left < at + count && m.right >= at + count)
            moved.push_back({m, m_sheet.text(m.top, m.left)});
    for (const auto &[m, text] : moved)
        m_sheet.setText(m.top, at + count, text);
    m_sheet.removeColumns(at, count);
    m_widths.erase(m_widths.begin() + at, m_widths.begin() + at + count);
    shiftMerges(m_merges, false, at, -count);
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Delete Column"), before);
}

void TableGrid::clear(const CellRect &rect, const QString &caption)
{
    const State before = state();
    bool changed = false;
    // The rectangle is clipped to the grid. If no cell had text, no undo step is pushed.
    for (int r = qMax(0, rect.top); r <= qMin(rect.bottom, rowCount() - 1); ++r) {
        for (int c = qMax(0, rect.left); c <= qMin(rect.right, columnCount() - 1); ++c) {
            if (!m_sheet.text(r, c).isEmpty()) {
                m_sheet.setText(r, c, QString());
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    recalculate();
    emit cellsChanged();
    pushState(caption, before);
}

int TableGrid::sum(const CellRect &rect)
{
    // The rectangle must lie inside the grid, or -1 is returned. One row below it, each visible
    // column gets a SUM over that column's part of the rectangle, replacing what was there. A row
    // is appended when the rectangle reaches the last row. For example, A1:B3 fills row index 3,
    // and 3 is returned.
    if (rect.isEmpty() || rect.top < 0 || rect.left < 0 || rect.bottom >= rowCount() || rect.right >= columnCount())
        return -1;
    const State before = state();
    const int target = rect.bottom + 1;
    const bool grew = target >= rowCount();
    if (grew)
        insertRowsNow(rowCount(), 1);
    for (int c = rect.left; c <= rect.right; ++c) {
        if (isHidden(target, c))
            continue;
        m_sheet.setText(target, c, QStringLiteral("=SUM(") + RangeText({rect.top, c, rect.bottom, c}) + u')');
    }
    recalculate();
    if (grew)
        emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Sum"), before);
    return target;
}

bool TableGrid::sortRows(int col, bool ascending)
{
    // Fewer than two rows also returns false, so SpreadGrid reports it as refused.
    if (col < 0 || col >= columnCount() || rowCount() < 2)
        return false;
    // Merges spanning rows block sorting. Merges within one row move with that row.
    if (std::any_of(m_merges.begin(), m_merges.end(), [](const CellRect &m) { return m.rows() > 1; }))
        return false;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "item 2" before "item 10"; case is ignored.
    collator.setNumericMode(true);
    struct Key {
        int kind; // 0 number, 1 text, 2 empty
        double number;
        QString text;
    };
    std::vector<Key> keys;
    // Keys come from computed values: numbers, then blank or empty cells, and any other value
    // compares by its shown text.
    for (int r = 0; r < rowCount(); ++r) {
        const FormulaValue &v = m_sheet.value(r, col);
        if (v.type == FormulaValue::Number)
            keys.push_back({0, v.number, {}});
        else if (v.type == FormulaValue::Empty || (v.type == FormulaValue::Text && v.text.trimmed().isEmpty()))
            keys.push_back({2, 0, {}});
        else
            keys.push_back({1, 0, m_sheet.displayText(r, col)});
    }
    std::vector<int> order(static_cast<size_t>(rowCount()));
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal rows in their order. Numbers come before text in ascending order
    // and after it in descending order, and empty cells are always last. For example, 3, "b",
    // empty, 1 sorts ascending to 1, 3, "b", empty.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key &x = keys[size_t(a)];
        const Key &y = keys[size_t(b)];
        if (x.kind == 2 || y.kind == 2)
            return x.kind != 2 && y.kind == 2; // empty cells last either way
        int c = x.kind != y.kind ? x.kind - y.kind
                : x.kind == 0    ? (x.number < y.number ? -1 : x.number > y.number ? 1 : 0)
                                 : collator.compare(x.text, y.text);
        return ascending ? c < 0 : c > 0;
    });
    // If the rows are already in order, the sort succeeds with no undo step.
    if (std::is_sorted(order.begin(), order.end()))
        return true;
    const State before = state();
    // order[i] is the old row that lands at row i. Its inverse gives each merge's new row.
    std::vector<int> newRowOfOld(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRowOfOld[size_t(order[i])] = int(i);
    m_sheet.permuteRows(order);
    std::vector<int> heights(m_heights.size());
    for (size_t i = 0; i < order.size(); ++i)
        heights[i] = m_heights[size_t(order[i])];
    m_heights = std::move(heights);
    for (CellRect &m : m_merges)
        m.top = m.bottom = newRowOfOld[size_t(m.top)];
    recalculate();
    emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Sort"), before);
    return true;
}

void TableGrid::paste(const CellRect &rect, const QString &tabText)
{
    const QList<QStringList> rows = FromTabText(tabText);
    if (rows.isEmpty() || rect.isEmpty() || rect.top < 0 || rect.left < 0)
        return;
    const State before = state();
    int width = 0;
    for (const QStringList &r : rows)
        width = qMax(width, int(r.size()));
    // A single value fills the whole rectangle; otherwise the block is laid from the top-left
    // cell. For example, "5" pasted over A1:B2 fills four cells. The grid grows as needed either
    // way.
    const bool fill = rows.size() == 1 && width == 1;
    const int needRows = fill ? rect.bottom + 1 : rect.top + int(rows.size());
    const int needCols = fill ? rect.right + 1 : rect.left + width;
    bool grew = false;
    if (needRows > rowCount()) {
        insertRowsNow(rowCount(), needRows - rowCount());
        grew = true;
    }
    if (needCols > columnCount()) {
        const int add = needCols - columnCount();
        // Columns are appended at the end, where no merge needs shifting.
        m_widths.insert(m_widths.end(), size_t(add), DefaultColumnWidth);
        m_sheet.insertColumns(columnCount(), add);
        grew = true;
    }
    if (fill) {
        for (int r = rect.top; r <= rect.bottom; ++r)
            for (int c = rect.left; c <= rect.right; ++c)
                if (!isHidden(r, c))
                    m_sheet.setText(r, c, rows[0][0]);
    } else {
        for (int i = 0; i < int(rows.size()); ++i)
            for (int j = 0; j < int(rows[i].size()); ++j)
                if (!isHidden(rect.top + i, rect.left + j))
                    m_sheet.setText(rect.top + i, rect.left + j, rows[i][j]);
    }
    recalculate();
    if (grew)
        emit structureChanged();
    emit cellsChanged();
    pushState(QStringLiteral("Paste"), before);
}

QList<QStringList> TableGrid::cellTexts(const CellRect &rect, bool asTyped) const
{
    QList<QStringList> out;
    for (int r = rect.top; r <= rect.bottom; ++r) {
        QStringList row;
        for (int c = rect.left; c <= rect.right; ++c)
            row << (asTyped ? m_sheet.text(r, c) : m_sheet.displayText(r, c));
        out << row;
    }
    return out;
}

} // namespace mirevo

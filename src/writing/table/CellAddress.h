#pragma once
#include <QString>
#include <QStringView>

namespace mirevo {

// A cell of the table grid by 0-based row and column.
struct CellRef {
    int row = 0;
    int col = 0;
    bool operator==(const CellRef &) const = default;
};

// A rectangle of cells, both corners included.
struct CellRect {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;

    static CellRect single(int row, int col) { return {row, col, row, col}; }
    bool isEmpty() const { return bottom < top || right < left; }
    int rows() const { return bottom - top + 1; }
    int cols() const { return right - left + 1; }
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool intersects(const CellRect &o) const
    {
        return !isEmpty() && !o.isEmpty() && o.left <= right && o.right >= left && o.top <= bottom && o.bottom >= top;
    }
    CellRect united(const CellRect &o) const
    {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        return {qMin(top, o.top), qMin(left, o.left), qMax(bottom, o.bottom), qMax(right, o.right)};
    }
    bool operator==(const CellRect &) const = default;
};

// Column letters as spreadsheets write them: A..Z, AA, AB, ... ZZ, AAA.
// Columns are 0-based here; row numbers in addresses are 1-based.
QString ColumnName(int col);
// The 0-based column of letters (either case); -1 when not letters or
// past the largest column the grid addresses.
int ColumnFromName(QStringView letters);
// "B3" for row 2, column 1.
QString CellName(int row, int col);
// The address box: "A1" for one cell, "A1 : C5" for a range.
QString AddressText(const CellRect &rect);
// The range text formulas use: "B2:B4", or "B2" for one cell.
QString RangeText(const CellRect &rect);

// Limits of addresses formulas may hold (three letters, seven digits).
constexpr int MaxAddressColumns = 18278; // ZZZ
constexpr int MaxAddressRows = 9999999;

} // namespace mirevo

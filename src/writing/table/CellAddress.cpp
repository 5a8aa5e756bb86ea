/*
 * Converts between 0-based grid positions and spreadsheet-style letter and number addresses, and
 * formats rectangles as address-box or formula range text.
 */
#include "writing/table/CellAddress.h"

namespace mirevo {

QString ColumnName(int col)
{
    QString name;
    // Letters without a zero digit: col 27 gives n = 28, so 'B', then n = 1, so 'A', giving "AB";
    // a negative column gives an empty string.
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int ColumnFromName(QStringView letters)
{
    // At most three letters, so the largest result is "ZZZ" → 18277, one below MaxAddressColumns.
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        // "AB" builds 1 × 26 + 2 = 28, returned as column 27.
        n = n * 26 + (u - u'A' + 1);
    }
    return n - 1;
}

QString CellName(int row, int col)
{
    return ColumnName(col) + QString::number(row + 1);
}

QString AddressText(const CellRect &rect)
{
    if (rect.rows() == 1 && rect.cols() == 1)
        return CellName(rect.top, rect.left);
    // Spaces around the colon here; RangeText below writes the same pair without them.
    return CellName(rect.top, rect.left) + QStringLiteral(" : ") + CellName(rect.bottom, rect.right);
}

QString RangeText(const CellRect &rect)
{
    if (rect.rows() == 1 && rect.cols() == 1)
        return CellName(rect.top, rect.left);
    return CellName(rect.top, rect.left) + u':' + CellName(rect.bottom, rect.right);
}

} // namespace mirevo

#pragma once
#include "writing/table/CellAddress.h"
#include "writing/table/FormulaSyntax.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mirevo {

// The value of a cell as formulas see it.
struct FormulaValue {
    enum Type : quint8 { Empty, Number, Text, Bool, Error };
    Type type = Empty;
    double number = 0; // Number and Bool (1 or 0)
    QString text;      // Text

    static FormulaValue num(double v) { return {Number, v, {}}; }
    static FormulaValue str(const QString &s) { return {Text, 0, s}; }
    static FormulaValue boolean(bool b) { return {Bool, b ? 1.0 : 0.0, {}}; }
    static FormulaValue error() { return {Error, 0, {}}; }
    bool isError() const { return type == Error; }
};

// The sheet behind the table grid: the text of every cell as typed, and
// for cells whose text starts with "=" the parsed formula and its value,
// recalculated in dependency order. A formula that does not parse, reads
// a cell outside the sheet or a deleted one ("#REF!"), divides by zero or
// takes part in a cycle has the value Error and shows "Error".
//
// Inserting and deleting rows and columns rewrites every formula so that
// its references keep pointing at the same cells; a reference to a deleted
// cell becomes "#REF!" and a range loses its deleted part.
class FormulaEngine {
public:
    enum class Axis { Rows, Columns };

    FormulaEngine(int rows = 0, int cols = 0);
    ~FormulaEngine();
    FormulaEngine(FormulaEngine &&) noexcept;
    FormulaEngine &operator=(FormulaEngine &&) noexcept;

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool contains(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    const QString &text(int row, int col) const;
    // Changes one cell; call recalculate() before reading values.
    void setText(int row, int col, const QString &text);
    bool isFormula(int row, int col) const;
    // Replaces the whole sheet (texts row by row; missing ones are empty).
    void reset(int rows, int cols, const std::vector<QString> &texts = {});
    std::vector<QString> texts() const;

    void recalculate();
    const FormulaValue &value(int row, int col) const;
    // What the cell shows: a formula's value ("%.2f" for numbers, "Error"),
    // other cells their text as typed.
    QString displayText(int row, int col) const;

    void insertRows(int at, int count);
    void removeRows(int at, int count);
    void insertColumns(int at, int count);
    void removeColumns(int at, int count);
    // Reorders the rows: row `order[i]` becomes row i. Formulas move with
    // their rows; a reference to one cell, or to a range within one row,
    // follows that row; other ranges keep their place.
    void permuteRows(const std::vector<int> &order);

    // A typed text read as a number: blanks around it allowed, nothing
    // else ("12.5", "-3", "1e3"; not "12a", "1,000" or "inf").
    static bool ReadNumber(QStringView text, double &value);
    // "%.2f", with no "-0.00".
    static QString FormatNumber(double value);
    static QString ValueText(const FormulaValue &value);

    // The formula with its references shifted for `delta` rows or columns
    // inserted (delta > 0) or deleted (delta < 0) at `at` (0-based).
    static QString ShiftReferences(const QString &formula, Axis axis, int at, int delta);
    // The formula with its references following a reordering of rows
    // (`newRowOfOld[r]` is where old row r went); see permuteRows.
    static QString MoveRows(const QString &formula, const std::vector<int> &newRowOfOld);

private:
    struct Slot;
    Slot &slot(int row, int col);
    const Slot &slot(int row, int col) const;
    void assign(Slot &s, const QString &text);
    void buildOrder();
    FormulaValue evaluate(const formula::ParsedFormula &f, int node) const;
    FormulaValue cellValue(int row, int col) const;
    void rewriteFormulas(const std::function<QString(const QString &)> &rewrite);

    int m_rows = 0;
    int m_cols = 0;
    std::vector<Slot> m_slots;
    // Cells holding formulas, in evaluation order once buildOrder ran.
    std::vector<int> m_order;
    bool m_orderValid = false;
};

} // namespace mirevo

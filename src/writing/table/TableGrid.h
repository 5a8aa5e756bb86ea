#pragma once
#include "writing/table/CellAddress.h"
#include "writing/table/FormulaEngine.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <vector>

class QUndoStack;

namespace mirevo {

// The table pane's spreadsheet apart from its widgets: the sheet of cell
// texts and formulas, merged cells, column widths and row heights (CSS
// pixels), and the undo stack that every edit goes through. Each edit
// below is one undo step with the caption given; loading a state starts a
// fresh history.
//
// Merges never overlap and each covers more than one cell; the cells a
// merge covers, other than its top-left base cell, are hidden and empty.
class TableGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultColumnWidth = 96; // 72pt
    static constexpr int DefaultRowHeight = 23;   // 17pt

    struct State {
        int rows = 0;
        int cols = 0;
        std::vector<QString> texts; // row by row
        std::vector<CellRect> merges;
        std::vector<int> columnWidths;
        std::vector<int> rowHeights;
    };

    explicit TableGrid(int rows = 10, int cols = 5, QObject *parent = nullptr);
    ~TableGrid() override;

    int rowCount() const { return m_sheet.rowCount(); }
    int columnCount() const { return m_sheet.columnCount(); }
    const FormulaEngine &sheet() const { return m_sheet; }
    QString text(int row, int col) const { return m_sheet.text(row, col); }
    QString displayText(int row, int col) const { return m_sheet.displayText(row, col); }
    bool isFormula(int row, int col) const { return m_sheet.isFormula(row, col); }

    const std::vector<CellRect> &merges() const { return m_merges; }
    // The merge holding the cell, or the cell alone.
    CellRect mergeAt(int row, int col) const;
    bool isHidden(int row, int col) const;
    // The rectangle grown until no merge sticks out of it.
    CellRect coverMerges(CellRect rect) const;

    int columnWidth(int col) const;
    int rowHeight(int row) const;
    // Sizes follow the user's dragging; they are no undo steps.
    void setColumnWidth(int col, int px);
    void setRowHeight(int row, int px);
    void setAllColumnWidths(int px);

    State state() const;
    // Replaces everything (a table loaded from the document, a new table)
    // and clears the undo history.
    void load(const State &state);

    QUndoStack *undoStack() const { return m_undo; }

    // ---- edits, each one undo step ----
    void setText(int row, int col, const QString &text);
    bool merge(const CellRect &rect);
    bool split(int row, int col);
    void insertRows(int at, int count = 1);
    void removeRows(int at, int count = 1);
    void insertColumns(int at, int count = 1);
    void removeColumns(int at, int count = 1);
    void clear(const CellRect &rect, const QString &caption = QStringLiteral("Clear"));
    // "=SUM(...)" of each selected column's part into the cell below the
    // selection, after appending a row when the selection ends at the last
    // one. Returns the row written.
    int sum(const CellRect &rect);
    // Reorders whole rows by the values of one column: numbers before
    // texts, empty cells last. Refused (false) while a merge spans rows.
    bool sortRows(int col, bool ascending);
    // Tab-separated text into the grid from the rectangle's top-left (one
    // value fills the whole rectangle); the grid grows to hold it.
    void paste(const CellRect &rect, const QString &tabText);

    // The rectangle as rows of texts: what the cells show, or what was
    // typed (formulas as formulas).
    QList<QStringList> cellTexts(const CellRect &rect, bool asTyped) const;

signals:
    // Texts or values changed.
    void cellsChanged();
    // Rows, columns, merges or sizes changed (cells too).
    void structureChanged();

private:
    class CellCommand;
    class StateCommand;
    friend class CellCommand;
    friend class StateCommand;

    void apply(const State &state);
    void setTextNow(int row, int col, const QString &text);
    void pushState(const QString &caption, const State &before);
    void recalculate();
    void insertRowsNow(int at, int count);
    void mergeNow(CellRect rect);

    FormulaEngine m_sheet;
    std::vector<CellRect> m_merges;
    std::vector<int> m_widths;
    std::vector<int> m_heights;
    QUndoStack *m_undo = nullptr;
};

} // namespace mirevo

#pragma once
#include "docframe/ComposePane.h"
#include "writing/table/CellAddress.h"

#include <memory>

class QLineEdit;
class QMenu;
class QToolButton;

namespace mirevo {

class SpreadGrid;
class TableGrid;
class TablePaneHost;

// The "Table" item of the compose tool bar: a spreadsheet grid for one
// table of the compose document. In table mode 1 the grid builds a new
// table that "Update" inserts at the caret; in mode 2 it holds the table
// the caret was last in and "Update" writes it back in place, formulas
// kept in each cell's `formula` attribute.
class Tqwcomtool_table : public ComposePane {
    Q_OBJECT
public:
    static constexpr const char *ReloadMessage = "Please click the table in the composer to reload it";
    static constexpr const char *SortMessage = "Click column header to sort";

    Tqwcomtool_table(TQWDocFrm *docFrame, std::unique_ptr<TablePaneHost> host, QWidget *parent);
    ~Tqwcomtool_table() override;

    // 1 new table, 2 the selected document table.
    int TableMode = 1;

    // Lays the grid out in the document's direction and, in table mode 2
    // or when the frame has a selected table, loads that table.
    void InitTablePane();
    void LoadTableIntoGrid();
    // "Update": inserts the grid as a new table or rewrites the selected one.
    void WriteGridAsTable();
    bool UpdateTableInPlace();

    // The frame's selection reached a table cell (1002).
    void RefreshSelection(int code) override;

    TableGrid *grid() const { return m_grid; }
    TablePaneHost *host() const { return m_host.get(); }

    // ---- form components ----
    SpreadGrid *spreadgrid = nullptr;
    QLineEdit *cellindjcator = nullptr;
    QLineEdit *formulabar = nullptr;
    QToolButton *tetupdate = nullptr, *tetcut = nullptr, *tetcopy = nullptr, *testpaste = nullptr,
                *tetundo = nullptr, *tetredo = nullptr, *tetsum = nullptr, *tetmerge = nullptr,
                *tetsplit = nullptr, *tetsort = nullptr;
    QMenu *sgcontext = nullptr;

    // Button and menu actions.
    void tetcutClick();
    void tetcopyClick();
    void testpasteClick();
    void tetundoClick();
    void tetredoClick();
    void tetsumClick();
    void tetmergeClick();
    void tetsplitClick();
    void tetsortClick(bool down);
    void InsertRowAbove();
    void InsertRowBelow();
    void InsertColumnRight();
    void InsertColumnLeft();
    void DeleteRows();
    void DeleteColumns();
    void ClearCells();

private:
    QToolButton *button(const char *name, const QString &caption);
    void buildContextMenu();
    void selectionMoved(const CellRect &rect);
    void formulaEntered();
    CellRect selection() const;

    std::unique_ptr<TablePaneHost> m_host;
    TableGrid *m_grid = nullptr;
};

} // namespace mirevo

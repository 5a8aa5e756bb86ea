#pragma once
#include "writing/table/CellAddress.h"
#include "writing/table/TableGrid.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace mirevo {


// Qt's view of a TableGrid: what cells show (display), what was typed
// (edit), the alignment rule, column letters and row numbers. Edits made
// through the view go to the grid as undo steps.
class SpreadGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadGridModel(TableGrid *grid, QObject *parent = nullptr);

    TableGrid *grid() const { return m_grid; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Right (on the right edge whatever the grid's direction) when the
    // cell shows a number or right-to-left text, else left: as the
    // document will show it.
    static Qt::Alignment CellAlignment(const TableGrid &grid, int row, int col);

private:
    QPointer<TableGrid> m_grid;
};

// The spreadsheet grid `spreadgrid`: a table view with merged cells shown
// as spans, resizable rows and columns whose sizes go back to the grid,
// Tab between cells, and typing that starts editing with the key typed or
// the input method's text, in any script. The Delete key clears the
// selection. While sorting is on, a click on a column header sorts the
// rows by that column (again: the other way) instead of selecting it.
class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    explicit SpreadGrid(TableGrid *grid, QWidget *parent = nullptr);
    ~SpreadGrid() override;

    TableGrid *grid() const { return m_model->grid(); }
    SpreadGridModel *gridModel() const { return m_model; }

    // The selected rectangle (the current cell when nothing is selected).
    CellRect selectedRect() const;
    void selectRect(const CellRect &rect);

    // Writes what the open cell editor holds into the grid and closes it
    // (buttons that act on the grid take no focus from the editor).
    void commitEditing();

    void setSortMode(bool on);
    bool sortMode() const { return m_sortMode; }

signals:
    void selectionRectChanged(const mirevo::CellRect &rect);
    // Sorting by a column was refused (merged cells span rows).
    void sortRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void syncStructure();
    void headerClicked(int section);

    SpreadGridModel *m_model = nullptr;
    QObject *m_sortFilter = nullptr; // on the header, calls back into this grid
    bool m_sortMode = false;
    bool m_syncing = false;
    CellRect m_kept; // the selection across a reset of the model
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace mirevo

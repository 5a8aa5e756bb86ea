#pragma once
#include "docframe/ComposePane.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace mirevo {

// The Lists pane: a grid of list types (bullets in column 0, numberings of
// the pane's direction in column 1) that inserts a list, the level buttons
// and the start number and separator of the list at the caret.
class Tqwcomtool_list : public ComposePane {
    Q_OBJECT
public:
    static constexpr int RowHeight = 31;

    Tqwcomtool_list(TQWDocFrm *docFrame, QWidget *parent);

    void RefreshSelection(int code) override;
    // The first time the grid is filled in the document's direction, which
    // the pane keeps; every time the marks follow the selected list.
    void FillListTypeGrid();
    void SyncListPaneWithSelection();

    // Grid cells (row 0 is the empty header: it counts as row 1).
    void HoverCell(int row, int column);
    void ClickCell(int row, int column);
    void cpindentbtnClick();
    void cpoutdentbtnClick();
    void cpapplyliststartbtnClick();

    bool IsRtl = false;
    bool GridFilled = false;
    int HoverCol = -1, HoverRow = -1;

    QTableWidget *cplisttypes = nullptr;
    QLabel *lblisttype = nullptr;
    QPushButton *cpindentbtn = nullptr, *cpoutdentbtn = nullptr, *cpapplyliststartbtn = nullptr;
    QSpinBox *cpstartnum = nullptr;
    QLineEdit *cpseperator = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool exec(const QString &command, const QVariant &value);
    // The cell of the selected list's type (-1: none).
    int m_markCol = -1, m_markRow = -1;
};

} // namespace mirevo

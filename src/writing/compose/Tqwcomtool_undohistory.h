#pragma once
#include "docframe/ComposePane.h"

class QPushButton;
class QTableWidget;

namespace mirevo {

// The Undo History pane: the compose history's steps, newest at the top.
// Pointing at a row marks it and every newer step; a click undoes them.
class Tqwcomtool_undohistory : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_undohistory(TQWDocFrm *docFrame, QWidget *parent);

    void ReloadUndoHistory();
    // Undoes the chosen row and the steps above it (the newest step when
    // no row is chosen), at most the steps there are.
    void cpundotobtnClick();
    void cpredobtnClick();
    void HoverCell(int row, int column);
    void ClickCell(int row, int column);

    QTableWidget *undohist = nullptr;
    QPushButton *cpundotobtn = nullptr, *cpredobtn = nullptr;
    int HoverCol = -1, HoverRow = -1;
    int ChosenRow = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace mirevo

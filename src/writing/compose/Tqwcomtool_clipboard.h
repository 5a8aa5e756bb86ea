#pragma once
#include "docframe/ComposePane.h"

#include <QList>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace mirevo {

class HoverGridDelegate;

// The Quick Clips pane: the user's clips, newest first, each row addressed
// by its rowid; the shortcut column is edited in place.
class Tqwcomtool_clipboard : public ComposePane {
    Q_OBJECT
public:
    Tqwcomtool_clipboard(TQWDocFrm *docFrame, QWidget *parent);

    void ReloadClips();
    void cppasteClick();
    void cpdeleteClick();
    void cpdeleteallClick();
    // The mouse over a cell (row -1: off the grid), and a click on it.
    void HoverCell(int row, int column);
    void ClickCell(int row, int column);

    QTableWidget *AdvStringGrid1 = nullptr;
    QPushButton *cppaste = nullptr, *cpdelete = nullptr, *cpdeleteall = nullptr;

    // rowid of the clip in grid row n (data rows from 0).
    QList<qint64> ClipRowIds;
    int HoverCol = -1, HoverRow = -1;
    int ChosenRow = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shortcutEdited(QTableWidgetItem *item);
    qint64 chosenRowId() const;
    bool m_filling = false;
};

} // namespace mirevo

/*
 * Shows the compose editor's undo captions in a one-column, read-only grid, with row 0 holding the
 * last entry of ComposeEditor::UndoHistory. Mouse tracking feeds HoverCell, which records the row
 * under the pointer. The delegate then marks that row and every row above it, which are the steps
 * a click would undo. A click stores the row in ChosenRow and runs the Undo handler. That handler
 * undoes that many steps, clears hover and choice, and rebuilds the grid. Both buttons reload the
 * grid afterwards, so the rows follow the editor's history.
 */
#include "writing/compose/Tqwcomtool_undohistory.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "writing/compose/HoverGridDelegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirevo {

Tqwcomtool_undohistory::Tqwcomtool_undohistory(TQWDocFrm *docFrame, QWidget *parent)
    : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_undohistory"));
    auto *col = new QVBoxLayout(this);
    undohist = new QTableWidget(0, 1, this);
    undohist->setObjectName(QStringLiteral("undohist"));
    undohist->horizontalHeader()->hide();
    undohist->verticalHeader()->hide();
    undohist->setColumnWidth(0, 170);
    undohist->horizontalHeader()->setStretchLastSection(true);
    undohist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    undohist->setSelectionMode(QAbstractItemView::NoSelection);
    undohist->setShowGrid(false); // the delegate draws the white lines
    undohist->setMouseTracking(true);
    undohist->viewport()->installEventFilter(this);
    undohist->setItemDelegate(new HoverGridDelegate(
        [this](const QModelIndex &i) {
            // Rows 0 to HoverRow are the newest steps down to the pointed one; with HoverRow -1 no
            // row qualifies, so nothing is marked.
            return i.row() <= HoverRow ? HoverGridDelegate::Mark::FillAndBorder : HoverGridDelegate::Mark::None;
        },
        undohist));
    col->addWidget(undohist, 1);

    auto *buttons = new QHBoxLayout;
    cpundotobtn = new QPushButton(tr("Undo"), this);
    cpundotobtn->setObjectName(QStringLiteral("cpundotobtn"));
    cpredobtn = new QPushButton(tr("Redo"), this);
    cpredobtn->setObjectName(QStringLiteral("cpredobtn"));
    for (QPushButton *b : {cpundotobtn, cpredobtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);

    connect(cpundotobtn, &QPushButton::clicked, this, &Tqwcomtool_undohistory::cpundotobtnClick);
    connect(cpredobtn, &QPushButton::clicked, this, &Tqwcomtool_undohistory::cpredobtnClick);
    connect(undohist, &QTableWidget::cellEntered, this, &Tqwcomtool_undohistory::HoverCell);
    connect(undohist, &QTableWidget::cellClicked, this, &Tqwcomtool_undohistory::ClickCell);
    ReloadUndoHistory();
}

void Tqwcomtool_undohistory::ReloadUndoHistory()
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    const QStringList steps = ed ? ed->UndoHistory() : QStringList();
    const int n = int(steps.size());
    // Updates are suspended so the grid repaints once; existing items are reused and only their
    // text is reset.
    undohist->setUpdatesEnabled(false);
    undohist->setRowCount(n);
    for (int row = 0; row < n; ++row) {
        // The list is read backwards: steps [a, b, c] fill rows 0 to 2 as c, b, a.
        const QString &caption = steps.at(n - 1 - row); // newest first
        if (QTableWidgetItem *item = undohist->item(row, 0))
            item->setText(caption);
        else
            undohist->setItem(row, 0, new QTableWidgetItem(caption));
    }
    // Keeps a hover inside a shortened list, e.g. HoverRow 5 with 3 rows becomes 2.
    if (HoverRow >= n)
        HoverRow = n - 1;
    undohist->setUpdatesEnabled(true);
}

void Tqwcomtool_undohistory::HoverCell(int row, int column)
{
    // Moves within the same cell return early, so the viewport is not repainted on every mouse
    // move; row -1 (off the grid) also clears the column.
    if (HoverRow == row && HoverCol == column)
        return;
    HoverRow = row;
    HoverCol = row < 0 ? -1 : column;
    undohist->viewport()->update();
}

void Tqwcomtool_undohistory::ClickCell(int row, int column)
{
    HoverCell(row, column);
    // A click that lands on no row undoes nothing.
    if (HoverRow < 0)
        return;
    ChosenRow = HoverRow;
    undohist->viewport()->update();
    cpundotobtnClick();
}

void Tqwcomtool_undohistory::cpundotobtnClick()
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    if (!ed)
        return;
    // Typing not yet closed is a step above the rows shown.
    const int shown = int(ed->UndoHistory().size());
    ed->CloseUndoStep();
    const int steps = int(ed->UndoHistory().size());
    // ChosenRow 0 is the newest shown row, so ChosenRow + 1 steps are undone, plus any step that
    // closing pending typing added. For example, shown 4, steps 5 and ChosenRow 2 give 3 + 1 = 4
    // undos. qMin keeps the count within the history.
    const int times = qMin((ChosenRow >= 0 ? ChosenRow + 1 : 1) + (steps - shown), steps);
    for (int i = 0; i < times; ++i)
        ed->UndoCompose();
    // The rows have moved: the chosen one is gone.
    ChosenRow = -1;
    HoverRow = HoverCol = -1;
    // The editor's command states are refreshed before the grid is rebuilt from the shortened
    // history.
    ed->UpdateCommandStates();
    ReloadUndoHistory();
}

void Tqwcomtool_undohistory::cpredobtnClick()
{
    ComposeEditor *ed = DocFrame ? DocFrame->Part<ComposeEditor>() : nullptr;
    if (!ed)
        return;
    // Redo ignores ChosenRow and takes back exactly one step per click.
    ed->RedoCompose();
    ed->UpdateCommandStates();
    ReloadUndoHistory();
}

bool Tqwcomtool_undohistory::eventFilter(QObject *watched, QEvent *event)
{
    // cellEntered is not sent when the pointer leaves the viewport, so Leave clears the hover
    // explicitly; the HoverRow test skips a repaint when nothing was marked.
    if (watched == undohist->viewport() && event->type() == QEvent::Leave && HoverRow >= 0)
        HoverCell(-1, -1);
    return ComposePane::eventFilter(watched, event);
}

} // namespace mirevo

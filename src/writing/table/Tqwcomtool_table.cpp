/*
 * Builds the Table pane and routes its actions: an address box and formula bar over ten buttons
 * and a SpreadGrid, all working on one TableGrid the pane owns. Edits go through the grid's own
 * undo stack and reach the document only when Update is pressed. TableMode 2 makes Update rewrite
 * the table the host reports; any other mode inserts a new table's markup. Several actions call
 * commitEditing first, so that text still in a cell editor is in the grid before it is read or
 * changed.
 */
#include "writing/table/Tqwcomtool_table.h"

#include "engine/dom/Element.h"
#include "writing/table/CellTextRules.h"
#include "writing/table/SpreadGrid.h"
#include "writing/table/TableGrid.h"
#include "writing/table/TableMapping.h"
#include "writing/table/TablePaneHost.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// The grid's own clipboard format: the cells as typed (formulas as
// formulas), beside the plain text of what they show.
const QString GridMimeType = QStringLiteral("application/x-mirevo-grid");
} // namespace

Tqwcomtool_table::Tqwcomtool_table(TQWDocFrm *docFrame, std::unique_ptr<TablePaneHost> host, QWidget *parent)
    : ComposePane(docFrame, parent), m_host(std::move(host)), m_grid(new TableGrid(10, 5, this))
{
    setObjectName(QStringLiteral("Tqwcomtool_table"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(3);

    auto *addressRow = new QHBoxLayout;
    cellindjcator = new QLineEdit(QStringLiteral("A1"), this);
    cellindjcator->setObjectName(QStringLiteral("cellindjcator"));
    cellindjcator->setReadOnly(true);
    cellindjcator->setFixedWidth(90);
    formulabar = new QLineEdit(this);
    formulabar->setObjectName(QStringLiteral("formulabar"));
    addressRow->addWidget(cellindjcator);
    addressRow->addWidget(formulabar, 1);
    column->addLayout(addressRow);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    tetupdate = button("tetupdate", QStringLiteral("Update"));
    tetcut = button("tetcut", QStringLiteral("Cut"));
    tetcopy = button("tetcopy", QStringLiteral("Copy"));
    testpaste = button("testpaste", QStringLiteral("Paste"));
    tetundo = button("tetundo", QStringLiteral("Undo"));
    tetredo = button("tetredo", QStringLiteral("Row/Col"));
    tetsum = button("tetsum", QStringLiteral("Sum"));
    tetmerge = button("tetmerge", QStringLiteral("Merge"));
    tetsplit = button("tetsplit", QStringLiteral("Split"));
    tetsort = button("tetsort", QStringLiteral("Sort"));
    tetsort->setCheckable(true);
    const QList<QToolButton *> all{tetupdate, tetcut, tetcopy, testpaste, tetundo,
                                   tetredo,   tetsum, tetmerge, tetsplit, tetsort};
    // i / 5 and i % 5 lay the ten buttons out in two rows of five, in list order.
    for (int i = 0; i < all.size(); ++i)
        buttons->addWidget(all[i], i / 5, i % 5);
    column->addLayout(buttons);

    spreadgrid = new SpreadGrid(m_grid, this);
    spreadgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Room for the ten rows of a new grid.
    spreadgrid->setMinimumHeight(11 * TableGrid::DefaultRowHeight + 20);
    column->addWidget(spreadgrid, 1);
    buildContextMenu();

    connect(tetupdate, &QToolButton::clicked, this, &Tqwcomtool_table::WriteGridAsTable);
    connect(tetcut, &QToolButton::clicked, this, &Tqwcomtool_table::tetcutClick);
    connect(tetcopy, &QToolButton::clicked, this, &Tqwcomtool_table::tetcopyClick);
    connect(testpaste, &QToolButton::clicked, this, &Tqwcomtool_table::testpasteClick);
    connect(tetundo, &QToolButton::clicked, this, &Tqwcomtool_table::tetundoClick);
    connect(tetredo, &QToolButton::clicked, this, &Tqwcomtool_table::tetredoClick);
    connect(tetsum, &QToolButton::clicked, this, &Tqwcomtool_table::tetsumClick);
    connect(tetmerge, &QToolButton::clicked, this, &Tqwcomtool_table::tetmergeClick);
    connect(tetsplit, &QToolButton::clicked, this, &Tqwcomtool_table::tetsplitClick);
    connect(tetsort, &QToolButton::toggled, this, &Tqwcomtool_table::tetsortClick);
    connect(spreadgrid, &SpreadGrid::selectionRectChanged, this, &Tqwcomtool_table::selectionMoved);
    // Any change of texts or values refreshes the address box and formula bar, as a selection move
    // does.
    connect(m_grid, &TableGrid::cellsChanged, this, [this] { selectionMoved(selection()); });
    connect(formulabar, &QLineEdit::returnPressed, this, &Tqwcomtool_table::formulaEntered);
    connect(spreadgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { sgcontext->popup(spreadgrid->viewport()->mapToGlobal(pos)); });
    connect(spreadgrid, &SpreadGrid::sortRefused, this, [this] {
        m_host->ShowDocMessage(QStringLiteral("Rows can't be sorted while merged cells span them"));
    });
    // The button captioned Row/Col is enabled exactly while the grid's undo stack has something to
    // redo, and its click redoes.
    connect(m_grid->undoStack(), &QUndoStack::canRedoChanged, tetredo, &QToolButton::setEnabled);
    tetredo->setEnabled(false);

    // The grid's own undo and redo, from the keyboard.
    auto *undo = new QShortcut(QKeySequence::Undo, spreadgrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(undo, &QShortcut::activated, m_grid->undoStack(), &QUndoStack::undo);
    auto *redo = new QShortcut(QKeySequence::Redo, spreadgrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(redo, &QShortcut::activated, m_grid->undoStack(), &QUndoStack::redo);
    auto *copy = new QShortcut(QKeySequence::Copy, spreadgrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &Tqwcomtool_table::tetcopyClick);
    auto *cut = new QShortcut(QKeySequence::Cut, spreadgrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(cut, &QShortcut::activated, this, &Tqwcomtool_table::tetcutClick);
    auto *paste = new QShortcut(QKeySequence::Paste, spreadgrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(paste, &QShortcut::activated, this, &Tqwcomtool_table::testpasteClick);

    selectionMoved(selection());
}

Tqwcomtool_table::~Tqwcomtool_table() = default;

QToolButton *Tqwcomtool_table::button(const char *name, const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

void Tqwcomtool_table::buildContextMenu()
{
    sgcontext = new QMenu(this);
    sgcontext->setObjectName(QStringLiteral("sgcontext"));
    QMenu *rows = sgcontext->addMenu(QStringLiteral("Insert Row"));
    rows->addAction(QStringLiteral("Above"), this, &Tqwcomtool_table::InsertRowAbove);
    rows->addAction(QStringLiteral("Below"), this, &Tqwcomtool_table::InsertRowBelow);
    QMenu *cols = sgcontext->addMenu(QStringLiteral("Insert Column"));
    cols->addAction(QStringLiteral("Right"), this, &Tqwcomtool_table::InsertColumnRight);
    cols->addAction(QStringLiteral("Left"), this, &Tqwcomtool_table::InsertColumnLeft);
    sgcontext->addAction(QStringLiteral("Delete Row"), this, &Tqwcomtool_table::DeleteRows);
    sgcontext->addAction(QStringLiteral("Delete Column"), this, &Tqwcomtool_table::DeleteColumns);
    sgcontext->addAction(QStringLiteral("Clear"), this, &Tqwcomtool_table::ClearCells);
}

CellRect Tqwcomtool_table::selection() const
{
    return spreadgrid->selectedRect();
}

void Tqwcomtool_table::selectionMoved(const CellRect &rect)
{
    if (rect.isEmpty()) {
        cellindjcator->clear();
        formulabar->clear();
        return;
    }
    // A merged cell selected whole is one cell.
    const CellRect merged = m_grid->mergeAt(rect.top, rect.left);
    // When the selection is exactly one whole merge, only its top-left cell's address is shown;
    // any other rectangle shows its full range.
    cellindjcator->setText(AddressText(merged == rect ? CellRect::single(rect.top, rect.left) : rect));
    // While the formula bar has focus its text is left alone, so a cellsChanged during typing does
    // not overwrite what is being entered.
    if (!formulabar->hasFocus())
        formulabar->setText(m_grid->text(rect.top, rect.left));
}

void Tqwcomtool_table::formulaEntered()
{
    const CellRect rect = selection();
    if (rect.isEmpty())
        return;
    // The entered text goes only to the selection's top-left cell, as one undo step, and focus
    // returns to the grid.
    m_grid->setText(rect.top, rect.left, formulabar->text());
    spreadgrid->setFocus();
}

void Tqwcomtool_table::RefreshSelection(int code)
{
    // Any code other than 1002 is ignored; 1002 switches to mode 2 and reloads the selected table.
    if (code != 1002)
        return;
    TableMode = 2;
    InitTablePane();
}

void Tqwcomtool_table::InitTablePane()
{
    // Only the grid follows the document's direction.
    spreadgrid->setLayoutDirection(m_host->IsRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // Outside mode 2, column widths are reset, and the pane switches to mode 2 only when the caret
    // is in a table. In mode 2 the selected table is reloaded every time.
    if (TableMode != 2) {
        m_grid->setAllColumnWidths(TableGrid::DefaultColumnWidth);
        if (!m_host->SelTableElement())
            return;
        TableMode = 2;
    }
    LoadTableIntoGrid();
}

void Tqwcomtool_table::LoadTableIntoGrid()
{
    engine::Element *table = m_host->SelTableElement();
    if (!table)
        return;
    // The open cell edit is committed before load replaces the grid and clears its undo history.
    spreadgrid->commitEditing();
    m_grid->load(ReadTableGrid(table, m_host->ComposeLayout()));
    if (m_grid->rowCount() > 0 && m_grid->columnCount() > 0)
        spreadgrid->selectRect(CellRect::single(0, 0));
}

void Tqwcomtool_table::WriteGridAsTable()
{
    spreadgrid->commitEditing();
    if (TableMode == 2) {
        UpdateTableInPlace();
        return;
    }
    // The new table's direction and default alignment follow the document.
    m_host->InsertTable(NewTableMarkup(*m_grid, m_host->IsRtl()));
}

bool Tqwcomtool_table::UpdateTableInPlace()
{
    engine::Element *table = m_host->SelTableElement();
    // A table that is gone or no longer in the document is not rewritten; the host shows
    // ReloadMessage instead.
    if (!table || !table->hasTagName(QLatin1StringView("table")) || !table->isConnected()) {
        m_host->ShowDocMessage(QString::fromLatin1(ReloadMessage));
        return false;
    }
    // ReplaceTableRows runs inside the host's Update Table step, and its result tells the host
    // whether anything was written.
    return m_host->UpdateTable([&] { return ReplaceTableRows(table, *m_grid); });
}

void Tqwcomtool_table::tetcopyClick()
{
    spreadgrid->commitEditing();
    const CellRect rect = selection();
    if (rect.isEmpty())
        return;
    auto *mime = new QMimeData;
    // The same cells in two forms: plain text of what they show, for other programs, and the typed
    // texts with formulas under GridMimeType. The clipboard takes ownership of mime.
    mime->setText(ToTabText(m_grid->cellTexts(rect, false)));
    mime->setData(GridMimeType, ToTabText(m_grid->cellTexts(rect, true)).toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

void Tqwcomtool_table::tetcutClick()
{
    tetcopyClick();
    m_grid->clear(selection(), QStringLiteral("Cut"));
}

void Tqwcomtool_table::testpasteClick()
{
    spreadgrid->commitEditing();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    // The grid's own format is preferred, so formulas pasted within the grid stay formulas; other
    // sources give plain text.
    const QString text = mime->hasFormat(GridMimeType) ? QString::fromUtf8(mime->data(GridMimeType)) : mime->text();
    if (text.isEmpty())
        return;
    m_grid->paste(selection(), text);
}

// Undo here reloads instead of stepping back. It runs InitTablePane, which in mode 2 loads the
// document's table again and so clears the grid's history.
void Tqwcomtool_table::tetundoClick()
{
    // Back to the table as the document has it (new table: default sizes).
    InitTablePane();
}

void Tqwcomtool_table::tetredoClick()
{
    m_grid->undoStack()->redo();
}

void Tqwcomtool_table::tetsumClick()
{
    spreadgrid->commitEditing();
    m_grid->sum(selection());
}

void Tqwcomtool_table::tetmergeClick()
{
    spreadgrid->commitEditing();
    const CellRect rect = selection();
    if (m_grid->merge(rect))
        spreadgrid->selectRect(CellRect::single(m_grid->coverMerges(rect).top, m_grid->coverMerges(rect).left));
}

void Tqwcomtool_table::tetsplitClick()
{
    const CellRect rect = selection();
    m_grid->split(rect.top, rect.left);
}

void Tqwcomtool_table::tetsortClick(bool down)
{
    // SortMessage is shown only when sort mode is turned on; turning it off just changes the
    // SpreadGrid's sort mode.
    if (down)
        m_host->ShowDocMessage(QString::fromLatin1(SortMessage));
    spreadgrid->setSortMode(down);
}

void Tqwcomtool_table::InsertRowAbove()
{
    // Inserts one row whatever the selection's height; Below puts it under the selection's top
    // row, not its bottom one.
    m_grid->insertRows(selection().top);
}

void Tqwcomtool_table::InsertRowBelow()
{
    m_grid->insertRows(selection().top + 1);
}

void Tqwcomtool_table::InsertColumnRight()
{
    // Inserts one column, placed by the selection's left column only.
    m_grid->insertColumns(selection().left + 1);
}

void Tqwcomtool_table::InsertColumnLeft()
{
    m_grid->insertColumns(selection().left);
}

void Tqwcomtool_table::DeleteRows()
{
    const CellRect rect = selection();
    // Deleting removes every row the selection spans, unlike inserting, which adds one.
    m_grid->removeRows(rect.top, rect.rows());
}

void Tqwcomtool_table::DeleteColumns()
{
    const CellRect rect = selection();
    m_grid->removeColumns(rect.left, rect.cols());
}

void Tqwcomtool_table::ClearCells()
{
    m_grid->clear(selection());
}

} // namespace mirevo

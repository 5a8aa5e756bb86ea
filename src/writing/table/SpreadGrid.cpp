/*
 * The model adapts a TableGrid to Qt's table model. It serves each cell's shown text, typed text
 * and alignment, and sends edits to TableGrid::setText. The view wraps that model. syncStructure
 * copies merges (as spans) and sizes from the grid, and header drags write sizes back to the grid.
 * A structural change first resets the model, which saves the selection in m_kept. syncStructure,
 * connected after the model's own handler, then restores that selection. A filter on the column
 * header turns clicks into sorts while sort mode is on.
 */
#include "writing/table/SpreadGrid.h"

#include "writing/table/CellTextRules.h"
#include "writing/table/TableGrid.h"

#include <QHeaderView>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <functional>

namespace mirevo {

// ---- model ----

SpreadGridModel::SpreadGridModel(TableGrid *grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid)
{
    // A reset makes attached views re-read the row and column counts. This connection is made when
    // the model is built, so it runs before the view's syncStructure, which is connected later to
    // the same signal.
    connect(grid, &TableGrid::structureChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Every cell is marked changed because a recalculation can change values far from the edited
    // cell. An empty grid is skipped, since index(-1, …) would be invalid.
    connect(grid, &TableGrid::cellsChanged, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                             {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole});
    });
}

int SpreadGridModel::rowCount(const QModelIndex &parent) const
{
    // m_grid is a QPointer, so once the grid is gone the model reports zero rows and columns
    // instead of touching it.
    return parent.isValid() || !m_grid ? 0 : m_grid->rowCount();
}

int SpreadGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_grid ? 0 : m_grid->columnCount();
}

Qt::Alignment SpreadGridModel::CellAlignment(const TableGrid &grid, int row, int col)
{
    const QString shown = grid.displayText(row, col);
    // A formula whose value is a number goes right even when its shown text is not number text.
    // AlignAbsolute keeps "right" on the right edge in a right-to-left layout.
    const bool right = IsNumberText(shown) || HasRtlCharacter(shown)
        || (grid.isFormula(row, col) && grid.sheet().value(row, col).type == FormulaValue::Number);
    return Qt::AlignAbsolute | Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft);
}

QVariant SpreadGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_grid || !index.isValid())
        return {};
    switch (role) {
    // Display shows the computed text, while Edit gives what was typed. This way the editor opens
    // on "=SUM(A1:A3)" rather than on its result.
    case Qt::DisplayRole: return m_grid->displayText(index.row(), index.column());
    case Qt::EditRole: return m_grid->text(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(CellAlignment(*m_grid, index.row(), index.column()));
    default: return {};
    }
}

bool SpreadGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_grid || !index.isValid() || role != Qt::EditRole)
        return false;
    // setText itself drops writes to hidden or unknown cells and unchanged text, so this can
    // report true without any undo step being made.
    m_grid->setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags SpreadGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant SpreadGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? ColumnName(section) : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

// ---- view ----

namespace {

// While sorting is on, a press on a column header sorts instead of
// selecting the column; a press on a section's edge still resizes it.
class SortClickFilter : public QObject {
public:
    SortClickFilter(QHeaderView *header, std::function<bool()> active, std::function<void(int)> sort)
        : QObject(header), m_header(header), m_active(std::move(active)), m_sort(std::move(sort))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // With sort mode off, every event passes on and the header selects columns as usual.
        if (!m_active())
            return false;
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
            && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        const int x = int(me->position().x());
        const int section = m_header->logicalIndexAt(x);
        // A negative index means the press fell past the last section.
        if (section < 0)
            return false;
        const int start = m_header->sectionViewportPosition(section);
        const int end = start + m_header->sectionSize(section);
        // Presses within 4 px of either edge pass through for resizing. For example, a section at
        // 100 with width 80 lets x in 96..104 or 176..184 through.
        if (qAbs(x - start) <= 4 || qAbs(x - end) <= 4)
            return false; // resizing
        if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
            m_sort(section);
        // Presses and double-clicks are swallowed so the column is never selected. Only a
        // left-button release sorts.
        return true;
    }

private:
    QHeaderView *m_header;
    std::function<bool()> m_active;
    std::function<void(int)> m_sort;
};

} // namespace

// The headers, the model and the selection model outlive this grid's own
// part of the object (the base view destroys them): nothing they send while
// they go may reach the calls into the grid.
SpreadGrid::~SpreadGrid()
{
    // The filter goes first so header events sent during teardown cannot reach headerClicked. The
    // disconnects stop resize and selection signals from reaching lambdas that call grid().
    delete m_sortFilter;
    horizontalHeader()->disconnect(this);
    verticalHeader()->disconnect(this);
    m_model->disconnect(this);
    // The grid may already have been destroyed, in which case the QPointer yields null.
    if (TableGrid *g = m_model->grid())
        g->disconnect(this);
    if (selectionModel())
        selectionModel()->disconnect(this);
}

SpreadGrid::SpreadGrid(TableGrid *grid, QWidget *parent) : QTableView(parent), m_model(new SpreadGridModel(grid, this))
{
    setObjectName(QStringLiteral("spreadgrid"));
    setModel(m_model);
    // AnyKeyPressed lets typing open the editor, with the typed key as its first character.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // Without this attribute the view, when not editing, would get no input-method events for
    // inputMethodEvent to turn into edits.
    setAttribute(Qt::WA_InputMethodEnabled);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setFixedWidth(30);
    // Both lambdas capture this. The filter is parented to the header, which outlives this part of
    // the object, hence the explicit delete in the destructor.
    m_sortFilter = new SortClickFilter(horizontalHeader(), [this] { return m_sortMode; },
                                       [this](int section) { headerClicked(section); });
    // Mouse events reach the header's viewport, not the header itself.
    horizontalHeader()->viewport()->installEventFilter(m_sortFilter);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // m_syncing stops syncStructure's own setColumnWidth calls from being written back to the
        // grid.
        if (!m_syncing)
            this->grid()->setColumnWidth(section, size);
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!m_syncing)
            this->grid()->setRowHeight(section, size);
    });
    // A reset of the model forgets the selection; the grid keeps it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_kept = selectedRect(); });
    // This connection must come after the model's reset handler, so spans and sizes are applied to
    // the reset model.
    connect(grid, &TableGrid::structureChanged, this, &SpreadGrid::syncStructure);
    auto report = [this] { emit selectionRectChanged(selectedRect()); };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, report);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, report);
    syncStructure();
}

void SpreadGrid::syncStructure()
{
    TableGrid *g = grid();
    m_syncing = true;
    // All spans are dropped and rebuilt, since merges may have moved, grown or vanished.
    clearSpans();
    for (const CellRect &m : g->merges())
        setSpan(m.top, m.left, m.rows(), m.cols());
    for (int c = 0; c < g->columnCount(); ++c)
        setColumnWidth(c, g->columnWidth(c));
    for (int r = 0; r < g->rowCount(); ++r)
        setRowHeight(r, g->rowHeight(r));
    m_syncing = false;
    // A reset leaves no current index. The kept rectangle is clamped to the new size: for example,
    // rows 3..5 in a grid now 4 rows tall become row 3 alone. If nothing usable is left, the first
    // cell becomes current.
    if (!currentIndex().isValid() && g->rowCount() > 0 && g->columnCount() > 0) {
        const CellRect keep{qMin(m_kept.top, g->rowCount() - 1), qMin(m_kept.left, g->columnCount() - 1),
                            qMin(m_kept.bottom, g->rowCount() - 1), qMin(m_kept.right, g->columnCount() - 1)};
        if (!keep.isEmpty() && keep.top >= 0 && keep.left >= 0)
            selectRect(keep);
        else
            setCurrentIndex(m_model->index(0, 0));
    }
    // Emitted even when the selection looks the same, because positions may now mean other cells.
    emit selectionRectChanged(selectedRect());
}

CellRect SpreadGrid::selectedRect() const
{
    CellRect rect;
    const QItemSelection sel = selectionModel()->selection();
    // The result is the bounding rectangle of every selected range.
    for (const QItemSelectionRange &r : sel)
        rect = rect.united(CellRect{r.top(), r.left(), r.bottom(), r.right()});
    // With nothing selected, the current cell is used, then A1. An empty grid returns a default
    // CellRect.
    if (rect.isEmpty()) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid())
            rect = CellRect::single(cur.row(), cur.column());
        else if (grid()->rowCount() > 0 && grid()->columnCount() > 0)
            rect = CellRect::single(0, 0);
    }
    return rect;
}

void SpreadGrid::selectRect(const CellRect &rect)
{
    const QModelIndex tl = m_model->index(rect.top, rect.left);
    const QModelIndex br = m_model->index(rect.bottom, rect.right);
    if (!tl.isValid() || !br.isValid())
        return;
    // The current index is moved with NoUpdate so it does not change the selection before
    // ClearAndSelect replaces it.
    selectionModel()->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

void SpreadGrid::commitEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The visible QLineEdit under the viewport is taken as the open editor. commitData sends its
    // text through setData, so it becomes one undo step.
    for (QLineEdit *editor : viewport()->findChildren<QLineEdit *>()) {
        if (editor->isVisible()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
    }
}

void SpreadGrid::setSortMode(bool on)
{
    m_sortMode = on;
    horizontalHeader()->setSortIndicatorShown(on);
    if (!on)
        m_sortColumn = -1;
}

void SpreadGrid::headerClicked(int section)
{
    // Clicking the same ascending column flips it to descending; any other click starts ascending.
    // For example, B, B, C gives ascending, descending, ascending.
    m_sortOrder = section == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder;
    if (!grid()->sortRows(section, m_sortOrder == Qt::AscendingOrder)) {
        emit sortRefused();
        return;
    }
    // The column and indicator are only updated once the grid has accepted the sort.
    m_sortColumn = section;
    horizontalHeader()->setSortIndicator(section, m_sortOrder);
}

void SpreadGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Text from an input method opens the cell editor as a key does, and
    // goes into it (Qt hands the editor keys, not input-method text).
    const QModelIndex cur = currentIndex();
    // The editor only opens when the event carries text and edit() succeeds. Otherwise the event
    // goes to the base view.
    if (state() != QAbstractItemView::EditingState && cur.isValid()
        && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        && edit(cur, QAbstractItemView::AnyKeyPressed, event)) {
        for (QLineEdit *editor : viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible()) {
                // Selecting all first makes the input-method text replace the cell's content, as a
                // typed key does.
                editor->selectAll();
                QCoreApplication::sendEvent(editor, event);
                break;
            }
        }
        event->accept();
        return;
    }
    QTableView::inputMethodEvent(event);
}

void SpreadGrid::keyPressEvent(QKeyEvent *event)
{
    // Delete outside editing clears the whole selected rectangle as one grid undo step. While
    // editing, Delete stays with the editor.
    if (state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Delete
        && event->modifiers() == Qt::NoModifier) {
        grid()->clear(selectedRect());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace mirevo

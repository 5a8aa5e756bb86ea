/*
 * Shows the user's quick clips in a two-column table of clip text and editable shortcut, and
 * pastes, deletes or clears them through ComposeObjects and ClipsStore. ClipRowIds maps each table
 * row to its database rowid; ReloadClips rebuilds it at construction and on every clipsChanged.
 * The m_filling flag is raised whenever the code writes items itself, so shortcutEdited sees only
 * user edits. Store failures appear as a document message and leave the grid as it was.
 */
#include "writing/compose/Tqwcomtool_clipboard.h"

#include "docframe/TQWDocFrm.h"
#include "services/SqliteDb.h"
#include "writing/compose/ClipsStore.h"
#include "writing/compose/ComposeObjects.h"
#include "writing/compose/HoverGridDelegate.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// What the shortcut cell held before an edit (to put back a refused one).
constexpr int StoredShortcutRole = Qt::UserRole + 1;
} // namespace

Tqwcomtool_clipboard::Tqwcomtool_clipboard(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_clipboard"));
    auto *col = new QVBoxLayout(this);
    AdvStringGrid1 = new QTableWidget(1, 2, this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels({tr("Clip"), tr("Shortcut")});
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->setColumnWidth(0, 120);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    // Mouse tracking makes cellEntered fire on plain hover, and the viewport filter lets
    // eventFilter clear the hover when the pointer leaves.
    AdvStringGrid1->setMouseTracking(true);
    AdvStringGrid1->viewport()->installEventFilter(this);
    AdvStringGrid1->setItemDelegate(new HoverGridDelegate(
        [this](const QModelIndex &i) {
            // The mark reads ChosenRow alone, so only the clicked row is filled; hovering only
            // triggers a repaint.
            return i.row() == ChosenRow ? HoverGridDelegate::Mark::Fill : HoverGridDelegate::Mark::None;
        },
        AdvStringGrid1));
    col->addWidget(AdvStringGrid1, 1);

    // Two rows, so that the pane fits the side panel's width.
    auto *buttons = new QGridLayout;
    cppaste = new QPushButton(tr("Paste"), this);
    cppaste->setObjectName(QStringLiteral("cppaste"));
    cpdelete = new QPushButton(tr("Delete"), this);
    cpdelete->setObjectName(QStringLiteral("cpdelete"));
    cpdeleteall = new QPushButton(tr("Delete All"), this);
    cpdeleteall->setObjectName(QStringLiteral("cpdeleteall"));
    for (QPushButton *b : {cppaste, cpdelete, cpdeleteall})
        b->setAutoDefault(false);
    buttons->addWidget(cppaste, 0, 0);
    buttons->addWidget(cpdelete, 0, 1);
    buttons->addWidget(cpdeleteall, 1, 0);
    col->addLayout(buttons);

    connect(cppaste, &QPushButton::clicked, this, &Tqwcomtool_clipboard::cppasteClick);
    connect(cpdelete, &QPushButton::clicked, this, &Tqwcomtool_clipboard::cpdeleteClick);
    connect(cpdeleteall, &QPushButton::clicked, this, &Tqwcomtool_clipboard::cpdeleteallClick);
    connect(AdvStringGrid1, &QTableWidget::cellEntered, this, &Tqwcomtool_clipboard::HoverCell);
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this, &Tqwcomtool_clipboard::ClickCell);
    // A double click chooses the row and pastes that clip at once.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        ClickCell(row, column);
        cppasteClick();
    });
    connect(AdvStringGrid1, &QTableWidget::itemChanged, this, &Tqwcomtool_clipboard::shortcutEdited);
    // This connection is made only if ComposeObjects is installed when the pane is built;
    // otherwise the pane does not follow clipsChanged.
    if (ComposeObjects *objects = docFrame ? docFrame->Part<ComposeObjects>() : nullptr)
        connect(objects, &ComposeObjects::clipsChanged, this, &Tqwcomtool_clipboard::ReloadClips);
    ReloadClips();
}

void Tqwcomtool_clipboard::ReloadClips()
{
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    SqliteDatabase *db = objects ? objects->ClipsDb() : nullptr;
    QList<ClipRow> rows;
    if (db) {
        // On a store failure the method returns before touching the grid, so the old rows and
        // ClipRowIds stay consistent with each other.
        try {
            rows = ClipsStore(*db).List();
        } catch (const SqliteError &e) {
            DocFrame->ShowDocMessage(e.message());
            return;
        }
    }
    // setItem emits itemChanged, and the flag keeps those calls from being taken as shortcut
    // edits.
    m_filling = true;
    AdvStringGrid1->clearContents();
    // The grid keeps at least one row: an empty store shows row 0 with two non-editable blank
    // items.
    AdvStringGrid1->setRowCount(qMax(1, int(rows.size())));
    ClipRowIds.clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto *clip = new QTableWidgetItem(rows[i].display);
        clip->setFlags(Qt::ItemIsEnabled);
        clip->setToolTip(rows[i].display);
        auto *shortcut = new QTableWidgetItem(rows[i].shortcut);
        shortcut->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        // The stored shortcut is kept beside the shown one, so a refused edit can be put back.
        shortcut->setData(StoredShortcutRole, rows[i].shortcut);
        AdvStringGrid1->setItem(i, 0, clip);
        AdvStringGrid1->setItem(i, 1, shortcut);
        // The rowid of row i sits at ClipRowIds[i]; chosenRowId and shortcutEdited depend on this
        // order.
        ClipRowIds.append(rows[i].rowid);
    }
    if (rows.isEmpty()) {
        for (int c = 0; c < 2; ++c) {
            auto *empty = new QTableWidgetItem;
            empty->setFlags(Qt::ItemIsEnabled);
            AdvStringGrid1->setItem(0, c, empty);
        }
    }
    m_filling = false;
    AdvStringGrid1->viewport()->update();
}

qint64 Tqwcomtool_clipboard::chosenRowId() const
{
    // Returns -1 when nothing is chosen or the row has no clip, for example row 0 of an empty
    // list, where ClipRowIds is empty.
    return ChosenRow >= 0 && ChosenRow < ClipRowIds.size() ? ClipRowIds.at(ChosenRow) : -1;
}

void Tqwcomtool_clipboard::HoverCell(int row, int column)
{
    if (HoverRow == row && HoverCol == column)
        return;
    HoverRow = row;
    // Row -1 also clears the column, so HoverRow -1 means no cell is hovered.
    HoverCol = row < 0 ? -1 : column;
    AdvStringGrid1->viewport()->update();
}

void Tqwcomtool_clipboard::ClickCell(int row, int column)
{
    HoverCell(row, column);
    // A click that resolves to no row leaves the choice as it was.
    if (HoverRow < 0)
        return;
    ChosenRow = HoverRow;
    AdvStringGrid1->viewport()->update();
}

void Tqwcomtool_clipboard::cppasteClick()
{
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    const qint64 rowid = chosenRowId();
    if (objects && rowid >= 0)
        objects->InsertClipByRowId(rowid);
}

void Tqwcomtool_clipboard::cpdeleteClick()
{
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    SqliteDatabase *db = objects ? objects->ClipsDb() : nullptr;
    const qint64 rowid = chosenRowId();
    if (!db || rowid < 0)
        return;
    try {
        ClipsStore(*db).Delete(rowid);
    } catch (const SqliteError &e) {
        DocFrame->ShowDocMessage(e.message());
        return;
    }
    // Reloading rebuilds ClipRowIds, so later rows map to the right rowids after the removal.
    ReloadClips();
}

void Tqwcomtool_clipboard::cpdeleteallClick()
{
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    SqliteDatabase *db = objects ? objects->ClipsDb() : nullptr;
    if (!db)
        return;
    try {
        ClipsStore(*db).DeleteAll();
    } catch (const SqliteError &e) {
        DocFrame->ShowDocMessage(e.message());
        return;
    }
    m_filling = true;
    AdvStringGrid1->clearContents();
    // The grid is not reloaded but left with 12 blank rows. With ClipRowIds empty, every row
    // yields rowid -1, so Paste and Delete do nothing and shortcut edits are ignored.
    AdvStringGrid1->setRowCount(12);
    m_filling = false;
    ClipRowIds.clear();
    AdvStringGrid1->viewport()->update();
}

void Tqwcomtool_clipboard::shortcutEdited(QTableWidgetItem *item)
{
    // Ignores writes made under m_filling and anything outside the shortcut column.
    if (m_filling || !item || item->column() != 1)
        return;
    const int row = item->row();
    ComposeObjects *objects = DocFrame ? DocFrame->Part<ComposeObjects>() : nullptr;
    SqliteDatabase *db = objects ? objects->ClipsDb() : nullptr;
    if (!db || row < 0 || row >= ClipRowIds.size())
        return;
    const qint64 rowid = ClipRowIds.at(row);
    const QString value = ClipsStore::NormalShortcut(item->text());
    const QString before = item->data(StoredShortcutRole).toString();
    // Writes back under m_filling, so the handler's own change does not re-enter it.
    auto show = [this, item](const QString &text) {
        m_filling = true;
        item->setText(text);
        m_filling = false;
    };
    try {
        ClipsStore store(*db);
        // An empty shortcut skips the duplicate check and clears the clip's shortcut. A value that
        // another rowid already holds is refused, and the previous text is restored.
        if (!value.isEmpty() && store.ShortcutTaken(value, rowid)) {
            show(before);
            DocFrame->ShowDocMessage(QStringLiteral("No Duplicates"));
            return;
        }
        store.SetShortcut(rowid, value);
    } catch (const SqliteError &e) {
        show(before);
        DocFrame->ShowDocMessage(e.message());
        return;
    }
    // The normalized value replaces what was typed and becomes the value a later refusal restores.
    show(value);
    m_filling = true;
    item->setData(StoredShortcutRole, value);
    m_filling = false;
}

bool Tqwcomtool_clipboard::eventFilter(QObject *watched, QEvent *event)
{
    // Only a leave while a row is hovered clears the hover; the event still goes on to the base
    // filter.
    if (watched == AdvStringGrid1->viewport() && event->type() == QEvent::Leave && HoverRow >= 0)
        HoverCell(-1, -1);
    return ComposePane::eventFilter(watched, event);
}

} // namespace mirevo

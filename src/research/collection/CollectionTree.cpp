/*
 * A one-column tree used as an ordered list of text entries that can be edited in place, deleted,
 * copied out and moved by drag and drop within a tree or between trees. Each item keeps its full
 * text in TextRole and shows it as display text, or "(Empty)" when it is empty; EntryText and
 * Entries read TextRole only. Drags carry the entries in the collection-file encoding under the
 * tree's own MIME type, plus plain text, HTML and CSV. startDrag and dropEvent share m_dragged and
 * m_droppedHere to tell a move inside the tree from a move out of it.
 */
#include "research/collection/CollectionTree.h"

#include "research/collection/CollectionFile.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>

namespace mirevo {

namespace {

// Holds the real text apart from the shown one, so an empty entry shows a placeholder but is saved
// empty.
constexpr int TextRole = Qt::UserRole + 1;

QString shownText(const QString &text)
{
    return text.isEmpty() ? CollectionTree::tr("(Empty)") : text;
}

// Entries are as high as their text (wrapped to the column) and 10 pixels;
// they are edited in a box of several lines: Enter takes the text,
// Shift+Enter starts a new line, Escape leaves it as it was.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        // Width left for the text: the viewport less the indentation, icon and 12 pixels, at least
        // 40; e.g. 300 − 20 − (16 + 12) = 252. Without a view, 300 is assumed.
        int width = view ? view->viewport()->width() : 300;
        if (const auto *tree = qobject_cast<const QTreeView *>(view))
            width -= tree->indentation();
        width -= opt.decorationSize.width() + 12;
        const QFontMetrics fm(opt.font);
        const QRect r = fm.boundingRect(QRect(0, 0, qMax(40, width), 100000), Qt::TextWordWrap, opt.text);
        // The height follows the wrapped text, so rows differ in height, which is why uniform row
        // heights are off.
        return QSize(qMax(40, width), r.height() + 10);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QPlainTextEdit(parent);
        edit->setObjectName(QStringLiteral("entryeditor"));
        // Tab leaves the editor instead of typing a tab.
        edit->setTabChangesFocus(true);
        // The delegate filters the editor's keys so that Enter commits (see eventFilter).
        edit->installEventFilter(const_cast<EntryDelegate *>(this));
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Edits the real text, never the placeholder.
        static_cast<QPlainTextEdit *>(editor)->setPlainText(index.data(TextRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QPlainTextEdit *>(editor)->toPlainText();
        model->setData(index, text, TextRole);
        // Both roles are set so the shown text follows: clearing an entry shows "(Empty)".
        model->setData(index, shownText(text), Qt::DisplayRole);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QRect r = option.rect;
        // At least three lines high, so a one-line entry still opens a box with room for new
        // lines.
        r.setHeight(qMax(r.height(), 3 * option.fontMetrics.lineSpacing() + 10));
        editor->setGeometry(r);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QPlainTextEdit *>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Shift+Enter falls through to the editor, which inserts a line break; Escape is left
            // to the base filter.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & Qt::ShiftModifier)) {
                emit const_cast<EntryDelegate *>(this)->commitData(edit);
                emit const_cast<EntryDelegate *>(this)->closeEditor(edit, QAbstractItemDelegate::NoHint);
                // Returning true keeps the key from the editor, so no line break is added on
                // commit.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
};

QString csvField(const QString &text)
{
    QString f = text;
    // Quotes are doubled and the field is always quoted: a"b becomes "a""b".
    f.replace(u'"', QStringLiteral("\"\""));
    return u'"' + f + u'"';
}

} // namespace

CollectionTree::CollectionTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("Tree1"));
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(false);
    setUniformRowHeights(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop without modifiers defaults to a move; dropActionFor decides the action actually used.
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new EntryDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    PopupMenu = new QMenu(this);
    DeleteAction = PopupMenu->addAction(tr("Delete"), this, &CollectionTree::DeleteSelected);
    DeleteAllAction = PopupMenu->addAction(tr("Delete All"), this, &CollectionTree::DeleteAll);
    PopupMenu->addSeparator();
    SaveToFileAction = PopupMenu->addAction(tr("Save to File"));
    LoadFromFileAction = PopupMenu->addAction(tr("Load from File"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The enabled state is worked out each time the menu opens, from the current item, the
    // selection and the number of entries.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        DeleteAction->setEnabled(currentItem() || !selectedItems().isEmpty());
        DeleteAllAction->setEnabled(topLevelItemCount() > 0);
        SaveToFileAction->setEnabled(topLevelItemCount() > 0);
        PopupMenu->popup(viewport()->mapToGlobal(at));
    });
    // Edits in place reach listeners through this; the other changes emit entriesChanged
    // themselves.
    connect(this, &QTreeWidget::itemChanged, this, [this] { emit entriesChanged(); });
}

QTreeWidgetItem *CollectionTree::newEntry(const QString &text) const
{
    auto *item = new QTreeWidgetItem;
    // No ItemIsDropEnabled: drops go between entries, never onto one as a child.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                   | Qt::ItemNeverHasChildren);
    item->setData(0, TextRole, text);
    item->setText(0, shownText(text));
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    return item;
}

QString CollectionTree::EntryText(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TextRole).toString() : QString();
}

void CollectionTree::SetEntryText(QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return;
    item->setData(0, TextRole, text);
    item->setText(0, shownText(text));
}

QStringList CollectionTree::Entries() const
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << EntryText(topLevelItem(i));
    return out;
}

void CollectionTree::SetEntries(const QStringList &entries)
{
    // All items go in at once and one entriesChanged follows.
    clear();
    QList<QTreeWidgetItem *> items;
    for (const QString &e : entries)
        items << newEntry(e);
    addTopLevelItems(items);
    emit entriesChanged();
}

void CollectionTree::insertEntries(const QList<QTreeWidgetItem *> &entries, QTreeWidgetItem *target, Attach attach)
{
    // A null target means the end of the list; After puts the entries below the target's row,
    // Before at it.
    const int row = target ? indexOfTopLevelItem(target) + (attach == Attach::After ? 1 : 0) : topLevelItemCount();
    insertTopLevelItems(row, entries);
    // The last inserted entry becomes current and the only selection.
    if (!entries.isEmpty())
        setCurrentItem(entries.last(), 0, QItemSelectionModel::ClearAndSelect);
}

QList<QTreeWidgetItem *> CollectionTree::InsertTextPieces(const QString &text, QTreeWidgetItem *target, Attach attach)
{
    QList<QTreeWidgetItem *> added;
    static const QRegularExpression cuts(QStringLiteral("[\\r\\n\\t]"));
    // Each line or tab-separated piece becomes an entry, trimmed, and blank ones are dropped:
    // "a\r\n b\t\t" gives a and b.
    for (const QString &piece : text.split(cuts, Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            added << newEntry(piece.trimmed());
    if (added.isEmpty())
        return added;
    insertEntries(added, target, attach);
    emit entriesChanged();
    return added;
}

void CollectionTree::MoveEntries(QList<QTreeWidgetItem *> entries, QTreeWidgetItem *target, Attach attach)
{
    // Items not in this tree are ignored.
    entries.removeIf([this](QTreeWidgetItem *i) { return indexOfTopLevelItem(i) < 0; });
    if (entries.isEmpty())
        return;
    // Sorted by row so the moved entries keep their relative order.
    std::sort(entries.begin(), entries.end(),
              [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return indexOfTopLevelItem(a) < indexOfTopLevelItem(b); });
    const int row = target ? indexOfTopLevelItem(target) + (attach == Attach::After ? 1 : 0) : topLevelItemCount();
    // Each entry above the drop row moves it up by one when taken out: in rows 0..4, moving rows 1
    // and 3 before row 4 gives row 4, before 2, insertion at 2 and the order 0, 2, 1, 3, 4.
    int before = 0;
    for (QTreeWidgetItem *i : std::as_const(entries))
        if (indexOfTopLevelItem(i) < row)
            ++before;
    for (QTreeWidgetItem *i : std::as_const(entries))
        takeTopLevelItem(indexOfTopLevelItem(i));
    insertTopLevelItems(row - before, entries);
    clearSelection();
    for (QTreeWidgetItem *i : std::as_const(entries))
        i->setSelected(true);
    // NoUpdate makes the last one current without dropping the selection just set.
    setCurrentItem(entries.last(), 0, QItemSelectionModel::NoUpdate);
    emit entriesChanged();
}

QList<QTreeWidgetItem *> CollectionTree::AddEntries(const QStringList &texts, QTreeWidgetItem *target, Attach attach)
{
    QList<QTreeWidgetItem *> added;
    // Unlike InsertTextPieces, texts are kept as given, empty ones included.
    for (const QString &t : texts)
        added << newEntry(t);
    if (added.isEmpty())
        return added;
    insertEntries(added, target, attach);
    emit entriesChanged();
    return added;
}

QTreeWidgetItem *CollectionTree::DropTarget(const QPoint &viewportPoint, Attach &attach) const
{
    attach = Attach::After;
    QTreeWidgetItem *item = itemAt(viewportPoint);
    if (item) {
        const QRect r = visualItemRect(item);
        // Only the top quarter of an entry counts as before it: with a 24-pixel row, the top 6
        // pixels. Space below the last entry gives no item, so the drop goes to the end.
        if (viewportPoint.y() < r.top() + r.height() / 4)
            attach = Attach::Before;
    }
    return item;
}

void CollectionTree::DeleteSelected()
{
    QList<QTreeWidgetItem *> gone = selectedItems();
    // With nothing selected the current entry is deleted.
    if (gone.isEmpty() && currentItem())
        gone << currentItem();
    if (gone.isEmpty())
        return;
    // Deleting a QTreeWidgetItem takes it out of its tree.
    qDeleteAll(gone);
    emit entriesChanged();
}

void CollectionTree::DeleteAll()
{
    if (topLevelItemCount() == 0)
        return;
    clear();
    emit entriesChanged();
}

QMimeData *CollectionTree::EntriesMimeData(const QList<QTreeWidgetItem *> &items) const
{
    QList<QTreeWidgetItem *> ordered = items;
    // Ordered by row, not by the order in which items were selected.
    std::sort(ordered.begin(), ordered.end(),
              [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return indexOfTopLevelItem(a) < indexOfTopLevelItem(b); });
    QStringList texts;
    for (QTreeWidgetItem *i : ordered)
        texts << EntryText(i);
    auto *data = new QMimeData;
    // The tree's own format is read back through CollectionFile::Decode in dropEvent.
    data->setData(QLatin1String(EntriesMimeType), CollectionFile::Encode(texts));
    data->setText(texts.join(u'\n'));
    QString html, csv;
    for (const QString &t : texts) {
        html += QStringLiteral("<p>") + t.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
        csv += csvField(t) + QStringLiteral("\r\n");
    }
    data->setHtml(html);
    data->setData(QStringLiteral("text/csv"), csv.toUtf8());
    return data;
}

QStringList CollectionTree::mimeTypes() const
{
    // The own format and plain text; both are handled by dropEvent below.
    return {QLatin1String(EntriesMimeType), QStringLiteral("text/plain")};
}

QMimeData *CollectionTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    return EntriesMimeData(items);
}

Qt::DropActions CollectionTree::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

void CollectionTree::startDrag(Qt::DropActions)
{
    QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(EntriesMimeData(items));
    m_dragged = items;
    m_droppedHere = false;
    // exec runs until the drop ends; a drop on this tree sets m_droppedHere meanwhile.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved into another tree: the entries leave this one.
    if (done == Qt::MoveAction && !m_droppedHere) {
        // Entries already gone from the tree are skipped.
        for (QTreeWidgetItem *i : std::as_const(m_dragged))
            if (indexOfTopLevelItem(i) >= 0)
                delete i;
        emit entriesChanged();
    }
    m_dragged.clear();
}

bool CollectionTree::acceptsDrop(const QMimeData *data) const
{
    return data && (data->hasFormat(QLatin1String(EntriesMimeType)) || data->hasText());
}

Qt::DropAction CollectionTree::dropActionFor(const QDropEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only entries from a CollectionTree get the modifier rules: Ctrl copies, Shift moves,
    // otherwise a move inside one tree and a copy between trees.
    if (event->mimeData()->hasFormat(QLatin1String(EntriesMimeType)) && qobject_cast<CollectionTree *>(event->source())) {
        if (mods & Qt::ControlModifier)
            return Qt::CopyAction;
        if (mods & Qt::ShiftModifier)
            return Qt::MoveAction;
        return event->source() == this ? Qt::MoveAction : Qt::CopyAction;
    }
    // From elsewhere: a copy where the source allows it.
    return (event->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction;
}

void CollectionTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(dropActionFor(event));
    event->accept();
}

void CollectionTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    // The base call updates the drop indicator; the action is set again after it.
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(dropActionFor(event));
    event->accept();
}

void CollectionTree::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!acceptsDrop(data)) {
        event->ignore();
        return;
    }
    Attach attach;
    QTreeWidgetItem *target = DropTarget(event->position().toPoint(), attach);
    const Qt::DropAction action = dropActionFor(event);
    // The base dropEvent is not called, so the drag state and indicator are cleared here.
    setState(QAbstractItemView::NoState);
    viewport()->update();

    if (data->hasFormat(QLatin1String(EntriesMimeType)) && qobject_cast<CollectionTree *>(event->source())) {
        if (event->source() == this && action == Qt::MoveAction) {
            // Within the tree: the dragged entries go to the drop place.
            m_droppedHere = true;
            // startDrag sees m_droppedHere and leaves the moved entries in place.
            MoveEntries(m_dragged, target, attach);
            event->setDropAction(Qt::MoveAction);
        } else {
            QStringList texts;
            // Undecodable data is refused and nothing is added.
            if (!CollectionFile::Decode(data->data(QLatin1String(EntriesMimeType)), texts)) {
                event->ignore();
                return;
            }
            // A move from another tree adds copies here; that tree's startDrag then deletes its
            // originals, as it sees a move and no drop on itself.
            AddEntries(texts, target, attach);
            // A Ctrl copy within the tree is marked too, so startDrag deletes nothing.
            if (event->source() == this)
                m_droppedHere = true;
            event->setDropAction(action);
        }
        event->accept();
        return;
    }

    // Any other text is split into entries as InsertTextPieces does.
    InsertTextPieces(data->text(), target, attach);
    event->setDropAction(action);
    event->accept();
}

void CollectionTree::keyPressEvent(QKeyEvent *event)
{
    // While an entry is being edited, Delete goes to the editor and deletes characters.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        DeleteSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CollectionTree::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Entries wrap to the new width.
    scheduleDelayedItemsLayout();
}

} // namespace mirevo

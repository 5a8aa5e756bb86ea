#pragma once
#include <QPointer>
#include <QTreeWidget>

class QAction;
class QMenu;

namespace mirevo {

// Tree1 of the Research view: the collected pieces of text, one entry
// each, several lines high where the text is. Text dropped from the
// browsers or another program is cut at line breaks and tabs, each piece
// an entry; entries are dragged within the tree (a move, or a copy with
// Ctrl) and into another view's tree (a copy, or a move with Shift);
// editing in place (F2, a double click) takes several lines.
class CollectionTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CollectionTree(QWidget *parent = nullptr);

    // The entries' texts in tree order.
    QStringList Entries() const;
    // Replaces every entry.
    void SetEntries(const QStringList &entries);
    static QString EntryText(const QTreeWidgetItem *item);
    void SetEntryText(QTreeWidgetItem *item, const QString &text);

    // Where a drop puts its entries: before the target or after it.
    enum class Attach { Before, After };
    // The pieces of text (cut at CR, LF and tab; blank pieces left out, the
    // others trimmed) as new entries next to target, or at the end without
    // one, in their order; the last of them becomes the current entry. The
    // new entries.
    QList<QTreeWidgetItem *> InsertTextPieces(const QString &text, QTreeWidgetItem *target, Attach attach);
    // Moves entries of this tree next to target (at the end without one),
    // in their tree order; the moved entries end up selected.
    void MoveEntries(QList<QTreeWidgetItem *> entries, QTreeWidgetItem *target, Attach attach);
    // New entries with these texts next to target (a copy from a tree).
    QList<QTreeWidgetItem *> AddEntries(const QStringList &texts, QTreeWidgetItem *target, Attach attach);
    // Where a drop at a point of the viewport goes: the entry under it,
    // and before it when the point is in the entry's upper quarter.
    QTreeWidgetItem *DropTarget(const QPoint &viewportPoint, Attach &attach) const;

    // The pop-up menu's commands: the selected entries (or the current
    // one) / all of them.
    void DeleteSelected();
    void DeleteAll();

    QMenu *PopupMenu = nullptr;
    QAction *DeleteAction = nullptr, *DeleteAllAction = nullptr, *SaveToFileAction = nullptr,
            *LoadFromFileAction = nullptr;

    // The drag format of entries between collection trees.
    static constexpr const char *EntriesMimeType = "application/x-mirevo-collection";
    // What a drag of these entries carries: the entries themselves, plain
    // text (a line each), HTML (a paragraph each) and CSV (a row each).
    QMimeData *EntriesMimeData(const QList<QTreeWidgetItem *> &items) const;

signals:
    // Entries came, went or changed.
    void entriesChanged();

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    Qt::DropActions supportedDropActions() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool acceptsDrop(const QMimeData *data) const;
    Qt::DropAction dropActionFor(const QDropEvent *event) const;
    QTreeWidgetItem *newEntry(const QString &text) const;
    void insertEntries(const QList<QTreeWidgetItem *> &entries, QTreeWidgetItem *target, Attach attach);

    // The entries of the drag this tree started, while it runs.
    QList<QTreeWidgetItem *> m_dragged;
    bool m_droppedHere = false;
};

} // namespace mirevo

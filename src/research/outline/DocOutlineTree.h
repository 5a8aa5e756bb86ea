#pragma once
#include "research/outline/DocOutlineBuilder.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QTreeView>

#include <vector>

namespace mirevo {

class TQWDocFrm;

// The outline as a tree: headings hold what follows them. A node is an
// entry of the frame's outline; its text is the entry's node caption and
// its image the entry's kind.
class DocOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1, KindRole };
    using QAbstractItemModel::QAbstractItemModel;

    void Reset(std::vector<int> treeParent, std::vector<QString> captions, std::vector<int> kinds);
    void SetCaption(int entry, const QString &caption);
    QModelIndex IndexOfEntry(int entry) const;
    int EntryOf(const QModelIndex &index) const;
    int EntryCount() const { return int(m_parent.size()); }
    QString Caption(int entry) const { return m_caption.at(size_t(entry)); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The images of the kinds, in kind order.
    static QIcon KindIcon(int kind);

private:
    const std::vector<int> &childrenOf(int node) const { return node < 0 ? m_roots : m_children[size_t(node)]; }

    std::vector<int> m_parent, m_row, m_kind;
    std::vector<QString> m_caption;
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_roots;
};

// docoutlinetree: the outline of the compose document beside it. Built
// again only when the document's structure changed since the last build;
// typing into a heading or paragraph only renews that node's text.
class DocOutlineTree : public QTreeView {
    Q_OBJECT
public:
    explicit DocOutlineTree(QWidget *parent = nullptr);

    // Builds the outline of the frame's compose document when it changed
    // since the last build (or a caption changed); the frame's DocOutline
    // is then this one. True when anything was done.
    bool BuildDocumentOutline(TQWDocFrm &frame, bool rtl);
    // Focuses the node of the entry that holds element (the nearest one at
    // or above it), without acting on it; nothing when it has none.
    void SelectOutlineNode(engine::Element *element);
    // The element of the focused node, or null.
    engine::Element *FocusedElement() const;
    // The entry of the element itself, -1 when it has none.
    int EntryOfElement(const engine::Element *element) const;
    // The next build is a whole one.
    void MarkStale() { m_watcher.MarkStructureChanged(); }

    DocOutlineModel *Model() const { return m_model; }
    const OutlineChangeWatcher &Watcher() const { return m_watcher; }
    // Set while the program moves the focus (the focus change then does
    // nothing).
    int Tag = 0;

signals:
    // The user moved the focus to a node: its element.
    void entryChosen(mirevo::engine::Element *element);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void buildAll(TQWDocFrm &frame);

    DocOutlineModel *m_model;
    OutlineChangeWatcher m_watcher;
    // Entry by the element's unique number.
    QHash<int, int> m_entryByElement;
    std::vector<engine::ElementHandle> m_elements;
    bool m_rtl = false;
};

} // namespace mirevo

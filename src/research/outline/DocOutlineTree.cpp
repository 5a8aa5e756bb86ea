/*
 * Shows the outline as a tree model over parallel vectors indexed by entry. Reset derives each
 * node's children and row from the tree-parent list. Every index carries its entry plus one as its
 * internal id. DocOutlineTree owns the model and an OutlineChangeWatcher; BuildDocumentOutline
 * either rebuilds everything through buildAll or renews only the captions the watcher recorded.
 * Elements are kept as handles and found by unique number. Tag, when nonzero, keeps current-index
 * changes made by the program from emitting entryChosen.
 */
#include "research/outline/DocOutlineTree.h"

#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace mirevo {

using engine::Element;

// ---- DocOutlineModel ----

void DocOutlineModel::Reset(std::vector<int> treeParent, std::vector<QString> captions, std::vector<int> kinds)
{
    // The reset bracket makes attached views drop every index they hold before the vectors change.
    beginResetModel();
    m_parent = std::move(treeParent);
    m_caption = std::move(captions);
    m_kind = std::move(kinds);
    const size_t n = m_parent.size();
    m_row.assign(n, 0);
    m_children.assign(n, {});
    m_roots.clear();
    // Children are appended in entry order, so siblings keep document order. Each parent must be
    // -1 or a valid entry.
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> &siblings = m_parent[i] < 0 ? m_roots : m_children[size_t(m_parent[i])];
        m_row[i] = int(siblings.size());
        siblings.push_back(int(i));
    }
    endResetModel();
}

void DocOutlineModel::SetCaption(int entry, const QString &caption)
{
    // An out-of-range entry or an unchanged caption emits nothing.
    if (entry < 0 || entry >= EntryCount() || m_caption[size_t(entry)] == caption)
        return;
    m_caption[size_t(entry)] = caption;
    const QModelIndex i = IndexOfEntry(entry);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QModelIndex DocOutlineModel::IndexOfEntry(int entry) const
{
    if (entry < 0 || entry >= EntryCount())
        return {};
    // The internal id is entry + 1; EntryOf subtracts the 1 again.
    return createIndex(m_row[size_t(entry)], 0, quintptr(entry + 1));
}

int DocOutlineModel::EntryOf(const QModelIndex &index) const
{
    // An invalid index or one from another model gives -1, which childrenOf reads as the root.
    return index.isValid() && index.model() == this ? int(index.internalId()) - 1 : -1;
}

QModelIndex DocOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<int> &kids = childrenOf(EntryOf(parent));
    if (row >= int(kids.size()))
        return {};
    return createIndex(row, 0, quintptr(kids[size_t(row)] + 1));
}

QModelIndex DocOutlineModel::parent(const QModelIndex &child) const
{
    const int entry = EntryOf(child);
    // A parent of -1 makes IndexOfEntry return an invalid index, which marks a top-level node.
    return entry < 0 ? QModelIndex() : IndexOfEntry(m_parent[size_t(entry)]);
}

int DocOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(EntryOf(parent)).size());
}

int DocOutlineModel::columnCount(const QModelIndex &) const { return 1; }

QVariant DocOutlineModel::data(const QModelIndex &index, int role) const
{
    const int entry = EntryOf(index);
    if (entry < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // Captions are elided at the right, so the tooltip shows the whole text.
    case Qt::ToolTipRole:
        return m_caption[size_t(entry)];
    case Qt::DecorationRole:
        return KindIcon(m_kind[size_t(entry)]);
    case EntryRole:
        return entry;
    case KindRole:
        return m_kind[size_t(entry)];
    default:
        return {};
    }
}

QIcon DocOutlineModel::KindIcon(int kind)
{
    // Each of the eight icons is drawn once, on first request. A kind outside 0..7 gets a null
    // icon.
    static QIcon icons[8];
    if (kind < 0 || kind > 7)
        return {};
    if (!icons[kind].isNull())
        return icons[kind];
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x3a, 0x5f, 0x9e);
    p.setPen(QPen(ink, 1.2));
    auto letter = [&](const QString &text) {
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setBrush(QColor(0xeb, 0xf0, 0xfa));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    };
    switch (kind) {
    case docstructure::Title: letter(QStringLiteral("T")); break;
    case docstructure::Chapter: letter(QStringLiteral("C")); break;
    case docstructure::SubHeading1: letter(QStringLiteral("1")); break;
    case docstructure::SubHeading2: letter(QStringLiteral("2")); break;
    case docstructure::Image:
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(2.5, 12.5), QPointF(7, 6.5), QPointF(10, 10), QPointF(12, 8), QPointF(14, 12.5)}));
        break;
    case docstructure::List:
        for (int y : {4, 8, 12}) {
            p.setBrush(ink);
            p.drawEllipse(QPointF(3, y), 1.2, 1.2);
            p.drawLine(QPointF(6, y), QPointF(14.5, y));
        }
        break;
    case docstructure::Table:
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        p.drawLine(QPointF(10, 2.5), QPointF(10, 13.5));
        break;
    default:
        // Any other kind gets four text lines; the last one stops at x 10.
        for (int y : {4, 7, 10, 13})
            p.drawLine(QPointF(2, y), QPointF(y == 13 ? 10 : 14, y));
        break;
    }
    p.end();
    icons[kind] = QIcon(pm);
    return icons[kind];
}

// ---- DocOutlineTree ----

DocOutlineTree::DocOutlineTree(QWidget *parent) : QTreeView(parent), m_model(new DocOutlineModel(this))
{
    setObjectName(QStringLiteral("docoutlinetree"));
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setTextElideMode(Qt::ElideRight);
    header()->setStretchLastSection(true);
    // Enter or a double click on the focused node goes to it again.
    connect(this, &QTreeView::activated, this, [this](const QModelIndex &index) {
        const int entry = m_model->EntryOf(index);
        // The handle is empty once its element is gone, and then nothing is emitted.
        if (Element *e = entry < 0 ? nullptr : m_elements[size_t(entry)].get())
            emit entryChosen(e);
    });
}

void DocOutlineTree::buildAll(TQWDocFrm &frame)
{
    // Prefers the compose root and falls back to the document element. With neither, Build returns
    // an empty result.
    Element *root = frame.ComposeRoot();
    if (!root && frame.ComposeDocument())
        root = frame.ComposeDocument()->documentElement();
    DocOutlineBuilder::Result r = DocOutlineBuilder::Build(root);
    m_entryByElement.clear();
    m_entryByElement.reserve(int(r.entries.size()));
    m_elements.clear();
    m_elements.reserve(r.entries.size());
    std::vector<int> kinds;
    kinds.reserve(r.entries.size());
    for (size_t i = 0; i < r.entries.size(); ++i) {
        Element *e = r.entries[i].element.get();
        // The map and m_elements are filled before r.entries is moved into the frame's outline.
        m_entryByElement.insert(e->uniqueNumber(), int(i));
        m_elements.push_back(r.entries[i].element);
        kinds.push_back(r.entries[i].kind);
    }
    // The model gets the captions and tree parents; the entries themselves go to the frame's
    // outline.
    m_model->Reset(std::move(r.treeParent), std::move(r.nodeCaption), std::move(kinds));
    DocOutlineBuilder::Publish(frame.DocOutline(), std::move(r.entries));
    expandAll();
}

bool DocOutlineTree::BuildDocumentOutline(TQWDocFrm &frame, bool rtl)
{
    if (rtl != m_rtl) {
        m_rtl = rtl;
        setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Watching a different document flags a whole build, so the first call after a switch
    // rebuilds.
    m_watcher.Watch(frame.ComposeDocument());
    if (m_watcher.StructureChanged()) {
        // Tag is saved and restored so an outer caller's setting survives the rebuild.
        const int tag = Tag;
        Tag = 1; // the focus the rebuild moves is no choice of the user's
        buildAll(frame);
        Tag = tag;
        m_watcher.Clear();
        return true;
    }
    if (m_watcher.CaptionsChanged().empty())
        return false;
    for (const engine::ElementHandle &h : m_watcher.CaptionsChanged()) {
        Element *e = h.get();
        // Elements that are gone, or that have no entry, are skipped.
        const int entry = e ? EntryOfElement(e) : -1;
        if (entry >= 0)
            m_model->SetCaption(entry, DocOutlineBuilder::NodeCaption(e, DocOutlineBuilder::KindOf(e)));
    }
    m_watcher.Clear();
    return true;
}

int DocOutlineTree::EntryOfElement(const Element *element) const
{
    if (!element)
        return -1;
    // The unique-number lookup is confirmed by comparing the stored handle's element with element.
    const int entry = m_entryByElement.value(element->uniqueNumber(), -1);
    // Unique numbers are only unique while their element lives.
    return entry >= 0 && m_elements[size_t(entry)].get() == element ? entry : -1;
}

void DocOutlineTree::SelectOutlineNode(Element *element)
{
    // No outline element at or above element gives entry -1, an invalid index, and the focus is
    // cleared.
    const int entry = EntryOfElement(DocOutlineBuilder::OutlineElementAt(element));
    const QModelIndex index = m_model->IndexOfEntry(entry);
    // Returns early when the node is already current, or when both indexes are invalid.
    if (index == currentIndex())
        return;
    Tag = 1;
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    }
    Tag = 0;
}

Element *DocOutlineTree::FocusedElement() const
{
    const int entry = m_model->EntryOf(currentIndex());
    return entry < 0 ? nullptr : m_elements[size_t(entry)].get();
}

void DocOutlineTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // The base class runs first so the view updates even when the change is ignored.
    if (Tag)
        return;
    const int entry = m_model->EntryOf(current);
    if (Element *e = entry < 0 ? nullptr : m_elements[size_t(entry)].get())
        emit entryChosen(e);
}

} // namespace mirevo

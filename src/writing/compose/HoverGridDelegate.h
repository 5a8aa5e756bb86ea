#pragma once
#include <QStyledItemDelegate>

#include <functional>

namespace mirevo {

// Paints the cells of the compose panes' grids (Quick Clips, Undo History,
// the Lists pane's list types): white cells with white borders, marked
// cells #EBF0FA, with a 1-pixel #87A7DC border when the mark asks for one.
// Text that holds a digit or a character above U+00FF (Thaana) is
// right-aligned, other text keeps the default alignment, unless the grid
// sets an alignment of its own for every cell.
class HoverGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Mark { None, Fill, FillAndBorder };
    using MarkOf = std::function<Mark(const QModelIndex &)>;

    static const QColor MarkColour;   // #EBF0FA
    static const QColor BorderColour; // #87A7DC

    explicit HoverGridDelegate(MarkOf markOf, QObject *parent = nullptr);

    // One alignment for every cell instead of the text rule.
    void setFixedAlignment(Qt::Alignment alignment) { m_fixed = alignment; }
    // The text rule: right-aligned for digits and Thaana.
    static bool RightAligned(const QString &text);
    Qt::Alignment alignmentFor(const QString &text) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MarkOf m_markOf;
    Qt::Alignment m_fixed;
};

} // namespace mirevo

/*
 * Lays out items left to right at their size hints and wraps to a new row when the next item would
 * cross the right edge. Under a right-to-left parent, positions are mirrored. The layout owns its
 * items and deletes them on destruction. place serves both to set geometry and to measure the
 * height used.
 */
#include "research/plan/ToolFlowLayout.h"

#include <QWidget>

namespace mirevo {

ToolFlowLayout::ToolFlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(2, 2, 2, 2);
}

ToolFlowLayout::~ToolFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ToolFlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *ToolFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize ToolFlowLayout::minimumSize() const
{
    // The widest and tallest single item plus margins, so one item per row fits.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int ToolFlowLayout::OneRowWidth() const
{
    int w = 0;
    for (const QLayoutItem *item : m_items)
        w += item->sizeHint().width() + spacing();
    const QMargins m = contentsMargins();
    // Three 20-pixel items with spacing 4 give 72 - 4 + 2 + 2 = 72.
    return w - spacing() + m.left() + m.right();
}

void ToolFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int ToolFlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = area.y(), rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        // Wrapping needs x > 0, so an item wider than the area still sits alone on its row.
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply) {
            // x is measured from the right edge. The +1 is needed because QRect::right() is left +
            // width - 1.
            const int left = rtl ? area.right() - x - hint.width() + 1 : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + spacing();
        rowHeight = qMax(rowHeight, hint.height());
    }
    // Returns the height from rect's top to the last row's bottom, plus the bottom margin.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace mirevo

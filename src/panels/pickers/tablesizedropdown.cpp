/*
 * Builds the table-size popup: a TableSizeGrid above a label that shows the hovered size. The grid
 * reports mouse positions to its owner through setHover and clearHover, and reads the owner's
 * hover cell through friendship when painting. A left release calls clickHovered, which hides the
 * popup and emits tableSizeChosen for the frame last given to openAt or setDocFrame.
 */
#include "panels/pickers/tablesizedropdown.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace mirevo {

Ttablesizedropdown::Ttablesizedropdown(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("tablesizedropdown"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    m_grid = new TableSizeGrid(this);
    m_grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    lay->addWidget(m_grid);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbltablesize"));
    m_label->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_label);
    setMouseTracking(true);
    adjustSize();
}

void Ttablesizedropdown::openAt(QObject *frame, const QPoint &globalPos)
{
    m_frame = frame;
    move(globalPos);
    show();
    raise();
}

void Ttablesizedropdown::setHover(int column, int row)
{
    if (column < 0 || row < 0 || column >= Columns || row >= Rows) {
        clearHover();
        return;
    }
    m_hoverCol = column;
    m_hoverRow = row;
    // Columns come first in the label: hovering column 2, row 4 shows "Size: 3x5".
    m_label->setText(QStringLiteral("Size: %1x%2").arg(column + 1).arg(row + 1));
    m_grid->update();
}

void Ttablesizedropdown::clearHover()
{
    if (m_hoverCol < 0 && m_hoverRow < 0)
        return;
    m_hoverCol = m_hoverRow = -1; // the label keeps its text
    m_grid->update();
}

void Ttablesizedropdown::clickHovered()
{
    if (m_hoverCol < 0 || m_hoverRow < 0)
        return;
    // The zero-based hover becomes a count: column 2, row 4 asks for 5 rows and 3 columns. Both
    // are copied before hide().
    const int rows = m_hoverRow + 1, columns = m_hoverCol + 1;
    hide();
    emit tableSizeChosen(m_frame, rows, columns);
}

TableSizeGrid::TableSizeGrid(Ttablesizedropdown *owner) : QWidget(owner), m_owner(owner)
{
    setMouseTracking(true);
    // Opaque painting holds because paintEvent first fills the whole rectangle white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize TableSizeGrid::sizeHint() const
{
    // The grid is 8 × 17 + 1 = 137 by 10 × 17 + 1 = 171 pixels. On the last pixel column, 136 / 17
    // = 8 lies outside the grid, so setHover clears the hover.
    return QSize(Ttablesizedropdown::Columns * Ttablesizedropdown::CellSize + 1,
                 Ttablesizedropdown::Rows * Ttablesizedropdown::CellSize + 1);
}

QPoint TableSizeGrid::cellCentre(int column, int row) const
{
    const int c = Ttablesizedropdown::CellSize;
    return QPoint(column * c + c / 2, row * c + c / 2);
}

void TableSizeGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int c = Ttablesizedropdown::CellSize;
    for (int row = 0; row < Ttablesizedropdown::Rows; ++row)
        for (int col = 0; col < Ttablesizedropdown::Columns; ++col) {
            const QRect r(col * c, row * c, c, c);
            // Marks the whole block from the top left cell to the hovered one. A hover of -1 marks
            // nothing, since no index is at most -1.
            const bool marked = col <= m_owner->m_hoverCol && row <= m_owner->m_hoverRow;
            if (marked)
                p.fillRect(r, QColor(235, 240, 250));
            p.setPen(marked ? QColor(135, 167, 220) : QColor(192, 192, 192));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
}

void TableSizeGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int c = Ttablesizedropdown::CellSize;
    // Integer division by the cell size picks the cell, e.g. (40, 20) gives column 2, row 1.
    if (!rect().contains(pos))
        m_owner->clearHover();
    else
        m_owner->setHover(pos.x() / c, pos.y() / c);
}

void TableSizeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on the hover from the last move; a release with no hover does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_owner->clickHovered();
}

void TableSizeGrid::leaveEvent(QEvent *) { m_owner->clearHover(); }

} // namespace mirevo

#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;

namespace mirevo {

class TableSizeGrid;

// The table-size picker of the compose toolbar: a popup grid of 8 columns
// by 10 rows. Hovering marks the cells from the top left to the cell under
// the mouse; a click asks for a table of that many rows and columns,
// 1 by 1 included, through tableSizeChosen for the document frame set by
// the caller (which inserts it with InsertTableGrid(rows + 1, columns + 1)).
class Ttablesizedropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 8, Rows = 10, CellSize = 17;

    explicit Ttablesizedropdown(QWidget *parent = nullptr);

    void setDocFrame(QObject *frame) { m_frame = frame; }
    QObject *docFrame() const { return m_frame; }
    void openAt(QObject *frame, const QPoint &globalPos);

    int hoverColumn() const { return m_hoverCol; }
    int hoverRow() const { return m_hoverRow; }
    void setHover(int column, int row);
    void clearHover();
    // A click on the hovered cell.
    void clickHovered();

    TableSizeGrid *grid() const { return m_grid; }
    QLabel *sizeLabel() const { return m_label; }

signals:
    void tableSizeChosen(QObject *frame, int rows, int columns);

private:
    friend class TableSizeGrid;
    QPointer<QObject> m_frame;
    int m_hoverCol = -1, m_hoverRow = -1;
    TableSizeGrid *m_grid = nullptr;
    QLabel *m_label = nullptr;
};

class TableSizeGrid : public QWidget {
    Q_OBJECT
public:
    explicit TableSizeGrid(Ttablesizedropdown *owner);
    QSize sizeHint() const override;
    QPoint cellCentre(int column, int row) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *) override;

private:
    Ttablesizedropdown *m_owner;
};

} // namespace mirevo

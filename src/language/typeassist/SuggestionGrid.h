#pragma once
#include <QColor>
#include <QStringList>
#include <QWidget>

namespace mirevo {

// The grid of the suggestion box (tasuggestgrid): a number column, 25
// pixels wide, holding 1 to 9 and 0 for the tenth row, and a text column
// with the suggestions. Left to right the numbers are on the left (column
// 0) and rows are 25 pixels high; right to left they are on the right
// (column 1), the text in "Mirevo Thaana" 12 pt, rows 30 pixels high. It
// never takes the focus; a click picks the row under the mouse.
class SuggestionGrid : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Phrases = 0, Words = 1 };  // the grid's tag

    explicit SuggestionGrid(QWidget *parent = nullptr);

    // One row per line; in phrase mode a line is "phrase=strength" and the
    // row shows the phrase. Clears the hovered cell.
    void SetRows(const QStringList &lines, int mode, bool rtl);
    void Clear();

    int RowCount() const { return int(m_texts.size()); }
    int Mode() const { return m_mode; }
    bool IsRtl() const { return m_rtl; }
    int RowHeight() const { return m_rtl ? 30 : 25; }
    int NumberColumn() const { return m_rtl ? 1 : 0; }
    int TextColumn() const { return m_rtl ? 0 : 1; }
    QString Cell(int col, int row) const;
    // The suggestion of row (the text cell), empty past the last row.
    QString RowText(int row) const { return row >= 0 && row < RowCount() ? m_texts[row] : QString(); }
    // Height of all rows.
    int GridHeight() const { return RowCount() * RowHeight(); }
    // Width the texts need beside the number column.
    int PreferredWidth() const;

    int HoverCol = -1;
    int HoverRow = -1;

    // The cell's colours and alignment, as the grid draws them.
    QColor tasuggestgridGetCellColor(int col, int row) const;
    Qt::Alignment tasuggestgridGetAlignment(int col, int row) const;
    // The cell under a point of the grid; false outside every cell.
    bool CellAt(const QPoint &p, int *col, int *row) const;
    QRect CellRect(int col, int row) const;

    static constexpr int NumberWidth = 25;

signals:
    // The mouse went down on a row (tasuggestgridMouseDown).
    void RowPressed(int row);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;

private:
    void tasuggestgridMouseMove(const QPoint &p);
    QFont cellFont() const;

    QStringList m_texts;
    int m_mode = Phrases;
    bool m_rtl = false;
};

} // namespace mirevo

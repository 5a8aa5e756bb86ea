/*
 * Paints a two-column list of suggestions, a number cell and a text cell per row, and tracks the
 * row under the mouse. SetRows turns each line into its text through
 * SuggestionQuery::SuggestionText and resets the hover. CellRect places the columns by direction,
 * and paintEvent and CellAt both work from it. Hover state lives in HoverCol and HoverRow, where
 * -1 means none, and a left press on a hovered row emits RowPressed.
 */
#include "language/typeassist/SuggestionGrid.h"

#include "language/typeassist/SuggestionQuery.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

namespace {

// Windows colour values are blue-green-red: $00FAF0EB is #EBF0FA.
const QColor HoverColour(0xEB, 0xF0, 0xFA);
const QColor NumberColour(0xEC, 0xF0, 0xFF);
const QColor EvenRowColour(0xFE, 0xFD, 0xE2);
const QColor GridColour(Qt::white);

// A text with any digit or any character above U+00FF counts as right-to-left: "abc" is
// left-aligned, while "12" or Thaana text is right-aligned.
bool readsRightToLeft(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit() || c.unicode() > 0xFF)
            return true;
    return false;
}

} // namespace

SuggestionGrid::SuggestionGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tasuggestgrid"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Opaque painting means paintEvent must cover every pixel, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SuggestionGrid::SetRows(const QStringList &lines, int mode, bool rtl)
{
    m_mode = mode;
    m_rtl = rtl;
    m_texts.clear();
    for (const QString &line : lines)
        m_texts.append(SuggestionQuery::SuggestionText(line, mode));
    HoverCol = HoverRow = -1;
    update();
}

void SuggestionGrid::Clear()
{
    m_texts.clear();
    HoverCol = HoverRow = -1;
    update();
}

QString SuggestionGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    // Rows are numbered 1 to 9, then 0 for the tenth: row 9 gives (9 + 1) % 10 = 0.
    if (col == NumberColumn())
        return QString::number((row + 1) % 10);
    return col == TextColumn() ? m_texts[row] : QString();
}

QFont SuggestionGrid::cellFont() const
{
    if (!m_rtl)
        return parentWidget() ? parentWidget()->font() : font();
    // Right-to-left rows use a fixed 12-point Thaana face; other rows follow the parent's font, or
    // the grid's own when it has no parent.
    QFont f(QStringLiteral("Mirevo Thaana"));
    f.setPointSize(12);
    return f;
}

int SuggestionGrid::PreferredWidth() const
{
    const QFontMetrics fm(cellFont());
    int w = 0;
    for (const QString &t : m_texts)
        w = qMax(w, fm.horizontalAdvance(t));
    // The widest text, plus the number column and a 16-pixel margin.
    return NumberWidth + w + 16;
}

QRect SuggestionGrid::CellRect(int col, int row) const
{
    const int h = RowHeight();
    const int textWidth = qMax(0, width() - NumberWidth);
    const bool numberCell = col == NumberColumn();
    int x = 0;
    // Right-to-left puts the number column on the right edge, otherwise on the left. The text
    // column takes the rest of the width, never less than zero.
    if (m_rtl)
        x = numberCell ? textWidth : 0;
    else
        x = numberCell ? 0 : NumberWidth;
    return QRect(x, row * h, numberCell ? NumberWidth : textWidth, h);
}

bool SuggestionGrid::CellAt(const QPoint &p, int *col, int *row) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= width())
        return false;
    // Rows have equal height, so the row is the y position divided by it; a point below the last
    // row is no cell.
    const int r = p.y() / RowHeight();
    if (r >= RowCount())
        return false;
    *row = r;
    *col = CellRect(0, r).contains(p) ? 0 : 1;
    return true;
}

QColor SuggestionGrid::tasuggestgridGetCellColor(int col, int row) const
{
    // Hover wins over every other colour and spans both cells of the row. After it come the number
    // column, then the striped even rows.
    if (row == HoverRow && row >= 0)
        return HoverColour;
    if (col == NumberColumn())
        return NumberColour;
    if (row % 2 == 0)
        return EvenRowColour;
    return GridColour;
}

Qt::Alignment SuggestionGrid::tasuggestgridGetAlignment(int col, int row) const
{
    if (col == NumberColumn())
        return Qt::AlignCenter;
    const bool right = readsRightToLeft(Cell(col, row));
    return Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft);
}

void SuggestionGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), GridColour);
    p.setFont(cellFont());
    p.setPen(Qt::black);
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            const QRect r = CellRect(col, row);
            p.fillRect(r, tasuggestgridGetCellColor(col, row));
            // Four pixels of padding on each side of the text.
            const QRect inner = r.adjusted(4, 0, -4, 0);
            const QString text = Cell(col, row);
            const Qt::Alignment a = tasuggestgridGetAlignment(col, row);
            // Absolute: a right-to-left run must not swap the sides.
            QTextOption option(a | Qt::AlignAbsolute);
            option.setWrapMode(QTextOption::NoWrap);
            if (readsRightToLeft(text) && col == TextColumn())
                option.setTextDirection(Qt::RightToLeft);
            p.drawText(QRectF(inner), text, option);
        }
    }
}

void SuggestionGrid::tasuggestgridMouseMove(const QPoint &pos)
{
    int col = -1, row = -1;
    if (!CellAt(pos, &col, &row))
        col = row = -1;
    if (col == HoverCol && row == HoverRow)
        return;
    HoverCol = col;
    HoverRow = row;
    update();
}

void SuggestionGrid::mouseMoveEvent(QMouseEvent *e)
{
    tasuggestgridMouseMove(e->position().toPoint());
}

void SuggestionGrid::mousePressEvent(QMouseEvent *e)
{
    // The hover is updated first, so a press without an earlier move still hits the row under the
    // mouse.
    tasuggestgridMouseMove(e->position().toPoint());
    if (e->button() == Qt::LeftButton && HoverRow >= 0)
        emit RowPressed(HoverRow);
    // Accepted so the press does not pass on to the parent widget.
    e->accept();
}

void SuggestionGrid::leaveEvent(QEvent *)
{
    // Nothing hovered means nothing to repaint.
    if (HoverRow < 0 && HoverCol < 0)
        return;
    HoverCol = HoverRow = -1;
    update();
}

} // namespace mirevo

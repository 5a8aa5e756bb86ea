/*
 * Builds and runs the list-type popup: a header row, a grid of eight sample cells drawn by
 * ListTypeGrid, and a label naming the hovered style. The grid turns mouse moves into setHover and
 * clearHover calls on its owner. The owner keeps the hover cell and the cell texts, which the grid
 * reads through friendship when it paints. A left release calls clickHovered, which hides the
 * popup and emits listTypeChosen. The numbering column's samples and names follow numberingStyles
 * for m_isRtl, so the direction given to setDocFrame or openAt decides which styles are shown and
 * sent.
 */
#include "panels/pickers/listtypedropdown.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

const QStringList &Tlisttypedropdown::bulletStyleNames()
{
    static const QStringList names = {QStringLiteral("Black Disc"), QStringLiteral("White Disc"),
                                      QStringLiteral("Black Diamond"), QStringLiteral("White Diamond")};
    return names;
}

// Both tables use the grid's row order: row r of the numbering column shows
// numberingStyles(m_isRtl)[r]. Row 0 is code 1 in either direction, so switching direction keeps
// that row's marker.
const QList<Tlisttypedropdown::NumberingStyle> &Tlisttypedropdown::numberingStyles(bool rtl)
{
    static const QList<NumberingStyle> ltr = {{QStringLiteral("Numbers"), 1},
                                              {QStringLiteral("Lowercase English"), 2},
                                              {QStringLiteral("Roman Numeral"), 7},
                                              {QStringLiteral("Uppercase English"), 3}};
    static const QList<NumberingStyle> rtlStyles = {{QStringLiteral("Numbers"), 1},
                                                    {QStringLiteral("Thaana"), 4},
                                                    {QStringLiteral("Arabic"), 5},
                                                    {QStringLiteral("Arabic Numeral"), 6}};
    return rtl ? rtlStyles : ltr;
}

// The codes match the code fields of numberingStyles. clickHovered emits this result as the first
// marker, so an unknown code yields an empty marker.
QString Tlisttypedropdown::NumberingFirstSymbols(int code)
{
    switch (code) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("a");
    case 3: return QStringLiteral("A");
    case 4: return QString(QChar(0x0780));
    case 5: return QString(QChar(0x0623));
    case 6: return QString(QChar(0x0661));
    case 7: return QStringLiteral("i");
    default: return {};
    }
}

// Qt::Popup closes the window on a click outside it. Such a close emits nothing, since only
// clickHovered emits.
Tlisttypedropdown::Tlisttypedropdown(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("listtypedropdown"));
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *bullets = new QLabel(QStringLiteral("Bullets"), this);
    auto *numberings = new QLabel(QStringLiteral("Numberings"), this);
    bullets->setAlignment(Qt::AlignCenter);
    numberings->setAlignment(Qt::AlignCenter);
    lay->addWidget(bullets, 0, 0);
    lay->addWidget(numberings, 0, 1);
    m_grid = new ListTypeGrid(this);
    lay->addWidget(m_grid, 1, 0, 1, 2);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbltablesize"));
    m_label->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_label, 2, 0, 1, 2);
    // The grid has a fixed size, so adjustSize fits the popup to the header labels, the grid and
    // the still empty name label.
    fillSampleCells();
    adjustSize();
}

void Tlisttypedropdown::fillSampleCells()
{
    // One bullet character per row, in the order of bulletStyleNames; row r's sample and row r's
    // name must stay paired.
    static const char16_t bullets[] = {0x25CF, 0x25CB, 0x25C6, 0x25C7};
    for (int row = 0; row < Rows; ++row) {
        const QString b(QChar(bullets[row]));
        // Each bullet sample is two lines of a bullet and a separator. Each numbering sample is
        // the style's first marker, a dot, a space and the same separator, e.g. "1. " and the
        // separator for Numbers.
        m_cells[0][row] = b + QLatin1Char(' ') + QChar(0x2014) + QLatin1Char('\n') + b + QLatin1Char(' ') +
                          QChar(0x2014);
        const QString first = NumberingFirstSymbols(numberingStyles(m_isRtl)[row].code);
        m_cells[1][row] = first + QLatin1Char('.') + QLatin1Char(' ') + QChar(0x2014);
    }
    m_grid->update();
}

void Tlisttypedropdown::setDocFrame(QObject *frame, bool isRtl)
{
    m_frame = frame;
    // Refills only when the direction flips, or when the first numbering cell is empty after a
    // caller cleared it with setCellText. Otherwise texts set through setCellText survive
    // reopening, but a flip overwrites all eight cells.
    if (m_isRtl != isRtl || m_cells[1][0].isEmpty()) {
        m_isRtl = isRtl;
        fillSampleCells();
    }
}

void Tlisttypedropdown::openAt(QObject *frame, bool isRtl, const QPoint &globalPos)
{
    setDocFrame(frame, isRtl);
    move(globalPos);
    show();
    raise();
}

void Tlisttypedropdown::setCellText(int column, int row, const QString &text)
{
    // Out-of-range cells are ignored without notice. Columns are 0 (bullets) and 1 (numberings),
    // and rows are 0 to 3.
    if (column >= 0 && column < Columns && row >= 0 && row < Rows) {
        m_cells[column][row] = text;
        m_grid->update();
    }
}

QString Tlisttypedropdown::cellText(int column, int row) const
{
    if (column >= 0 && column < Columns && row >= 0 && row < Rows)
        return m_cells[column][row];
    return {};
}

void Tlisttypedropdown::setHover(int column, int row)
{
    // Any out-of-range cell clears the hover instead. This includes column 2 or row 4, which
    // integer division gives on the grid's extra last pixel column or row.
    if (column < 0 || row < 0 || column >= Columns || row >= Rows) {
        clearHover();
        return;
    }
    m_hoverCol = column;
    m_hoverRow = row;
    // After clearHover the label keeps the last name shown, since clearHover does not touch it.
    m_label->setText(column == 0 ? bulletStyleNames()[row] : numberingStyles(m_isRtl)[row].name);
    m_grid->update();
}

void Tlisttypedropdown::clearHover()
{
    // Skips the repaint when nothing is hovered.
    if (m_hoverCol < 0 && m_hoverRow < 0)
        return;
    m_hoverCol = m_hoverRow = -1;
    m_grid->update();
}

void Tlisttypedropdown::clickHovered()
{
    if (m_hoverCol < 0 || m_hoverRow < 0)
        return;
    // The hover is copied before hide(), so the emitted values are the cell that was clicked,
    // whatever hiding does to the hover state.
    const int col = m_hoverCol, row = m_hoverRow;
    hide();
    if (col == 0) {
        // A bullet list sends its row (0 to 3) as the index and an empty marker. A numbered list
        // sends the style code; e.g. right-to-left row 2 sends code 5 with
        // NumberingFirstSymbols(5).
        emit listTypeChosen(m_frame, false, row, QString());
    } else {
        const int code = numberingStyles(m_isRtl)[row].code;
        emit listTypeChosen(m_frame, true, code, NumberingFirstSymbols(code));
    }
}

ListTypeGrid::ListTypeGrid(Tlisttypedropdown *owner) : QWidget(owner), m_owner(owner)
{
    // Mouse tracking lets mouseMoveEvent update the hover without a pressed button. The font is
    // fixed at 12 pixels, and the widget's size is fixed to sizeHint.
    setMouseTracking(true);
    QFont f(QStringLiteral("Arial Unicode MS"));
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(sizeHint());
}

QSize ListTypeGrid::sizeHint() const
{
    // One pixel more than the cells in each direction: 2 × 75 + 1 = 151 by 4 × 41 + 1 = 165.
    return QSize(Tlisttypedropdown::Columns * Tlisttypedropdown::CellWidth + 1,
                 Tlisttypedropdown::Rows * Tlisttypedropdown::CellHeight + 1);
}

QPoint ListTypeGrid::cellCentre(int column, int row) const
{
    // The centre of a cell in grid coordinates, e.g. column 1, row 2 gives (75 + 37, 82 + 20) =
    // (112, 102).
    return QPoint(column * Tlisttypedropdown::CellWidth + Tlisttypedropdown::CellWidth / 2,
                  row * Tlisttypedropdown::CellHeight + Tlisttypedropdown::CellHeight / 2);
}

void ListTypeGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int w = Tlisttypedropdown::CellWidth, h = Tlisttypedropdown::CellHeight;
    for (int col = 0; col < Tlisttypedropdown::Columns; ++col)
        for (int row = 0; row < Tlisttypedropdown::Rows; ++row) {
            const QRect r(col * w, row * h, w, h);
            // Only the one hovered cell is highlighted. With no hover (-1, -1), no cell matches.
            const bool hovered = col == m_owner->m_hoverCol && row == m_owner->m_hoverRow;
            if (hovered)
                p.fillRect(r, QColor(235, 240, 250));
            p.setPen(hovered ? QColor(135, 167, 220) : QColor(192, 192, 192));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, m_owner->m_cells[col][row]);
        }
}

void ListTypeGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Outside the rectangle the hover is cleared. Inside, integer division maps the point to a
    // cell, e.g. (80, 50) gives column 1, row 1.
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos))
        m_owner->clearHover();
    else
        m_owner->setHover(pos.x() / Tlisttypedropdown::CellWidth, pos.y() / Tlisttypedropdown::CellHeight);
}

void ListTypeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The click acts on the hover set by the last mouse move, not on the release point. With no
    // hover, clickHovered does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_owner->clickHovered();
}

// Leaving the grid clears the hover, so a later release can't act on a cell the mouse has left.
void ListTypeGrid::leaveEvent(QEvent *) { m_owner->clearHover(); }

} // namespace mirevo

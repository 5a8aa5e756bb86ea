/*
 * Implements the shared colour popup: a None button, a tab of named palette cells, a hexagon
 * picker with an intensity slider, a row of recent colours and a More button that opens the
 * standard colour dialog. openFor ties the popup to one combo. Each picker's picked signal goes to
 * chooseColor, which writes the colour into that combo and hides the popup. hideEvent then fires
 * the combo's change only when a choice was made.
 */
#include "panels/pickers/colordropdown.h"

#include "panels/controls/QWNDCombo.h"

#include <QColorDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace mirevo {

// E.g. QColor(255, 128, 0) with hashSign gives "RGB(255, 128, 0)" and, on a second line, "Hex:
// #FF8000".
QString colorHint(const QColor &c, bool hashSign)
{
    return QStringLiteral("RGB(%1, %2, %3)\nHex: %4%5")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(hashSign ? QStringLiteral("#") : QString())
        .arg(c.name().mid(1).toUpper());
}

const QList<Tcolordropdown::NamedColor> &Tcolordropdown::paletteColors()
{
    // Built once, on the first call, as a function-local static.
    static const QList<NamedColor> colours = [] {
        static const char *const names[] = {
            "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige", "Bisque", "Black",
            "BlanchedAlmond", "Blue", "BlueViolet", "Brown", "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate",
            "Coral", "CornflowerBlue", "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenRod",
            "DarkGray", "DarkGreen", "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange", "DarkOrchid",
            "DarkRed", "DarkSalmon", "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGray", "DarkTurquoise",
            "DarkViolet", "DeepPink", "DeepSkyBlue", "DimGray", "DodgerBlue", "FireBrick", "FloralWhite",
            "ForestGreen", "Fuchsia", "Gainsboro", "GhostWhite", "Gold", "GoldenRod", "Gray", "Green",
            "GreenYellow", "HoneyDew", "HotPink", "IndianRed", "Indigo", "Ivory", "Khaki", "Lavender",
            "LavenderBlush", "LawnGreen", "LemonChiffon", "LightBlue", "LightCoral", "LightCyan",
            "LightGoldenRodYellow", "LightGray", "LightGreen", "LightPink", "LightSalmon", "LightSeaGreen",
            "LightSkyBlue", "LightSlateGray", "LightSteelBlue", "LightYellow", "Lime", "LimeGreen", "Linen",
            "Magenta", "Maroon", "MediumAquaMarine", "MediumBlue", "MediumOrchid", "MediumPurple",
            "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise", "MediumVioletRed",
            "MidnightBlue", "MintCream", "MistyRose", "Moccasin", "NavajoWhite", "Navy", "OldLace", "Olive",
            "OliveDrab", "Orange", "OrangeRed", "Orchid", "PaleGoldenRod", "PaleGreen", "PaleTurquoise",
            "PaleVioletRed", "PapayaWhip", "PeachPuff", "Peru", "Pink", "Plum", "PowderBlue", "Purple", "Red",
            "RosyBrown", "RoyalBlue", "SaddleBrown", "Salmon", "SandyBrown", "SeaGreen", "SeaShell", "Sienna",
            "Silver", "SkyBlue", "SlateBlue", "SlateGray", "Snow", "SpringGreen", "SteelBlue", "Tan", "Teal",
            "Thistle", "Tomato", "Turquoise", "Violet", "Wheat", "White", "WhiteSmoke", "Yellow", "YellowGreen",
        };
        QList<NamedColor> out;
        for (const char *n : names)
            out.append({QString::fromLatin1(n), QColor::fromString(QString::fromLatin1(n).toLower())});
        // Light to dark, and by hue within equal lightness: a fixed order
        // that ends in Black.
        std::stable_sort(out.begin(), out.end(), [](const NamedColor &a, const NamedColor &b) {
            // stable_sort keeps the listed order for colours equal in both keys; hslHue is -1 for
            // greys, so they come before coloured entries of the same lightness.
            if (a.colour.lightness() != b.colour.lightness())
                return a.colour.lightness() > b.colour.lightness();
            return a.colour.hslHue() < b.colour.hslHue();
        });
        return out;
    }();
    return colours;
}

// ---------------------------------------------------------------- cells

ColorCellGrid::ColorCellGrid(int columns, int cellSize, QWidget *parent)
    : QWidget(parent), m_columns(columns), m_cell(cellSize)
{
    setMouseTracking(true);
}

void ColorCellGrid::setColors(const QList<QColor> &colours, const QStringList &hints)
{
    m_colours = colours;
    m_hints = hints;
    // The size hint depends on the colour count, so layouts are told to recompute it.
    updateGeometry();
    update();
}

QSize ColorCellGrid::sizeHint() const
{
    // Rows round up, e.g. 14 colours in 13 columns need 2; the extra pixel holds the last grid
    // line, since a stroked cell is one pixel larger than the cell.
    const int rows = (int(m_colours.size()) + m_columns - 1) / m_columns;
    return QSize(m_columns * m_cell + 1, rows * m_cell + 1);
}

QRect ColorCellGrid::cellRect(int index) const
{
    // Row-major: with 13 columns of 14 pixels, index 15 is column 2, row 1, at (28, 14).
    return QRect((index % m_columns) * m_cell, (index / m_columns) * m_cell, m_cell, m_cell);
}

int ColorCellGrid::cellAt(const QPoint &pos) const
{
    // Needed because integer division rounds toward zero, which would put points just left of or
    // above the grid into the first column or row.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int col = pos.x() / m_cell, row = pos.y() / m_cell;
    const int index = row * m_columns + col;
    // Rejects points right of the last column and empty places after the last colour.
    return col < m_columns && index < m_colours.size() ? index : -1;
}

void ColorCellGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < m_colours.size(); ++i) {
        const QRect r = cellRect(i);
        p.fillRect(r, m_colours[i]);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(r);
    }
}

void ColorCellGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const int i = cellAt(event->position().toPoint());
    // Only the cell under the release counts, whatever cell the press was on.
    if (event->button() == Qt::LeftButton && i >= 0)
        emit picked(m_colours[i]);
}

bool ColorCellGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = cellAt(help->pos());
        if (i >= 0) {
            const QString hint = colorHint(m_colours[i], false);
            // The name line is added only when a hint exists for that index, and the recent cells
            // are given none; passing the cell's rectangle hides the tip once the mouse leaves
            // that cell.
            QToolTip::showText(help->globalPos(), i < m_hints.size() ? m_hints[i] + QLatin1Char('\n') + hint : hint,
                               this, cellRect(i));
        } else {
            QToolTip::hideText();
        }
        // The tooltip event is consumed here in both cases.
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- hexagon

HexaColorPicker::HexaColorPicker(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    // The stretch keeps the space above the slider row free for the hexagon, which is painted
    // rather than laid out.
    lay->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Intensity"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 255);
    m_slider->setValue(m_intensity);
    row->addWidget(m_slider);
    lay->addLayout(row);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        m_intensity = v;
        update();
    });
}

QRect HexaColorPicker::hexRect() const
{
    // E.g. width 188 and slider top 200: bottom 196, side min(180, 192) = 180, giving a square at
    // (4, 8).
    const int bottom = m_slider->geometry().top() - 4;
    const int side = qMax(10, qMin(width() - 8, bottom - 4));
    return QRect((width() - side) / 2, qMax(2, (bottom - side) / 2), side, side);
}

QColor HexaColorPicker::colorAt(const QPoint &pos) const
{
    const QRectF r = hexRect();
    const QPointF c = r.center();
    const double radius = r.width() / 2.0;
    const double dx = pos.x() - c.x(), dy = pos.y() - c.y();
    // Inside a pointy-topped regular hexagon of circumradius `radius`.
    const double ax = std::abs(dx), ay = std::abs(dy);
    // Flat sides at plus and minus inner, corners at the top and bottom: where |dx| equals inner,
    // the allowed |dy| is radius / 2.
    const double inner = radius * std::sqrt(3.0) / 2.0;
    if (ax > inner || ay > radius - ax / std::sqrt(3.0))
        return {};
    // dy is negated because screen y grows downward, so hue 0 lies to the right and 90 straight
    // up.
    double hue = std::atan2(-dy, dx) * 180.0 / M_PI;
    if (hue < 0)
        hue += 360.0;
    // Saturation is full at the flat sides and clamped toward the corners, which lie farther out;
    // e.g. radius 90 gives inner about 77.9, so a point 40 right of centre is hue 0 with
    // saturation about 131 of 255.
    const double sat = qMin(1.0, std::hypot(dx, dy) / inner);
    // The modulo maps a hue that rounds up to 360 back to 0.
    return QColor::fromHsv(int(hue) % 360, int(sat * 255), m_intensity);
}

void HexaColorPicker::setColor(const QColor &colour)
{
    m_colour = colour;
    // When the value differs, the slider's valueChanged handler sets m_intensity and repaints, so
    // the hexagon shows the colour's brightness.
    m_slider->setValue(colour.value());
    update();
}

void HexaColorPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = hexRect();
    QImage img(r.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Every pixel of the square is evaluated on each paint; points outside the hexagon stay
    // transparent.
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const QColor c = colorAt(QPoint(r.left() + x, r.top() + y));
            if (c.isValid())
                img.setPixelColor(x, y, c);
        }
    p.drawImage(r.topLeft(), img);
    p.fillRect(QRect(2, 2, 16, 16), m_colour);
    p.setPen(Qt::gray);
    p.drawRect(QRect(2, 2, 16, 16));
}

void HexaColorPicker::mousePressEvent(QMouseEvent *event)
{
    const QColor c = colorAt(event->position().toPoint());
    // A single press only previews the colour in the swatch; a double-click emits picked.
    if (c.isValid()) {
        m_colour = c;
        update();
    }
}

void HexaColorPicker::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QColor c = colorAt(event->position().toPoint());
    if (c.isValid()) {
        m_colour = c;
        emit picked(c);
    }
}

bool HexaColorPicker::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QColor c = colorAt(help->pos());
        if (c.isValid())
            QToolTip::showText(help->globalPos(), colorHint(c, true), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- drop-down

Tcolordropdown::Tcolordropdown(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // As a Qt::Popup window it hides itself when the user clicks outside it, which reaches
    // hideEvent without a choice.
    setObjectName(QStringLiteral("colordropdown"));
    setFixedSize(190, 272);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(2);

    auto *none = new QPushButton(QStringLiteral("None"), this);
    none->setObjectName(QStringLiteral("fmtcolpicknocol"));
    lay->addWidget(none);

    m_pages = new QTabWidget(this);
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->setDocumentMode(true);
    m_palette = new ColorCellGrid(13, 14);
    QList<QColor> colours;
    QStringList names;
    for (const NamedColor &nc : paletteColors()) {
        colours << nc.colour;
        names << nc.name;
    }
    m_palette->setColors(colours, names);
    m_pages->addTab(m_palette, QStringLiteral("Palette"));
    m_hex = new HexaColorPicker;
    m_pages->addTab(m_hex, QStringLiteral("HexCube"));
    lay->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    m_recentCells = new ColorCellGrid(10, 14, this);
    m_recentCells->setObjectName(QStringLiteral("sColorsPanel1"));
    // Ten white cells fill the single recent row until colours are added.
    for (int i = 0; i < 10; ++i)
        m_recent << QColor(Qt::white);
    m_recentCells->setColors(m_recent);
    bottom->addWidget(m_recentCells);
    lay->addLayout(bottom);

    auto *more = new QPushButton(QStringLiteral("More..."), this);
    more->setObjectName(QStringLiteral("sSpeedButton1"));
    lay->addWidget(more);

    // Every picker, the recent row included, ends in chooseColor; only More leaves the combo
    // untouched.
    connect(none, &QPushButton::clicked, this, &Tcolordropdown::chooseNone);
    connect(m_palette, &ColorCellGrid::picked, this, &Tcolordropdown::chooseColor);
    connect(m_recentCells, &ColorCellGrid::picked, this, &Tcolordropdown::chooseColor);
    connect(m_hex, &HexaColorPicker::picked, this, &Tcolordropdown::chooseColor);
    connect(more, &QPushButton::clicked, this, &Tcolordropdown::moreClicked);
}

void Tcolordropdown::openFor(TQWNDCombo *combo, const QPoint &globalPos)
{
    m_combo = combo;
    // Cleared so that closing without a choice fires nothing.
    m_chosen = false;
    // A combo set to None leaves the hexagon at its previous colour.
    if (combo && !combo->NoCol())
        m_hex->setColor(combo->Selcolor());
    move(globalPos);
    show();
    raise();
    activateWindow();
}

void Tcolordropdown::chooseColor(const QColor &colour)
{
    m_chosen = true;
    if (m_combo) {
        // The combo is updated before hide, because hiding runs hideEvent, which fires the combo's
        // OnChange.
        m_combo->setNoCol(false);
        m_combo->SetSelcolor(colour);
    }
    hide();
}

void Tcolordropdown::chooseNone()
{
    m_chosen = true;
    if (m_combo) {
        m_combo->setNoCol(true);
        // White is stored while NoCol is set; the combo paints None and reports empty text.
        m_combo->SetSelcolor(Qt::white);
    }
    hide();
}

void Tcolordropdown::addRecentColor(const QColor &colour)
{
    // Drops the entry at index 4 and puts the new colour first, so the list keeps its length of
    // ten.
    m_recent.removeAt(4);
    m_recent.prepend(colour);
    m_recentCells->setColors(m_recent);
}

void Tcolordropdown::moreClicked()
{
    // A modal dialog would close the popup; it is shown again afterwards
    // without counting as a choice.
    const QPoint at = pos();
    // Set before hide, because hide runs hideEvent at once and that call must fire nothing.
    m_inDialog = true;
    hide();
    const QColor c = QColorDialog::getColor(m_hex->color(), nullptr, QStringLiteral("Colour"));
    // The dialog's colour only joins the recent row; the user picks it from there to apply it.
    if (c.isValid())
        addRecentColor(c);
    m_inDialog = false;
    move(at);
    show();
}

void Tcolordropdown::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Skipped while the dialog is open and when the popup closed without a choice.
    if (m_inDialog || !m_chosen)
        return;
    // Cleared first so a later hide cannot report the same choice twice.
    m_chosen = false;
    if (m_combo)
        m_combo->fireChange();
}

} // namespace mirevo

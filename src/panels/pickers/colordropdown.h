#pragma once
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "panels/controls/QWNDCombo.h"

class QTabWidget;
class QPushButton;
class QSlider;

namespace mirevo {


class ColorCellGrid;
class HexaColorPicker;

// The colour drop-down shared by every colour combo: a borderless popup
// with a "None" button, a palette of the 140 named CSS colours, a hexagon
// picker, ten recent colours and "More...". A choice sets the calling
// combo's colour and hides the popup; the combo's OnChange fires when the
// popup is gone, and not at all when it closed without a choice.
class Tcolordropdown : public QWidget {
    Q_OBJECT
public:
    explicit Tcolordropdown(QWidget *parent = nullptr);

    // Serves combo: clears the chosen flag, starts on the combo's colour and
    // shows the popup with its top left corner at globalPos.
    void openFor(TQWNDCombo *combo, const QPoint &globalPos);
    TQWNDCombo *callingCombo() const { return m_combo; }
    bool chosen() const { return m_chosen; }

    // A palette, hexagon or recent-colour pick.
    void chooseColor(const QColor &colour);
    // The "None" button.
    void chooseNone();
    // A colour from "More...": becomes the first recent colour; the entry
    // in the fifth cell is dropped, the cells after it stay.
    void addRecentColor(const QColor &colour);
    QList<QColor> recentColors() const { return m_recent; }

    // The named palette colours, in display order.
    struct NamedColor {
        QString name;
        QColor colour;
    };
    static const QList<NamedColor> &paletteColors();

    QTabWidget *pages() const { return m_pages; }
    ColorCellGrid *palette() const { return m_palette; }
    ColorCellGrid *recentCells() const { return m_recentCells; }
    HexaColorPicker *hexPicker() const { return m_hex; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void moreClicked();

    QPointer<TQWNDCombo> m_combo;
    bool m_chosen = false;
    bool m_inDialog = false;
    QList<QColor> m_recent;
    QTabWidget *m_pages = nullptr;
    ColorCellGrid *m_palette = nullptr;
    ColorCellGrid *m_recentCells = nullptr;
    HexaColorPicker *m_hex = nullptr;
};

// A grid of square colour cells; a click picks the cell's colour.
class ColorCellGrid : public QWidget {
    Q_OBJECT
public:
    ColorCellGrid(int columns, int cellSize, QWidget *parent = nullptr);
    void setColors(const QList<QColor> &colours, const QStringList &hints = {});
    QList<QColor> colors() const { return m_colours; }
    int cellAt(const QPoint &pos) const;
    QRect cellRect(int index) const;
    QSize sizeHint() const override;

signals:
    void picked(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_columns;
    int m_cell;
    QList<QColor> m_colours;
    QStringList m_hints;
};

// A hexagon of hues (around) and saturations (outwards) at an intensity
// chosen on a slider; a double click picks the colour under the mouse.
class HexaColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit HexaColorPicker(QWidget *parent = nullptr);
    QColor color() const { return m_colour; }
    void setColor(const QColor &colour);
    // The colour at a point of the hexagon, invalid outside it.
    QColor colorAt(const QPoint &pos) const;

signals:
    void picked(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect hexRect() const;
    int m_intensity = 255;
    QColor m_colour = Qt::white;
    QSlider *m_slider = nullptr;
};

QString colorHint(const QColor &colour, bool hashSign);

} // namespace mirevo

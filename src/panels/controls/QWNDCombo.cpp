/*
 * Draws the combo's edit field as a swatch of the chosen colour, or as the word None when no
 * colour is set, and turns a request to open the list into the OnDropDown signal.
 */
#include "panels/controls/QWNDCombo.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace mirevo {

TQWNDCombo::TQWNDCombo(QWidget *parent) : QComboBox(parent)
{
    // The one item gives the combo a current entry; its text is cleared again before each paint.
    addItem(QStringLiteral("Auto"));
}

void TQWNDCombo::SetSelcolor(const QColor &colour)
{
    m_selcolor = colour;
    update();
}

void TQWNDCombo::setNoCol(bool on)
{
    m_noCol = on;
    update();
}

QString TQWNDCombo::colourText() const
{
    if (m_noCol)
        return {};
    // name() gives "#rrggbb"; e.g. QColor(255, 128, 0) yields "FF8000".
    return m_selcolor.name().mid(1).toUpper();
}

void TQWNDCombo::showPopup() { emit OnDropDown(); }

QSize TQWNDCombo::sizeHint() const { return QComboBox::sizeHint().expandedTo(QSize(90, 0)); }

void TQWNDCombo::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Cleared so the base drawing leaves the field empty for the swatch.
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this)
                        .adjusted(2, 2, -2, -2);
    if (m_noCol) {
        const bool selected = hasFocus();
        p.fillRect(r, selected ? palette().color(QPalette::Highlight) : QColor(Qt::white));
        p.setPen(selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("None"));
    } else {
        p.fillRect(r, m_selcolor);
        p.setPen(QColor(128, 128, 128));
        // Shrunk by one pixel because a stroked rectangle is one pixel wider and taller than its
        // rectangle, so the outline lands on r's own edges.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

} // namespace mirevo

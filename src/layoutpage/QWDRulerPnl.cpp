/*
 * Builds a floating ruler panel from a gradient strip, a drag bar and a TRuler, which
 * placeChildren lays along whichever side is long. The panel watches the bar and the ruler through
 * its event filter. Pressing the bar moves the whole panel, pressing the ruler's far end stretches
 * it, and a right click on the ruler turns it. Other left presses go on to the ruler, which rolls
 * its scale. resizeEvent holds the short side at Thickness except while SwitchDirection swaps the
 * sides.
 */
#include "layoutpage/QWDRulerPnl.h"

#include "layoutpage/Ruler.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

namespace {

// The panel's background is also the lower end of the strip's gradient, so the strip fades into
// the panel.
const QColor PanelColor(0xD9, 0xED, 0xF2);

class GradientStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xA8, 0xD6, 0xE1));
        g.setColorAt(1, PanelColor);
        p.fillRect(rect(), g);
    }
};

// Room at the far end of the scale that stretches the panel.
constexpr int StretchZone = 4;
// The shortest length, in pixels, that stretching can leave.
constexpr int MinLength = 60;

} // namespace

TQWDRulerPnl::TQWDRulerPnl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    JvGradient1 = new GradientStrip(this);
    JvGradient1->setObjectName(QStringLiteral("JvGradient1"));
    hilitepN = new QWidget(this);
    hilitepN->setObjectName(QStringLiteral("hilitepN"));
    hilitepN->setCursor(Qt::SizeAllCursor);
    // Filtered so that the panel carries out the drag; the bar is a plain widget with no handling
    // of its own.
    hilitepN->installEventFilter(this);
    Ruler = new TRuler(this);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets the filter change the cursor over the stretch zone while no button is down.
    Ruler->setMouseTracking(true);
    Ruler->installEventFilter(this);

    Ruler->setCaption(QStringLiteral(" cm"));
    Ruler->setCaptionAlign(TCaptionAlign::caTopLeft);
    Ruler->setCaptionIndent1(20);
    Ruler->setCaptionIndent2(0);
    Ruler->setColor(QColor(0xF5, 0xFB, 0xFC));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    Ruler->setRulerFont(font, palette().color(QPalette::WindowText));
    Ruler->setFontRotation(TFontRotation::fr0);
    Ruler->setNumberAlign(TNumberAlign::naCenter);
    Ruler->setNumberIndent(0);
    Ruler->setOrientation(TOrientation::orHoriz);
    Ruler->setRollEnabled(true);
    Ruler->setStartValue(0);
    Ruler->setTickAlign(TTickAlign::taBottomRight);
    Ruler->setTickColor(Qt::black);
    Ruler->setTickSizes(45, 45, 25);
    // CSS pixels per centimetre: the page is laid out at 96 per inch.
    Ruler->setUnitSize(96.0 / 2.54);
    Ruler->setUnitPrice(1);
    Ruler->setUnitPrecision(0);

    // The ruler sits in front; the strip and the drag bar lie over its top.
    hilitepN->raise();
    resize(193, Thickness);
    placeChildren();
}

void TQWDRulerPnl::placeChildren()
{
    const int w = width(), h = height();
    JvGradient1->setGeometry(0, 0, w, 3);
    if (m_horizontal) {
        hilitepN->setGeometry(0, 0, w, 9);
        // At the default size of 193 x 28 the ruler sits at (1, 8, 191, 19), with a 1-pixel
        // border, and its top row lies under the 9-pixel bar.
        Ruler->setGeometry(1, h - 1 - 19, qMax(0, w - 2), 19);
    } else {
        hilitepN->setGeometry(0, 0, 9, h);
        Ruler->setGeometry(w - 1 - 19, 1, 19, qMax(0, h - 2));
    }
}

void TQWDRulerPnl::resizeEvent(QResizeEvent *)
{
    // A resize that changes the thickness is undone at once. The corrective resize brings another
    // resize event, and that one places the children. While switching, the new shape is taken as
    // it comes.
    if (!m_switching) {
        if (m_horizontal && height() != Thickness) {
            resize(width(), Thickness);
            return;
        }
        if (!m_horizontal && width() != Thickness) {
            resize(Thickness, height());
            return;
        }
    }
    placeChildren();
}

void TQWDRulerPnl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), PanelColor);
}

void TQWDRulerPnl::SwitchDirection()
{
    m_switching = true;
    if (m_horizontal) {
        const int length = width();
        m_horizontal = false;
        // The old width becomes the height, so a horizontal panel 193 long turns into 28 x 193.
        resize(Thickness, length);
        Ruler->setOrientation(TOrientation::orVert);
    } else {
        const int length = height();
        m_horizontal = true;
        resize(length, Thickness);
        Ruler->setOrientation(TOrientation::orHoriz);
    }
    Ruler->setFontRotation(TFontRotation::fr0);
    placeChildren();
    m_switching = false;
}

bool TQWDRulerPnl::inStretchZone(const QPoint &rulerPos) const
{
    return m_horizontal ? rulerPos.x() >= Ruler->width() - StretchZone
                        : rulerPos.y() >= Ruler->height() - StretchZone;
}

bool TQWDRulerPnl::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint global = me->globalPosition().toPoint();

    // The press grabs the mouse so that moves keep coming after the pointer leaves the bar. Each
    // move shifts the panel by the difference in screen coordinates, because the bar's own
    // coordinates move with the panel.
    if (watched == hilitepN) {
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            raise();
            m_dragging = true;
            hilitepN->grabMouse();
            m_lastCursor = global;
        } else if (type == QEvent::MouseMove && m_dragging) {
            move(pos() + (global - m_lastCursor));
            m_lastCursor = global;
        } else if (type == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            hilitepN->releaseMouse();
        }
    } else if (watched == Ruler) {
        const QPoint local = me->position().toPoint();
        // A right click is consumed here and never reaches the ruler, so it cannot start a roll.
        if (type == QEvent::MouseButtonPress && me->button() == Qt::RightButton) {
            SwitchDirection();
            emit mouseDown(me->button(), global);
            return true;
        }
        // A left press within 4 pixels of the ruler's far end stretches the panel instead of
        // rolling it. Other left presses return false and go on to the ruler.
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && inStretchZone(local)) {
            m_stretching = true;
            m_lastCursor = global;
            return true;
        }
        if (type == QEvent::MouseMove) {
            if (m_stretching) {
                const QPoint d = global - m_lastCursor;
                if (m_horizontal)
                    resize(qMax(MinLength, width() + d.x()), height());
                else
                    resize(width(), qMax(MinLength, height() + d.y()));
                m_lastCursor = global;
                return true;
            }
            Ruler->setCursor(inStretchZone(local) ? (m_horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor)
                                                  : Qt::ArrowCursor);
            return false;
        }
        if (type == QEvent::MouseButtonRelease && m_stretching) {
            m_stretching = false;
            return true;
        }
        return false;
    } else {
        return QWidget::eventFilter(watched, event);
    }
    // Only the drag bar's events reach this point: each one is reported and then consumed.
    if (type == QEvent::MouseButtonPress)
        emit mouseDown(me->button(), global);
    else if (type == QEvent::MouseMove)
        emit mouseMoved(global);
    else
        emit mouseUp(me->button(), global);
    return true;
}

} // namespace mirevo

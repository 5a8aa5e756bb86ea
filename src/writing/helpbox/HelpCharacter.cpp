/*
 * Draws the tour's help character and its speech balloon on one frameless top-level window. Each
 * of MoveTo, Say and CloseBalloon stores its value and calls relayout, which sizes and places the
 * window from the figure's screen position and the balloon text, then rebuilds the window mask.
 * paintEvent draws into that same layout, reading m_figureLeft and the window height. Gesture only
 * flips a flag for 700 ms and repaints, since the mask already covers both arm positions.
 */
#include "writing/helpbox/HelpCharacter.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace mirevo {

namespace {
// Balloon window width in pixels; the text wraps inside it, less Pad on each side.
constexpr int BalloonWidth = 240;
constexpr int Pad = 8;
} // namespace

// No parent makes this a top-level tool window that stays on top and is never activated, so the
// editor keeps keyboard focus while the tour plays.
HelpCharacter::HelpCharacter()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("HelpCharacter"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Gives the window its figure-only size and mask before anything is said.
    relayout();
}

void HelpCharacter::MoveTo(const QPoint &screenPos)
{
    m_figure = screenPos;
    relayout();
}

void HelpCharacter::Say(const QString &text)
{
    m_balloon = text;
    relayout();
    update();
}

void HelpCharacter::CloseBalloon()
{
    m_balloon.clear();
    relayout();
    update();
}

void HelpCharacter::Gesture()
{
    m_gesture = true;
    update();
    // With `this` as context, the reset is dropped if the character is destroyed first.
    QTimer::singleShot(700, this, [this] {
        m_gesture = false;
        update();
    });
}

void HelpCharacter::relayout()
{
    // The window holds the balloon above and the figure below it.
    int balloonHeight = 0;
    if (!m_balloon.isEmpty()) {
        const QFontMetrics fm(font());
        // The wrapped text's height plus padding and 12 pixels for the tail under the balloon; the
        // 1000-pixel rectangle only bounds the measuring height.
        balloonHeight = fm.boundingRect(QRect(0, 0, BalloonWidth - 2 * Pad, 1000), Qt::TextWordWrap, m_balloon).height() +
                        2 * Pad + 12;
    }
    const QSize fig = FigureSize();
    const int width = m_balloon.isEmpty() ? fig.width() : BalloonWidth;
    int left = m_figure.x();
    // The screen is found from the figure's centre.
    if (const QScreen *s = QGuiApplication::screenAt(m_figure + QPoint(fig.width() / 2, fig.height() / 2))) {
        const QRect area = s->geometry();
        // Pulls the window left so it ends at the screen's right edge, but not left of the
        // screen's left edge unless the figure itself is. Example: right edge 1919, figure at x
        // 1800, width 240: min(1800, 1680) gives 1680; the next line keeps 1680 since 1800+64-240
        // is 1624, and the figure sits 120 pixels into the window.
        left = std::max(std::min(left, area.right() + 1 - width), std::min(area.left(), m_figure.x()));
    }
    left = std::max(left, m_figure.x() + fig.width() - width); // the figure stays in the window
    m_figureLeft = m_figure.x() - left;
    // The top moves up by the balloon's height so the figure's top-left corner stays at m_figure.
    setGeometry(left, m_figure.y() - balloonHeight, width, balloonHeight + fig.height());

    // Without a compositing manager a translucent window shows black
    // around the drawing: the window takes the drawing's shape instead.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter p(&shape);
    // The 6-pixel pen widens the mask a little past the painted outlines so antialiased edges are
    // not clipped.
    p.setPen(QPen(Qt::color1, 6));
    p.setBrush(Qt::color1);
    const int top = height() - fig.height();
    const int dx = m_figureLeft;
    if (!m_balloon.isEmpty()) {
        // Same balloon box and tail as paintEvent draws.
        p.drawRoundedRect(QRect(1, 1, width - 2, top - 13), 8, 8);
        p.drawPolygon(QPolygon({QPoint(dx + 20, top - 14), QPoint(dx + 36, top - 14), QPoint(dx + 24, top - 1)}));
    }
    p.translate(dx, 0);
    p.drawEllipse(QRect(14, top + 4, 36, 36));
    p.drawRoundedRect(QRect(18, top + 40, 28, 34), 10, 10);
    // Both arm positions, raised and lowered, are in the mask, so Gesture needs no new mask.
    p.drawLine(QPoint(44, top + 46), QPoint(58, top + 30));
    p.drawLine(QPoint(44, top + 46), QPoint(54, top + 62));
    p.drawLine(QPoint(20, top + 46), QPoint(10, top + 62));
    p.end();
    setMask(shape);
}

void HelpCharacter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize fig = FigureSize();
    const int top = height() - fig.height();

    if (!m_balloon.isEmpty()) {
        const QRect box(1, 1, width() - 2, top - 13);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        QPolygon tail;
        // The tail runs from the box's bottom down to just above the figure, offset by where the
        // figure stands in the window.
        tail << QPoint(m_figureLeft + 20, box.bottom()) << QPoint(m_figureLeft + 36, box.bottom())
             << QPoint(m_figureLeft + 24, top - 1);
        path.addPolygon(tail);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(255, 255, 225));
        // simplified merges the tail into the box, so one outline is drawn with no line between
        // them.
        p.drawPath(path.simplified());
        p.setPen(Qt::black);
        p.drawText(box.adjusted(Pad, Pad, -Pad, -Pad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_balloon);
    }

    // The figure: a round head with eyes and a smile, a body, and an arm
    // that is raised while gesturing.
    p.translate(m_figureLeft, 0);
    const QColor body(52, 120, 200);
    p.setPen(QPen(body.darker(140), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRect(18, top + 40, 28, 34), 10, 10);
    p.setBrush(QColor(250, 220, 180));
    p.drawEllipse(QRect(14, top + 4, 36, 36));
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(24, top + 16, 4, 5));
    p.drawEllipse(QRect(36, top + 16, 4, 5));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: a 140-degree arc starting at 200 degrees, the lower
    // curve of the ellipse.
    p.drawArc(QRect(24, top + 20, 16, 10), 200 * 16, 140 * 16);
    p.setPen(QPen(body.darker(140), 4, Qt::SolidLine, Qt::RoundCap));
    if (m_gesture)
        p.drawLine(QPoint(44, top + 46), QPoint(58, top + 30));
    else
        p.drawLine(QPoint(44, top + 46), QPoint(54, top + 62));
    p.drawLine(QPoint(20, top + 46), QPoint(10, top + 62));
}

} // namespace mirevo

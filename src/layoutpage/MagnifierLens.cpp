/*
 * A round, input-transparent tool-tip window that shows the source widget around the cursor,
 * magnified Zoom times. ShowAtCursor grabs once, shows the lens and starts a 30 ms timer. Each
 * tick calls FollowTo only when the cursor has moved since m_last. FollowTo grabs a Diameter/Zoom
 * square of the source, scales it into m_image and moves the window. paintEvent only draws m_image
 * clipped to a circle, and hideEvent stops the timer, so following ends when the lens is hidden.
 */
#include "layoutpage/MagnifierLens.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

namespace mirevo {

MagnifierLens::MagnifierLens(QWidget *source)
    : QWidget(source, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus),
      m_source(source)
{
    setObjectName(QStringLiteral("Magnifier"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(Diameter, Diameter);
    // Round without a compositing window manager too.
    setMask(QRegion(0, 0, Diameter, Diameter, QRegion::Ellipse));
    m_timer = new QTimer(this);
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const QPoint at = QCursor::pos();
        // A still cursor causes no new grab and no repaint.
        if (at != m_last)
            FollowTo(at);
    });
}

void MagnifierLens::ShowAtCursor()
{
    FollowTo(QCursor::pos());
    show();
    raise();
    m_timer->start();
}

void MagnifierLens::FollowTo(const QPoint &globalPos)
{
    // m_last is set even without a source, so the timer does not retry the same point.
    m_last = globalPos;
    if (!m_source)
        return;
    // 160 / 2 = 80: an 80 px square centred on the cursor fills the 160 px lens.
    const int side = Diameter / Zoom;
    const QPoint local = m_source->mapFromGlobal(globalPos);
    const QRect area(local - QPoint(side / 2, side / 2), QSize(side, side));
    QImage grabbed(side, side, QImage::Format_ARGB32_Premultiplied);
    // Parts of the square outside the source keep this grey; only the intersection with the
    // source's rect is grabbed and drawn at its offset inside the square.
    grabbed.fill(QColor(0xDD, 0xE2, 0xE8));
    {
        QPainter p(&grabbed);
        const QRect inside = area & m_source->rect();
        if (!inside.isEmpty())
            p.drawPixmap(inside.topLeft() - area.topLeft(), m_source->grab(inside));
    }
    // Fast scaling does no smoothing, so each source pixel becomes a sharp 2×2 block.
    m_image = grabbed.scaled(Diameter, Diameter, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Beside the cursor, so the point itself stays in sight.
    move(globalPos + QPoint(24, 24));
    update();
}

void MagnifierLens::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // Inset by one pixel so the 2 px rim drawn below stays inside the widget and covers the
    // clipped edge.
    circle.addEllipse(QRectF(1, 1, Diameter - 2, Diameter - 2));
    p.setClipPath(circle);
    p.drawImage(0, 0, m_image);
    p.setClipping(false);
    p.setPen(QPen(QColor(0x50, 0x60, 0x70), 2));
    p.drawEllipse(QRectF(1, 1, Diameter - 2, Diameter - 2));
}

void MagnifierLens::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

} // namespace mirevo

#include "shell/Tqwsplashfrm.h"

#include "services/ShareDir.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace mirevo {

static QPixmap splashPicture()
{
    QPixmap pm(450, 250);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(0.5, 0.5, 449, 249), 14, 14);
    p.fillPath(card, Qt::white);
    p.setPen(QPen(QColor(0x2A, 0x66, 0xC9), 2));
    p.drawPath(card);
    QFont title(QStringLiteral("Trebuchet MS"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0x2A, 0x66, 0xC9));
    p.drawText(QRect(0, 50, 450, 80), Qt::AlignCenter, QStringLiteral("Mirevo"));
    QFont thaana(QString::fromLatin1(ThaanaFontFamily), 22);
    p.setFont(thaana);
    p.drawText(QRect(0, 125, 450, 50), Qt::AlignCenter, QStringLiteral(u"\u0789\u07A8\u0783\u07AC\u0788\u07AF"));
    p.setFont(QFont(QStringLiteral("Trebuchet MS"), 11));
    p.setPen(Qt::darkGray);
    p.drawText(QRect(0, 190, 450, 30), Qt::AlignCenter, QStringLiteral("Tarvol Mirevo 2011"));
    return pm;
}

Tqwsplashfrm::Tqwsplashfrm(QWidget *parent, SplashTiming timing)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_wait(timing.wait ? std::move(timing.wait) : [](int ms) { QThread::msleep(ulong(ms)); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_picture = splashPicture();
    setFixedSize(m_picture.size());
    // Counts from creation; fires at the first dispatch after that time.
    QTimer::singleShot(timing.closeAfterMs, this, &QWidget::close);
}

QList<int> Tqwsplashfrm::fadeOpacities()
{
    QList<int> steps;
    for (int opacity = 0; opacity < 255;) {
        opacity += (255 - opacity) / 32 + 1;
        steps << opacity;
    }
    return steps;
}

QPoint Tqwsplashfrm::placement(const QRect &workArea, const QSize &size)
{
    // 100 pixels in from the work area's right and bottom edges.
    return {workArea.x() + workArea.width() - 100 - size.width(),
            workArea.y() + workArea.height() - 100 - size.height()};
}

void Tqwsplashfrm::FadeIn()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(placement(s->availableGeometry(), size()));
    // Platforms without window opacity (offscreen, minimal) only step.
    const QString platform = QGuiApplication::platformName();
    const bool hasOpacity = platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
    if (hasOpacity)
        setWindowOpacity(0.0);
    show();
    m_appliedOpacities.clear();
    // On a machine slow enough that the fade outlasts the two seconds, the
    // close timer fires (and the splash may be deleted) inside the loop.
    const QPointer<Tqwsplashfrm> alive(this);
    // A fixed step time, so the fade takes as long on every machine.
    for (const int opacity : fadeOpacities()) {
        m_wait(FadeStepMs);
        if (hasOpacity)
            setWindowOpacity(opacity / 255.0);
        m_appliedOpacities << opacity;
        repaint();
        // Paint only; the rest waits until the fade is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        if (!alive || !isVisible())
            return;
    }
}

void Tqwsplashfrm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

} // namespace mirevo

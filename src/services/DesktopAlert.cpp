/*
 * A frameless, always-on-top note window that fades itself in and out on a single timer and
 * deletes itself when closed. showAt resets the phase and starts the timer, step drives the three
 * phases, and paintEvent draws the caption and the message. Any click or Escape ends the note
 * early. ShowDesktopAlert builds one, records its target in AlertTarget and writes the marker file
 * that callers use to show a tip only once.
 */
#include "services/DesktopAlert.h"

#include "services/AppFolders.h"
#include "services/FileReplacement.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace mirevo {

QString AlertTarget;

static constexpr int CaptionHeight = 20;

DesktopAlert::DesktopAlert(const QString &header, const QString &message, const QString &target)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_header(header), m_message(message), m_target(target)
{
    // With WA_DeleteOnClose every path that calls close(), the fade-out and a click alike, frees
    // the widget, so the pointer ShowDesktopAlert returns must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Tool-tip style and no activation keep the note from taking focus from the window the user
    // works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &DesktopAlert::step);
}

void DesktopAlert::showAt(const QRect &geometry)
{
    setGeometry(geometry);
    setWindowOpacity(0.0);
    show();
    m_phase = 0;
    m_step = 0;
    m_timer->start(10);
}

void DesktopAlert::step()
{
    ++m_step;
    // Phase 0 raises opacity by 0.1 on each 10 ms tick; the tenth tick reaches 1.0 and reuses the
    // timer for one 6500 ms wait. That wait's timeout lands in phase 1, which resets the step
    // count and starts the 100 ms ticks of phase 2. Phase 2 lowers opacity by 0.1 each tick and
    // closes the note at 0.
    if (m_phase == 0) {
        setWindowOpacity(m_step / 10.0);
        if (m_step >= 10) {
            m_phase = 1;
            m_timer->start(6500);
        }
    } else if (m_phase == 1) {
        m_phase = 2;
        m_step = 0;
        m_timer->start(100);
    } else {
        setWindowOpacity(1.0 - m_step / 10.0);
        if (m_step >= 10) {
            m_timer->stop();
            close();
        }
    }
}

QFont DesktopAlert::headerFont() const
{
    QFont bold = font();
    bold.setBold(true);
    // Leaves 6 pixels of padding at each side of the caption text. For a header too wide at 10
    // points, sizes 9.5, 9, 8.5 and so on are tried until it fits or 7 is reached.
    const int room = width() - 12;
    for (qreal pt = bold.pointSizeF(); pt > 7 && QFontMetricsF(bold).horizontalAdvance(m_header) > room;) {
        pt = qMax<qreal>(7, pt - 0.5);
        bold.setPointSizeF(pt);
    }
    return bold;
}

void DesktopAlert::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient window(0, 0, 0, height());
    window.setColorAt(0, QColor(255, 255, 128));
    window.setColorAt(1, QColor(255, 255, 223));
    p.fillRect(rect(), window);
    const QRect caption(0, 0, width(), CaptionHeight);
    p.fillRect(caption, QColor(191, 191, 0));
    p.setPen(QColor(255, 255, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const QFont bold = headerFont();
    const QRect captionText = caption.adjusted(6, 0, -6, 0);
    p.setFont(bold);
    p.drawText(captionText, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(bold).elidedText(m_header, Qt::ElideRight, captionText.width()));
    p.setFont(font());
    p.drawText(rect().adjusted(6, CaptionHeight + 4, -6, -4), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               m_message);
}

void DesktopAlert::mousePressEvent(QMouseEvent *event)
{
    // Only a press below the caption bar, with a target set, opens the target; a press anywhere
    // closes the note.
    if (event->position().y() > CaptionHeight && !m_target.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(m_target));
    close();
}

void DesktopAlert::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

DesktopAlert *ShowDesktopAlert(int left, int top, int width, int height, const QString &header,
                               const QString &message, const QString &target, const QString &marker)
{
    auto *alert = new DesktopAlert(header, message, target);
    AlertTarget = target;
    alert->showAt(QRect(left, top, width, height));
    // A marker holding '/' could name a file outside the user data folder, so only a plain name is
    // written. The file holds the marker name and a newline and is replaced whole through
    // ReplaceFileContents.
    if (!marker.isEmpty() && !marker.contains(u'/') && !UserDataFolder.isEmpty()) {
        ReplaceFileContents(UserDataFolder + marker, marker.toUtf8() + '\n');
    }
    return alert;
}

} // namespace mirevo

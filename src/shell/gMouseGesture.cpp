#include "shell/gMouseGesture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace mirevo {

namespace {

// Shift or Ctrl held counts as another key down, as a button would.
bool plain(const QInputEvent *e)
{
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

int sideNumber(Qt::MouseButton b)
{
    return b == Qt::BackButton ? 1 : b == Qt::ForwardButton ? 2 : 0;
}

} // namespace

QString GestureCode(TMouseGestureType gesture)
{
    static const char *const codes[] = {"u", "d", "l", "r", "lc", "wc", "wu", "wd", "s1", "s2", "s1r", "s2r"};
    return QString::fromLatin1(codes[gesture]);
}

TMouseGestureArray AddGesture(TMouseGestureType gesture, const TMouseGestureArray &sequence)
{
    TMouseGestureArray result = sequence;
    if (result.isEmpty() || result.last() != gesture)
        result.append(gesture);
    return result;
}

QString GesturesToText(const TMouseGestureArray &sequence)
{
    QString text;
    for (TMouseGestureType g : sequence) {
        if (g <= mgRight || text.isEmpty())
            text += GestureCode(g);
        else
            text += QStringLiteral("\r\n") + GestureCode(g);
    }
    return text;
}

TgMouseGesture::TgMouseGesture(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<TMouseGestureArray>();
    QCoreApplication::instance()->installEventFilter(this);
}

TgMouseGesture::~TgMouseGesture()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TgMouseGesture::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a top-level window once and is then passed on to the
    // widgets (and up through their parents); watching the window alone
    // sees every event exactly once.
    if (!Enabled || !watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    default:
        return false;
    }
}

bool TgMouseGesture::mousePress(QMouseEvent *e)
{
    const Qt::MouseButtons held = e->buttons();
    // A button whose release never came (the pointer left with it held)
    // starts afresh.
    m_chordButtons &= held;
    m_swallowedButtons &= held;
    const Qt::MouseButton button = e->button();
    switch (button) {
    case Qt::MiddleButton:
        m_sequence.clear();
        m_last = e->globalPosition();
        return false;
    case Qt::LeftButton:
    case Qt::RightButton:
        if (held == (button | Qt::MiddleButton) && plain(e)) {
            m_chordButtons |= button;
            m_swallowedButtons |= button;
            return true;
        }
        return false;
    case Qt::BackButton:
    case Qt::ForwardButton:
        m_chordButtons |= button;
        // Swallowed only as part of a chord.
        if (held & Qt::MiddleButton) {
            m_swallowedButtons |= button;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TgMouseGesture::mouseRelease(QMouseEvent *e)
{
    const Qt::MouseButton button = e->button();
    // Whatever was released first, a press the window never saw is
    // followed by no release either, and a chord fires once its button
    // comes up.
    const bool swallow = m_swallowedButtons & button;
    const bool chord = m_chordButtons & button;
    m_swallowedButtons &= ~button;
    m_chordButtons &= ~button;
    switch (button) {
    case Qt::MiddleButton:
        if (!m_sequence.isEmpty() && e->buttons() == Qt::NoButton && plain(e)) {
            const TMouseGestureArray done = m_sequence;
            emit mouseGestureExecute(done);
            return true;
        }
        return false;
    case Qt::LeftButton:
    case Qt::RightButton:
        if (chord)
            fire(button == Qt::LeftButton ? mgLeftClick : mgWheelClick);
        return swallow;
    case Qt::BackButton:
    case Qt::ForwardButton:
        if (chord) {
            const int side = sideNumber(button);
            if (e->buttons() & Qt::MiddleButton)
                fire(side == 1 ? mgSide1R : mgSide2R);
            else
                fire(side == 1 ? mgSide1 : mgSide2);
        }
        // Back and forward keep working in the window under the pointer.
        return swallow;
    default:
        return swallow;
    }
}

bool TgMouseGesture::mouseMove(QMouseEvent *e)
{
    if (e->buttons() != Qt::MiddleButton || !plain(e))
        return false;
    const QPointF p = e->globalPosition();
    const double dx = std::abs(p.x() - m_last.x());
    const double dy = std::abs(p.y() - m_last.y());
    if (dx <= Margin && dy <= Margin)
        return true;
    TMouseGestureType direction;
    if (dy / (dx + 0.001) >= 1)
        direction = p.y() > m_last.y() ? mgDown : mgUp;
    else
        direction = p.x() > m_last.x() ? mgRight : mgLeft;
    const int before = int(m_sequence.size());
    m_sequence = AddGesture(direction, m_sequence);
    if (m_sequence.size() > before) {
        emit mouseGestureNotify(direction);
        emit mouseGestureNotifyMove(m_sequence);
    }
    m_last = p;
    return true;
}

bool TgMouseGesture::wheel(QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    // A sideways tilt is no wheel turn.
    if (e->buttons() != Qt::MiddleButton || !plain(e) || delta == 0)
        return false;
    fire(delta < 0 ? mgWheelDown : mgWheelUp);
    return true;
}

void TgMouseGesture::fire(TMouseGestureType gesture)
{
    emit mouseGestureExecute(TMouseGestureArray{gesture});
}

} // namespace mirevo

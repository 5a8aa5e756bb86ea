/*
 * Keeps the time of the latest user input for the whole application, so that IdleTenths can report
 * how long the user has been idle. One shared instance filters every event sent through the
 * application object and refreshes its timestamp on key, mouse, wheel, touch, tablet and
 * input-method events. Time comes from a clock that can be replaced.
 */
#include "docframe/compose/UserInputTracker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

namespace mirevo {

namespace {

qint64 monotonicMs()
{
    // Started on first use, so every tick counts milliseconds from that moment, shared by the
    // whole process.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

UserInputTracker::UserInputTracker()
{
    m_lastInput = now();
    // Without an application object there is no parent and no filter, so only touch() moves the
    // timestamp.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

UserInputTracker *UserInputTracker::instance()
{
    // Parented to the application, so it goes when the application goes.
    static QPointer<UserInputTracker> tracker;
    if (!tracker)
        tracker = new UserInputTracker();
    return tracker;
}

qint64 UserInputTracker::now() const
{
    return m_clock ? m_clock() : monotonicMs();
}

void UserInputTracker::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

bool UserInputTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        m_lastInput = now();
        break;
    default:
        break;
    }
    // The base result is passed on, so input events still reach their targets.
    return QObject::eventFilter(watched, event);
}

int IdleTenths()
{
    UserInputTracker *t = UserInputTracker::instance();
    // Integer division truncates: 2350 ms since the last input gives 23.
    return int((t->now() - t->lastInputTick()) / 100);
}

} // namespace mirevo

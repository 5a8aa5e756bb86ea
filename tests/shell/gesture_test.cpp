/*
 * Tests the mouse-gesture recogniser by sending synthetic mouse and wheel events to a real widget
 * window while a TgMouseGesture is alive. Each test then compares the gesture texts the recogniser
 * emitted with the input the widget itself received. Rig owns both objects and keeps the set of
 * held buttons, so every event carries the button state a real mouse would. It also collects every
 * mouseGestureExecute as text. The tests cover the sequence helpers, stroke directions, the jitter
 * margin and Shift, chords with other buttons and the wheel, the disabled state, and
 * RunGestureCommand acting on a document frame.
 */
#include "shell/gMouseGesture.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// A window that records the mouse input that reaches it.
class Target : public QWidget
{
public:
    // Each input in the order it arrived, with its button as the Qt enum number (middle is 4, left
    // 1, right 2), so a test can tell exactly what the recogniser let through.
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent *e) override { seen << QStringLiteral("press %1").arg(int(e->button())); }
    void mouseReleaseEvent(QMouseEvent *e) override { seen << QStringLiteral("release %1").arg(int(e->button())); }
    void mouseMoveEvent(QMouseEvent *) override { seen << QStringLiteral("move"); }
    void wheelEvent(QWheelEvent *) override { seen << QStringLiteral("wheel"); }
};

// A fresh Rig per test, so held buttons and the recorded lists never carry over between tests.
struct Rig {
    Target target;
    TgMouseGesture gestures;
    QStringList fired;
    // Buttons down so far, as the test has sent them; it becomes the buttons() of every synthetic
    // event, so a left press during a middle drag arrives as a chord.
    Qt::MouseButtons held;
    Rig()
    {
        // A margin of 10 pixels: the jitter test stays inside it (moves of at most 9), and every
        // stroke test moves well past it.
        gestures.Margin = 10;
        target.resize(400, 400);
        target.setMouseTracking(true);
        // Shown so that windowHandle() is not null when events are sent to it.
        target.show();
        QObject::connect(&gestures, &TgMouseGesture::mouseGestureExecute,
                         [this](const TMouseGestureArray &g) { fired << GesturesToText(g); });
    }
    QWindow *window() { return target.windowHandle(); }
    void send(QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods = {})
    {
        // Pressed buttons join held before the event and released ones leave it before the event,
        // as in Qt, where a release event's buttons() no longer holds the released button.
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~button;
        QMouseEvent e(type, at, window()->mapToGlobal(at), button, held, mods);
        QCoreApplication::sendEvent(window(), &e);
    }
    void press(Qt::MouseButton b, QPointF at = {200, 200}, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonPress, b, at, m);
    }
    void release(Qt::MouseButton b, QPointF at = {200, 200}, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonRelease, b, at, m);
    }
    void move(QPointF at, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseMove, Qt::NoButton, at, m); }
    void wheel(QPoint angle)
    {
        const QPointF at(200, 200);
        // The wheel event carries held as its buttons, so a turn with the middle button down can
        // become a gesture while a turn with nothing held stays a scroll.
        QWheelEvent e(at, window()->mapToGlobal(at), QPoint(), angle, held, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &e);
    }
};

} // namespace

TEST(MouseGesture, SequenceHelpers)
{
    // AddGesture drops an entry equal to the last one and appends any other, so a repeated
    // direction only counts after a different one in between.
    EXPECT_EQ(AddGesture(mgUp, {mgUp}), (TMouseGestureArray{mgUp}));
    EXPECT_EQ(AddGesture(mgLeft, {mgUp}), (TMouseGestureArray{mgUp, mgLeft}));
    EXPECT_EQ(AddGesture(mgUp, {mgUp, mgLeft}), (TMouseGestureArray{mgUp, mgLeft, mgUp}));
    // Each sequence with the text GesturesToText is expected to give: directions join without
    // separators, wheel and side gestures take two or three letters, and some neighbours are split
    // by a line break, e.g. up, wheel up, right gives u, a break, then wur; an empty sequence
    // gives an empty string.
    const struct {
        TMouseGestureArray seq;
        const char *text;
    } rows[] = {
        {{mgUp, mgLeft}, "ul"},          {{mgDown, mgLeft}, "dl"},  {{mgLeftClick}, "lc"},
        {{mgWheelDown}, "wd"},           {{mgSide2R}, "s2r"},       {{mgUp, mgWheelUp, mgRight}, "u\r\nwur"},
        {{mgSide1, mgSide2}, "s1\r\ns2"}, {{}, ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(GesturesToText(r.seq), QString::fromLatin1(r.text)) << r.text;
}

TEST(MouseGesture, StrokesAndTheirDirections)
{
    Rig rig;
    // up, left, up again: "ulu"; the moves never reach the window.
    rig.press(Qt::MiddleButton, {200, 200});
    // Traced move by move: (2,-50) is up, (-52,-2) is left, (-1,-48) is up again; each one is past
    // the margin.
    rig.move({202, 150});
    rig.move({150, 148});
    rig.move({149, 100});
    rig.release(Qt::MiddleButton, {149, 100});
    EXPECT_EQ(rig.fired, QStringList{QStringLiteral("ulu")});
    // Only the press reached the window: the moves and the release of a drag that fired a gesture
    // are swallowed.
    EXPECT_EQ(rig.target.seen, QStringList{QStringLiteral("press 4")});

    // Steeper than the diagonal is vertical; the diagonal itself and flatter
    // strokes are horizontal.
    rig.fired.clear();
    rig.press(Qt::MiddleButton, {100, 100});
    // (25,35) is steeper than the diagonal, so down; (45,15) is flat, so right; (-30,30) lies on
    // the diagonal and counts as horizontal, so left.
    rig.move({125, 135});
    rig.move({170, 150});
    rig.move({140, 180});
    rig.release(Qt::MiddleButton);
    EXPECT_EQ(rig.fired, QStringList{QStringLiteral("drl")});
}

TEST(MouseGesture, JitterAndShiftFireNothingAndTheClickGetsThrough)
{
    Rig rig;
    rig.press(Qt::MiddleButton, {200, 200});
    // Offsets of (6,-5) and (-5,9) from the press stay inside the margin of 10, so no stroke is
    // recognised and the window gets both the press and the release.
    rig.move({206, 195});
    rig.move({195, 209});
    rig.release(Qt::MiddleButton, {195, 209});
    EXPECT_TRUE(rig.fired.isEmpty());
    EXPECT_EQ(rig.target.seen, (QStringList{QStringLiteral("press 4"), QStringLiteral("release 4")}));

    rig.target.seen.clear();
    // With Shift held the drag is no gesture: the 100 pixel move up fires nothing and reaches the
    // window as a move.
    rig.press(Qt::MiddleButton, {200, 200}, Qt::ShiftModifier);
    rig.move({200, 100}, Qt::ShiftModifier);
    rig.release(Qt::MiddleButton, {200, 100}, Qt::ShiftModifier);
    EXPECT_TRUE(rig.fired.isEmpty());
    EXPECT_TRUE(rig.target.seen.contains(QStringLiteral("move")));
}

TEST(MouseGesture, ChordsWheelAndSideButtons)
{
    Rig rig;
    // Everything below happens while the middle button is down, so each other button, wheel turn
    // and side button counts as a chord.
    rig.press(Qt::MiddleButton);
    rig.press(Qt::LeftButton);
    rig.release(Qt::LeftButton);
    rig.press(Qt::RightButton);
    rig.release(Qt::RightButton);
    // A negative vertical angle is expected as wd and a positive one as wu; the horizontal tilt
    // after them fires nothing.
    rig.wheel({0, -120});
    rig.wheel({0, 120});
    rig.wheel({-120, 0}); // a tilt is no turn
    // Inside the chord the back button is expected to fire s1r.
    rig.press(Qt::BackButton);
    rig.release(Qt::BackButton);
    rig.release(Qt::MiddleButton);
    EXPECT_EQ(rig.fired, (QStringList{QStringLiteral("lc"), QStringLiteral("wc"), QStringLiteral("wd"),
                                      QStringLiteral("wu"), QStringLiteral("s1r")}));
    // Only the middle press and release (nothing fired by its strokes), and
    // the tilt reach the window.
    EXPECT_EQ(rig.target.seen,
              (QStringList{QStringLiteral("press 4"), QStringLiteral("wheel"), QStringLiteral("release 4")}));

    // Side buttons alone still fire, and back/forward reach the window.
    rig.fired.clear();
    rig.target.seen.clear();
    rig.press(Qt::ForwardButton);
    rig.release(Qt::ForwardButton);
    EXPECT_EQ(rig.fired, QStringList{QStringLiteral("s2")});
    // Both the press and the release reach the window.
    EXPECT_EQ(rig.target.seen.size(), 2);

    // A wheel turn without the middle button is an ordinary scroll.
    rig.fired.clear();
    // The releases above emptied held, so this turn is an ordinary scroll.
    rig.wheel({0, -120});
    EXPECT_TRUE(rig.fired.isEmpty());
}

TEST(MouseGesture, AChordButtonReleasedAfterTheMiddleOneStillFiresAndNeverReachesTheWindow)
{
    const struct {
        Qt::MouseButton button;
        const char *fired;
    } rows[] = {
        {Qt::LeftButton, "lc"},
        {Qt::RightButton, "wc"},
        {Qt::BackButton, "s1"},
        {Qt::ForwardButton, "s2"},
    };
    // Each row lets go of the middle button first and the chord button second; the gesture is
    // expected to fire and the late release to be swallowed as well.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.fired);
        Rig rig;
        rig.press(Qt::MiddleButton);
        rig.press(r.button);
        rig.release(Qt::MiddleButton);
        rig.release(r.button);
        EXPECT_EQ(rig.fired, QStringList{QString::fromLatin1(r.fired)});
        // Only the middle button's press and release: never a release of a
        // button the window did not see pressed.
        EXPECT_EQ(rig.target.seen, (QStringList{QStringLiteral("press 4"), QStringLiteral("release 4")}));

        // The next plain click of that button reaches the window whole.
        rig.target.seen.clear();
        // The chord ended with that release: a plain click of the same button now arrives as a
        // press and a release.
        rig.press(r.button);
        rig.release(r.button);
        EXPECT_EQ(rig.target.seen, (QStringList{QStringLiteral("press %1").arg(int(r.button)),
                                                QStringLiteral("release %1").arg(int(r.button))}));
    }
}

TEST(MouseGesture, DisabledRecogniserLetsEverythingThrough)
{
    Rig rig;
    // With Enabled false the press, the move and the release all reach the window, hence three
    // entries.
    rig.gestures.Enabled = false;
    rig.press(Qt::MiddleButton, {200, 200});
    rig.move({200, 100});
    rig.release(Qt::MiddleButton, {200, 100});
    EXPECT_TRUE(rig.fired.isEmpty());
    EXPECT_EQ(rig.target.seen.size(), 3);
}

#include "docframe/TQWDocFrm.h"
#include "shell/InstallGestureHooks.h"

#include <QListWidget>
#include <QToolButton>

// Runs gesture texts straight through RunGestureCommand on a fresh document frame, without any
// mouse input.
TEST(MouseGesture, GestureCommandsActOnTheDocumentFrame)
{
    TQWDocFrm frame;
    int copies = 0;
    // Counts clicks of the copy button, which the u command is expected to press exactly once.
    QObject::connect(frame.ctcopy, &QToolButton::clicked, [&] { ++copies; });
    // Enabled by hand, since the command presses only an enabled button.
    frame.ctcopy->setEnabled(true);
    ASSERT_EQ(frame.PageOnView(), TQWDocFrm::PageCompose);

    EXPECT_TRUE(RunGestureCommand(frame, QStringLiteral("u")));
    EXPECT_EQ(copies, 1);
    // A command that acts adds a MessageLine naming it to the message list of the page on view.
    EXPECT_EQ(frame.QWDocMsgs->item(frame.QWDocMsgs->count() - 1)->text(),
              TQWDocFrm::MessageLine(QStringLiteral("Gesture: Copy")));
    // A disabled button is not pressed; unknown texts do nothing.
    const int lines = frame.QWDocMsgs->count();
    EXPECT_FALSE(RunGestureCommand(frame, QStringLiteral("ul")));
    EXPECT_FALSE(RunGestureCommand(frame, QStringLiteral("lc")));
    EXPECT_EQ(frame.QWDocMsgs->count(), lines);

    // Next view from Compose: the Layout page is not shown yet, so nothing.
    EXPECT_FALSE(RunGestureCommand(frame, QStringLiteral("r")));
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageCompose);
    // Previous view skips the hidden pages, and stops at the File page.
    EXPECT_TRUE(RunGestureCommand(frame, QStringLiteral("l")));
    EXPECT_LT(frame.PageOnView(), TQWDocFrm::PageCompose);
    // Steps back until the command reports that it can not move any further.
    while (RunGestureCommand(frame, QStringLiteral("l"))) {
    }
    EXPECT_EQ(frame.PageOnView(), TQWDocFrm::PageFile);
    // The message lands in the File page's own list, the page now on view.
    EXPECT_EQ(frame.qwdocfilemsgs->item(frame.qwdocfilemsgs->count() - 1)->text(),
              TQWDocFrm::MessageLine(QStringLiteral("Gesture: Previous View")));
}

// The hollow highlight frame over a layout element.
#include "engine/view/HtmlView.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo;
using mirevo::engine::HtmlView;

namespace {

// Sends a mouse event to w at a point given in the coordinates of w's window.
void sendMouse(QWidget *w, QEvent::Type type, QPoint inWindow, Qt::MouseButtons held)
{
    // Goes through global coordinates so one window point maps correctly into whatever child w is,
    // the panel or one of its handles.
    const QPoint global = w->window()->mapToGlobal(inWindow);
    const QPointF local = w->mapFromGlobal(global);
    // Moves carry no changing button while press and release use the left one; held tells which
    // buttons are down during the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A page view filling a 600 x 400 window with the panel laid over it at (100, 50), 200 x 129; the
// panel is created after the view, so it stacks above it.
struct Stage {
    QWidget window;
    HtmlView *view;
    TQWHilitePanel *panel;
    Stage()
    {
        window.resize(600, 400);
        view = new HtmlView(&window);
        view->setGeometry(0, 0, 600, 400);
        // The body has no margin and the div fills the view, so every point of the window is over
        // page content.
        view->setHtml(QStringLiteral("<html><body style='margin:0'><div style='width:600px;height:400px'>x</div></body></html>"));
        panel = new TQWHilitePanel(&window);
        panel->setGeometry(100, 50, 200, 129);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(HilitePanel, OnlyBorderAndTopBarBelongToThePanel)
{
    QWidget parent;
    parent.resize(400, 300);
    TQWHilitePanel panel(&parent);
    panel.resize(200, 129); // DragBar 4, DragBorder 1
    parent.show();
    const QRegion m = panel.mask();
    // Points on the outer one-pixel border, in the four-pixel top bar and on the bottom row belong
    // to the mask; the middle, (1, 4) just below the bar and inside the left border, and the pixel
    // inside the bottom-right corner do not, so the frame is hollow.
    for (QPoint in : {QPoint(0, 0), QPoint(100, 3), QPoint(0, 60), QPoint(199, 60), QPoint(100, 128)})
        EXPECT_TRUE(m.contains(in)) << in.x() << "," << in.y();
    for (QPoint out : {QPoint(100, 60), QPoint(1, 4), QPoint(198, 127)})
        EXPECT_FALSE(m.contains(out)) << out.x() << "," << out.y();

    panel.setDragBarEnable(false); // the bar shrinks to the border
    EXPECT_EQ(panel.DragBar(), 1);
    EXPECT_FALSE(panel.mask().contains(QPoint(100, 3)));
    EXPECT_TRUE(panel.mask().contains(QPoint(100, 0)));
    // Without the drag bar the top handle shows an arrow instead of the move cursor.
    EXPECT_EQ(panel.hilitepN()->cursor().shape(), Qt::ArrowCursor);
    panel.setDragBarEnable(true);
    EXPECT_EQ(panel.DragBar(), 4);
    EXPECT_TRUE(panel.mask().contains(QPoint(100, 3)));
    EXPECT_EQ(panel.hilitepN()->cursor().shape(), Qt::SizeAllCursor);

    panel.setDragBorder(3);
    panel.resize(300, 200); // the shape follows the size
    // With a border of 3 on a 300-wide panel, columns 297 to 299 are in the mask and 296 is the
    // first column inside.
    EXPECT_TRUE(panel.mask().contains(QPoint(297, 150)));
    EXPECT_FALSE(panel.mask().contains(QPoint(296, 150)));
}

TEST(HilitePanel, ClickInsideTheFrameReachesTheElementUnderneath)
{
    Stage s;
    QSignalSpy viewDown(s.view, &HtmlView::mouseDown);
    QSignalSpy barDown(s.panel, &TQWHilitePanel::OnMouseDown);
    // Inside the frame the mask lets the click through to the view below; at y 51, one pixel into
    // the top bar, the panel takes it instead.
    QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 110)); // inside the frame
    EXPECT_EQ(viewDown.count(), 1);
    EXPECT_EQ(barDown.count(), 0);
    QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 51)); // the top bar
    EXPECT_EQ(viewDown.count(), 1);
    EXPECT_EQ(barDown.count(), 1);
}

TEST(HilitePanel, HandlesResizeByTheirDirection)
{
    // panel at (100, 50), 200 x 129: left 100, top 50, right 300, bottom 179
    const struct {
        const char *handle;
        int direction;
        QPoint to;        // in the parent's coordinates
        QRect expected;   // left, top, width, height
    } cases[] = {
        {"hilitepSW", 4, QPoint(350, 250), QRect(100, 50, 252, 202)}, // edges land 2 px beyond the point
        {"hilitepW", 3, QPoint(250, 0), QRect(100, 50, 152, 129)},
        {"hilitepS", 5, QPoint(0, 100), QRect(100, 50, 200, 52)},
        {"hilitepE", 7, QPoint(40, 300), QRect(40, 50, 260, 129)},
        {"hilitepSE", 6, QPoint(150, 200), QRect(150, 50, 150, 152)},
        // dragged past the opposite edge: two handles, never less
        {"hilitepSW", 4, QPoint(10, 10), QRect(100, 50, 18, 18)},
        {"hilitepE", 7, QPoint(500, 60), QRect(282, 50, 18, 129)},
    };
    // Each case presses a named handle at its own point (2, 2), drags to a parent point and
    // releases. For hilitepSW dragged to (350, 250) the width becomes 350 + 2 - 100 = 252 and the
    // height 250 + 2 - 50 = 202; for hilitepE dragged to (40, 300) the left edge moves to 40 and
    // the width to 300 - 40 = 260, so the right edge stays at 300.
    for (const auto &c : cases) {
        Stage s;
        QSignalSpy resized(s.panel, &TQWHilitePanel::Userresizing);
        QWidget *handle = s.panel->findChild<QWidget *>(QLatin1String(c.handle));
        ASSERT_TRUE(handle) << c.handle;
        sendMouse(handle, QEvent::MouseButtonPress, handle->mapTo(&s.window, QPoint(2, 2)), Qt::LeftButton);
        sendMouse(handle, QEvent::MouseMove, c.to, Qt::LeftButton);
        sendMouse(handle, QEvent::MouseButtonRelease, c.to, Qt::NoButton);
        EXPECT_EQ(s.panel->geometry(), c.expected) << c.handle;
        ASSERT_EQ(resized.count(), 1) << c.handle;
        // The second argument of the single Userresizing signal is the direction number given for
        // that handle.
        EXPECT_EQ(resized[0][1].toInt(), c.direction) << c.handle;
        // the handles stay on the edges of the new size
        EXPECT_EQ(s.panel->hilitepS()->y() + s.panel->hilitepS()->height(), s.panel->height() + 1) << c.handle;
        EXPECT_EQ(s.panel->hilitepS()->width(), s.panel->width() - 17) << c.handle;
        EXPECT_EQ(s.panel->hilitepN()->width(), s.panel->width()) << c.handle;
        // a move after the button is up resizes no more
        sendMouse(handle, QEvent::MouseMove, QPoint(590, 390), Qt::NoButton);
        EXPECT_EQ(s.panel->geometry(), c.expected) << c.handle;
    }
}

TEST(HilitePanel, TopBarDragsOnlyWhenEnabledAndAlwaysReportsItsMouse)
{
    // Enabled, a drag of (30, 20) on the bar moves the panel from (100, 50) to (130, 70);
    // disabled, it stays put, yet down, move and up are each reported once in both runs and the
    // size never changes.
    for (const bool enabled : {true, false}) {
        Stage s;
        s.panel->setDragBarEnable(enabled);
        QSignalSpy down(s.panel, &TQWHilitePanel::OnMouseDown);
        QSignalSpy moved(s.panel, &TQWHilitePanel::OnMouseMove);
        QSignalSpy up(s.panel, &TQWHilitePanel::OnMouseUp);
        QWidget *bar = s.panel->hilitepN();
        // (150, 51) lies inside the bar, one pixel below the panel's top edge at 50.
        sendMouse(bar, QEvent::MouseButtonPress, QPoint(150, 51), Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, QPoint(180, 71), Qt::LeftButton);
        sendMouse(bar, QEvent::MouseButtonRelease, QPoint(180, 71), Qt::NoButton);
        EXPECT_EQ(s.panel->pos(), enabled ? QPoint(130, 70) : QPoint(100, 50)) << enabled;
        EXPECT_EQ(down.count(), 1);
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(up.count(), 1);
        EXPECT_EQ(s.panel->size(), QSize(200, 129));
    }
}

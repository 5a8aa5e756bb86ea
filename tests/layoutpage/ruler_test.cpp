/*
 * Tests how ComputeRulerMarks turns a RulerScale into tick and label positions, how TRuler paints
 * them onto an image, and how TQWDRulerPnl reacts to mouse input. The table tests pass fixedText
 * as the text measurer, so label rectangles and label skipping can be predicted exactly. The
 * painting tests render a ruler into an image and check single pixels against the tick lengths and
 * label rectangles the marks report. The panel tests build synthetic mouse events to turn the
 * panel, roll the scale, move the panel and stretch it from its far end.
 */
#include "layoutpage/QWDRulerPnl.h"
#include "layoutpage/Ruler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirevo;
using Kind = RulerMarks::Kind;

namespace {

// Every character 5 pixels wide and 9 high.
QSize fixedText(const QString &t) { return QSize(5 * int(t.size()), 9); }

// The scale the ruler panel sets up: centimetres at 96 pixels per inch on
// a ruler of 191 by 19.
RulerScale panelScale()
{
    // 96 px per inch over 2.54 cm per inch gives about 37.8 px per centimetre.
    RulerScale s;
    s.UnitSize = 96.0 / 2.54;
    s.TickSizeBig = 45;
    s.TickSizeMiddle = 45;
    s.TickSizeSmall = 25;
    s.Length = 191;
    s.Thickness = 19;
    return s;
}

// Label strings in drawing order, compared whole against the expected lists.
QStringList texts(const RulerMarks &m)
{
    QStringList out;
    for (const auto &l : m.labels)
        out << l.text;
    return out;
}

// Only Big ticks are kept, so rows can state whole-unit positions without listing every tenth.
QList<int> bigTicks(const RulerMarks &m)
{
    QList<int> out;
    for (const auto &t : m.ticks)
        if (t.kind == Kind::Big)
            out << t.pos;
    return out;
}

} // namespace

TEST(RulerMarksTable, TicksAndLabels)
{
    RulerScale rolled = panelScale();
    // 38 px at 37.8 px/cm is about 1.005 cm, so 2 cm falls at 37.6 px and rounds to 38, and the
    // labels run from 2 to 6.
    rolled.StartValue = 38 / (96.0 / 2.54); // the scale dragged 38 px to the left
    RulerScale tight = panelScale();
    tight.UnitSize = 15;
    RulerScale negative;
    negative.StartValue = -0.5;
    RulerScale halves;
    halves.UnitPrice = 0.5;
    halves.UnitPrecision = 1;
    RulerScale vertical = panelScale();
    vertical.Orientation = TOrientation::orVert;

    // With fixedText a one-digit label is 5 by 9, so the label of the tick at 38 starts at x 36.
    const struct {
        const char *name;
        RulerScale scale;
        int ticks;
        QList<int> big;
        QStringList labels;
        QRect firstLabel;
    } rows[] = {
        {"panel", panelScale(), 50, {38, 76, 113, 151, 189}, {"1", "2", "3", "4", "5"}, {36, -1, 5, 9}},
        {"rolled one centimetre", rolled, 50, {38, 75, 113, 151, 189}, {"2", "3", "4", "5", "6"}, {36, -1, 5, 9}},
        // labels closer than three digit widths to the last drawn one go,
        // their ticks stay
        {"unit of 15 px", tight, 126, {15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180},
         {"2", "4", "6", "8", "10", "12"}, {28, -1, 5, 9}},
        {"negative start", negative, 39, {25, 75, 125, 175}, {"0", "1", "2", "3"}, {23, -1, 5, 9}},
        {"halves with one decimal", halves, 39, {50, 100, 150}, {"0.5", "1.0", "1.5"}, {43, -1, 15, 9}},
        {"vertical", vertical, 50, {38, 76, 113, 151, 189}, {"1", "2", "3", "4", "5"}, {1, 34, 5, 9}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const RulerMarks m = ComputeRulerMarks(r.scale, fixedText, 5);
        // Panel row: ticks fall every 3.78 px, the 50th at 189 and the 51st at 192.8, past the
        // 191-px length, hence 50.
        EXPECT_EQ(m.ticks.size(), r.ticks);
        EXPECT_EQ(bigTicks(m), r.big);
        EXPECT_EQ(texts(m), r.labels);
        ASSERT_FALSE(m.labels.isEmpty());
        EXPECT_EQ(m.labels.first().rect, r.firstLabel);
    }
}

TEST(RulerMarksTable, TickKindsAndLengths)
{
    const RulerMarks m = ComputeRulerMarks(panelScale(), fixedText, 5);
    ASSERT_GE(m.ticks.size(), 10);
    // ticks every 0.1 cm, the first at 3.78 px
    EXPECT_EQ(m.ticks[0], (RulerMarks::Tick{4, Kind::Small, 4}));
    // The fifth tick, at 0.5 cm, is 18.9 px and rounds to 19 as a Middle tick; the tenth, at 37.8,
    // rounds to 38 as a Big one.
    EXPECT_EQ(m.ticks[4], (RulerMarks::Tick{19, Kind::Middle, 8}));
    EXPECT_EQ(m.ticks[9], (RulerMarks::Tick{38, Kind::Big, 8}));
    // nothing at or beyond the last pixel
    EXPECT_LT(m.ticks.last().pos, 191);
}

TEST(RulerMarksTable, NoUnitDrawsNothing)
{
    // Zero, negative and NaN unit sizes all yield an empty tick list, not a division or an endless
    // loop.
    for (double unit : {0.0, -5.0, qQNaN()}) {
        RulerScale s = panelScale();
        s.UnitSize = unit;
        EXPECT_TRUE(ComputeRulerMarks(s, fixedText, 5).ticks.isEmpty()) << unit;
    }
    RulerScale tiny = panelScale();
    tiny.UnitSize = 1e-9; // one tick per pixel at most
    EXPECT_LE(ComputeRulerMarks(tiny, fixedText, 5).ticks.size(), 200000);
}

TEST(RulerMarksTable, LastCharPos)
{
    // The result is one-based, so 0 means the character is absent: in "a.b.c" the last dot is the
    // fourth character.
    EXPECT_EQ(LastCharPos(QStringLiteral("a.b.c"), u'.'), 4);
    EXPECT_EQ(LastCharPos(QStringLiteral("."), u'.'), 1);
    EXPECT_EQ(LastCharPos(QStringLiteral("abc"), u'.'), 0);
    EXPECT_EQ(LastCharPos(QString(), u'x'), 0);
}

namespace {

// The magenta fill differs from the ruler's background, so a pixel equal to that background below
// proves the ruler painted it.
QImage painted(const TRuler &r)
{
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    r.PaintRuler(p);
    return img;
}

bool dark(QRgb c) { return qGray(c) < 128; }

// The area is clipped to the image first, because label rectangles can start above it, as at y -1.
bool anyDark(const QImage &img, QRect area)
{
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img.pixel(x, y)))
                return true;
    return false;
}

} // namespace

TEST(RulerPainting, PanelRulerOnAnImage)
{
    TQWDRulerPnl panel;
    TRuler &r = *panel.Ruler;
    ASSERT_EQ(r.size(), QSize(191, 19));
    const QImage img = painted(r);
    const QRgb background = qRgb(0xF5, 0xFB, 0xFC);
    // big tick at 1 cm: 8 px standing on the bottom edge
    for (int y = 11; y < 19; ++y)
        EXPECT_TRUE(dark(img.pixel(38, y))) << y;
    // Row 10 above the 8-px tick keeps the background colour, so the tick is exactly 8 px long.
    EXPECT_EQ(img.pixel(38, 10), background);
    // small tick at 0.1 cm: 4 px
    for (int y = 15; y < 19; ++y)
        EXPECT_TRUE(dark(img.pixel(4, y))) << y;
    EXPECT_EQ(img.pixel(4, 14), background);
    // x 6 lies between the small ticks at 4 and 8.
    EXPECT_EQ(img.pixel(6, 18), background);
    // the labels drawn and the caption near the left
    const RulerMarks m = r.Marks();
    ASSERT_EQ(texts(m), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(anyDark(img, m.labels.at(3).rect));
    EXPECT_TRUE(anyDark(img, QRect(20, 0, 20, 10)));
    EXPECT_EQ(r.Caption(), QStringLiteral(" cm"));
}

TEST(RulerPainting, SkippedLabelsLeaveTheirTicks)
{
    TQWDRulerPnl panel;
    TRuler &r = *panel.Ruler;
    r.setUnitSize(15);
    // With the caption gone, any dark pixel near x 15 could only come from a label of 1.
    r.setCaption(QString());
    const RulerMarks m = r.Marks();
    const QImage img = painted(r);
    const QStringList shown = texts(m);
    ASSERT_FALSE(shown.contains(QStringLiteral("1")));
    ASSERT_TRUE(shown.contains(QStringLiteral("2")));
    // the tick of 1 is there, its label is not
    for (int y = 11; y < 19; ++y)
        EXPECT_TRUE(dark(img.pixel(15, y))) << y;
    EXPECT_FALSE(anyDark(img, QRect(12, 0, 6, 10)));
    EXPECT_TRUE(anyDark(img, QRect(27, 0, 6, 10)));
}

namespace {

void send(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Both local and global positions are given and the event is sent synchronously, so a move can
    // carry the pressed-button state the test chooses.
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(RulerPanel, RightClickTurnsThePanelAndBack)
{
    QWidget desk;
    desk.resize(600, 600);
    auto *panel = new TQWDRulerPnl(&desk);
    desk.show();
    ASSERT_EQ(panel->size(), QSize(193, 28));
    QSignalSpy down(panel, &TQWDRulerPnl::mouseDown);
    // A right click turns the panel to vertical, swapping its 193 by 28 size, and still emits
    // mouseDown once.
    QTest::mouseClick(panel->Ruler, Qt::RightButton, {}, QPoint(50, 10));
    EXPECT_EQ(panel->size(), QSize(28, 193));
    EXPECT_FALSE(panel->Horizontal());
    EXPECT_EQ(panel->Ruler->Orientation(), TOrientation::orVert);
    EXPECT_EQ(panel->Ruler->geometry(), QRect(8, 1, 19, 191));
    EXPECT_EQ(panel->hilitepN->geometry(), QRect(0, 0, 9, 193));
    EXPECT_EQ(panel->Ruler->FontRotation(), TFontRotation::fr0);
    EXPECT_EQ(down.count(), 1);
    QTest::mouseClick(panel->Ruler, Qt::RightButton, {}, QPoint(10, 50));
    EXPECT_EQ(panel->size(), QSize(193, 28));
    EXPECT_EQ(panel->Ruler->geometry(), QRect(1, 8, 191, 19));
    EXPECT_EQ(panel->hilitepN->geometry(), QRect(0, 0, 193, 9));
    // the thickness comes back after any resize
    panel->resize(250, 60);
    EXPECT_EQ(panel->size(), QSize(250, 28));
    // After turning vertical, a resize keeps the width at 28 instead of the height.
    panel->SwitchDirection();
    panel->resize(70, 300);
    EXPECT_EQ(panel->size(), QSize(28, 300));
}

TEST(RulerPanel, DraggingTheScaleRollsIt)
{
    QWidget desk;
    auto *panel = new TQWDRulerPnl(&desk);
    desk.resize(400, 200);
    desk.show();
    TRuler *r = panel->Ruler;
    QSignalSpy clicked(r, &TRuler::clicked);
    // Dragging from 100 to 62 moves the scale 38 px left, the same roll as the rolled table row,
    // so the first label becomes 2.
    send(r, QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton, Qt::LeftButton);
    send(r, QEvent::MouseMove, {80, 10}, Qt::NoButton, Qt::LeftButton);
    send(r, QEvent::MouseMove, {62, 10}, Qt::NoButton, Qt::LeftButton);
    send(r, QEvent::MouseButtonRelease, {62, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(r->StartValue(), 38 / (96.0 / 2.54), 1e-9);
    EXPECT_EQ(texts(r->Marks()).value(0), QStringLiteral("2"));
    EXPECT_EQ(clicked.count(), 1);
    // limits hold the start value
    r->setRollLimits({true, 0, true, 1.5});
    send(r, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    send(r, QEvent::MouseMove, {150, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(r->StartValue(), 0.0);
    send(r, QEvent::MouseMove, {0, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(r->StartValue(), 1.5);
    send(r, QEvent::MouseButtonRelease, {0, 10}, Qt::LeftButton, Qt::NoButton);
    // a move without a press rolls nothing
    send(r, QEvent::MouseMove, {100, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(r->StartValue(), 1.5);
}

TEST(RulerPanel, DragBarMovesThePanelAndTheFarEndStretchesIt)
{
    QWidget desk;
    desk.resize(600, 400);
    auto *panel = new TQWDRulerPnl(&desk);
    panel->move(40, 40);
    desk.show();
    send(panel->hilitepN, QEvent::MouseButtonPress, {5, 4}, Qt::LeftButton, Qt::LeftButton);
    send(panel->hilitepN, QEvent::MouseMove, {35, 24}, Qt::NoButton, Qt::LeftButton);
    // the panel moved under the cursor: the next move is measured from there
    send(panel->hilitepN, QEvent::MouseMove, {15, 4}, Qt::NoButton, Qt::LeftButton);
    send(panel->hilitepN, QEvent::MouseButtonRelease, {15, 4}, Qt::LeftButton, Qt::NoButton);
    // The first move shifts the panel by (30, 20) to (70, 60); the second, measured at local (15,
    // 4) against the press at (5, 4), adds 10 more in x.
    EXPECT_EQ(panel->pos(), QPoint(80, 60));

    TRuler *r = panel->Ruler;
    const double start = r->StartValue();
    // Pressing at 189, next to the ruler's last pixel, and dragging 40 px right widens the ruler
    // from 191 to 231 and the panel with it, while the start value stays put.
    send(r, QEvent::MouseButtonPress, {189, 10}, Qt::LeftButton, Qt::LeftButton);
    send(r, QEvent::MouseMove, {229, 10}, Qt::NoButton, Qt::LeftButton);
    send(r, QEvent::MouseButtonRelease, {229, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(panel->size(), QSize(233, 28));
    EXPECT_EQ(r->width(), 231);
    EXPECT_EQ(r->StartValue(), start);
}

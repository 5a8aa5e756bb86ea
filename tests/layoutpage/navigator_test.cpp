// The page navigator and the desk as widgets, without a frame.
#include "layoutpage/LayoutDesk.h"
#include "layoutpage/MagnifierLens.h"
#include "layoutpage/PageNavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirevo;

// The typed text is turned into a zero-based page index. Zero, negatives, non-numbers, empty text
// and a number too long for an int all give 0. A number past the end is clamped to the last page
// (99 -> 4), and surrounding spaces are ignored.
TEST(LayoutViewNavigator, GoToBoxEntries)
{
    const struct {
        const char *text;
        int count, index;
    } rows[] = {{"2", 5, 1}, {"0", 5, 0}, {"-5", 5, 0}, {"x", 5, 0}, {"", 5, 0}, {"99", 5, 4},
                {"99999999999999999999", 5, 0}, {" 3 ", 5, 2}, {"5", 5, 4}, {"1", 1, 0}};
    for (const auto &r : rows)
        EXPECT_EQ(PageNavigator::GoToTarget(QString::fromLatin1(r.text), r.count), r.index) << r.text;
}

TEST(LayoutViewNavigator, ThumbnailsCountAndCurrentMark)
{
    PageNavigator nav;
    nav.resize(34, 400);
    // Three pages, with the second one (index 1) current.
    nav.Rebuild(3, 1);
    ASSERT_EQ(nav.NavThumbnails().size(), 3);
    // The thumbnails are 26 px tall on a 32 px pitch starting at y = 3: 3, 35, 67.
    const int tops[] = {3, 35, 67};
    for (int i = 0; i < 3; ++i) {
        const NavThumbnail *t = nav.NavThumbnails().at(i);
        EXPECT_EQ(t->geometry(), QRect(4, tops[i], 32, 26));
        EXPECT_EQ(t->Number(), i + 1);
        EXPECT_EQ(t->IsCurrent(), i == 1);
        // The current thumbnail's caption is black, and every other caption is RGB (0, 0x80,
        // 0x80).
        EXPECT_EQ(t->CaptionColor(), i == 1 ? QColor(Qt::black) : QColor(0, 0x80, 0x80));
    }
    EXPECT_EQ(nav.CurrentThumbnail(), nav.NavThumbnails().at(1));
    EXPECT_EQ(nav.totpages->text(), QStringLiteral("3\nPages"));
    nav.Rebuild(1, 0);
    EXPECT_EQ(nav.NavThumbnails().size(), 1);
    // One page gets the singular word.
    EXPECT_EQ(nav.totpages->text(), QStringLiteral("1\nPage"));

    // a press marks the thumbnail and reports its position
    nav.Rebuild(4, 0);
    // A press emits the thumbnail's zero-based position and moves the current mark to it.
    QSignalSpy pressed(&nav, &PageNavigator::thumbnailPressed);
    QTest::mouseClick(nav.NavThumbnails().at(2), Qt::LeftButton);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(nav.NavThumbnails().at(0)->IsCurrent());
    EXPECT_TRUE(nav.NavThumbnails().at(2)->IsCurrent());
}

TEST(LayoutViewNavigator, RebuildsOneAfterAnotherShowEachCountAfresh)
{
    // Pages come and go with every repagination: each rebuild shows its
    // count numbered in order, one mark (none when the current page is out
    // of range) and presses that report the thumbnail's place.
    struct Row {
        int count, current;
    };
    // The rows cover current at the last index, current at 0, current past the end (3, 7), an
    // empty navigator and a shrink followed by growth, all on one navigator.
    const Row rows[] = {{5, 4}, {2, 1}, {6, 5}, {6, 0}, {3, 7}, {0, 0}, {4, 2}};
    PageNavigator nav;
    nav.resize(34, 400);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.count);
        nav.Rebuild(r.count, r.current);
        ASSERT_EQ(nav.NavThumbnails().size(), r.count);
        int marked = 0;
        for (int i = 0; i < r.count; ++i) {
            const NavThumbnail *t = nav.NavThumbnails().at(i);
            // Position depends only on the index: y = 3 + 32 * i.
            EXPECT_EQ(t->geometry(), QRect(4, 3 + 32 * i, 32, 26)) << i;
            EXPECT_EQ(t->Number(), i + 1);
            EXPECT_EQ(t->objectName(), QStringLiteral("navpage%1").arg(i + 1));
            EXPECT_EQ(t->toolTip(), QStringLiteral("Page %1").arg(i + 1));
            EXPECT_EQ(t->IsCurrent(), i == r.current) << i;
            marked += t->IsCurrent();
        }
        // When current is out of range, no thumbnail is marked.
        EXPECT_EQ(marked, r.current < r.count ? 1 : 0);
        // No thumbnail from an earlier rebuild is still a child of the navigator.
        EXPECT_EQ(nav.findChildren<NavThumbnail *>().size(), r.count);
        // A press is tried only when there is more than one thumbnail, on the last one.
        if (r.count > 1) {
            QSignalSpy pressed(&nav, &PageNavigator::thumbnailPressed);
            QTest::mouseClick(nav.NavThumbnails().at(r.count - 1), Qt::LeftButton);
            ASSERT_EQ(pressed.count(), 1);
            EXPECT_EQ(pressed.at(0).at(0).toInt(), r.count - 1);
            EXPECT_EQ(nav.CurrentThumbnail(), nav.NavThumbnails().at(r.count - 1));
        }
    }
}

TEST(LayoutViewNavigator, GoToBoxShowsOnCountClickAndHidesOnEnter)
{
    PageNavigator nav;
    nav.show();
    // The go-to box starts hidden.
    nav.Rebuild(7, 0);
    EXPECT_FALSE(nav.egotopage->isVisible());
    QTest::mouseClick(nav.totpages, Qt::LeftButton);
    EXPECT_TRUE(nav.egotopage->isVisible());
    QSignalSpy go(&nav, &PageNavigator::goToPage);
    nav.egotopage->setText(QStringLiteral("99"));
    QTest::keyClick(nav.egotopage, Qt::Key_Return);
    ASSERT_EQ(go.count(), 1);
    // "99" of 7 pages is clamped to index 6, and Return also hides the box.
    EXPECT_EQ(go.at(0).at(0).toInt(), 6);
    EXPECT_FALSE(nav.egotopage->isVisible());
    // other keys are typing
    QTest::mouseClick(nav.totpages, Qt::LeftButton);
    QTest::keyClicks(nav.egotopage, QStringLiteral("12"));
    EXPECT_EQ(go.count(), 1);
    // Clicking the count again hides the box, so the count click toggles it.
    QTest::mouseClick(nav.totpages, Qt::LeftButton);
    EXPECT_FALSE(nav.egotopage->isVisible());
}

TEST(LayoutViewNavigator, ScrollButtonsMoveByTenWhileThereIsMoreThatWay)
{
    PageNavigator nav;
    nav.resize(34, 260);
    nav.show();
    nav.Rebuild(20, 0); // 646 px of thumbnails
    QScrollBar *bar = nav.navbar->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // Button 1 scrolls up and button 2 scrolls down, 10 px a click.
    nav.sSpeedButton1->click(); // up: nothing above
    EXPECT_EQ(bar->value(), 0);
    nav.sSpeedButton2->click();
    nav.sSpeedButton2->click();
    EXPECT_EQ(bar->value(), 20);
    // ScrollThumbnails(1) scrolls up and -1 scrolls down, by the same 10 px step.
    nav.ScrollThumbnails(1);
    EXPECT_EQ(bar->value(), 10);
    // Far more steps than needed, to show that scrolling stops at the end.
    for (int i = 0; i < 200; ++i)
        nav.ScrollThumbnails(-1);
    const QRect last = nav.NavThumbnails().last()->geometry();
    // The last thumbnail ends inside the viewport and within one 10 px step of its bottom.
    EXPECT_LE(last.bottom() + 1 - bar->value(), nav.navbar->viewport()->height());
    EXPECT_GT(last.bottom() + 1 - bar->value() + 10, nav.navbar->viewport()->height());
    // a short list never scrolls
    nav.Rebuild(2, 0);
    nav.ScrollThumbnails(-1);
    EXPECT_EQ(bar->value(), 0);
}

TEST(LayoutViewNavigator, DeskPlacesThePageAndTheCover)
{
    LayoutDesk desk;
    // The same A4 geometry as the wide-desk row of the geometry test.
    desk.ApplyGeometry(BuildPageGeometry(DefaultLayoutPage(), 1, 1000));
    // The desk takes layoutref as its size.
    EXPECT_EQ(desk.size(), QSize(983, 1244));
    EXPECT_EQ(desk.layoutp->geometry(), QRect(103, 50, 794, 1123));
    EXPECT_EQ(desk.renderview->geometry(), QRect(96, 96, 602, 931));
    desk.PlaceSpacer(900, 31);
    // The spacer is placed at the given top with the given height and the content's 602 px width.
    EXPECT_EQ(desk.spacer->geometry(), QRect(0, 900, 602, 31));
    EXPECT_FALSE(desk.spacer->isHidden());
    // A negative height hides the spacer instead of giving it a size.
    desk.PlaceSpacer(1000, -69); // a page holding a line taller than itself
    EXPECT_TRUE(desk.spacer->isHidden());
    // A 600 px desk is narrower than the page, so the page sits at 50 and the width is 794 + 100 -
    // 17 = 877.
    desk.Recentre(600);
    EXPECT_EQ(desk.layoutp->pos(), QPoint(50, 50));
    EXPECT_EQ(desk.size(), QSize(877, 1244));
    QSignalSpy clicked(&desk, &LayoutDesk::deskClicked);
    QTest::mouseClick(&desk, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(LayoutViewNavigator, LensShowsTheSourceTwiceAsLarge)
{
    QWidget source;
    source.resize(300, 300);
    QPalette pal = source.palette();
    pal.setColor(QPalette::Window, Qt::red);
    source.setPalette(pal);
    source.setAutoFillBackground(true);
    // The blue square's left edge is at x = 150, the point the lens follows.
    auto *blue = new QWidget(&source);
    blue->setGeometry(150, 100, 100, 100);
    pal.setColor(QPalette::Window, Qt::blue);
    blue->setPalette(pal);
    blue->setAutoFillBackground(true);
    source.show();
    // The lens reads from the source widget it is given.
    MagnifierLens lens(&source);
    lens.FollowTo(source.mapToGlobal(QPoint(150, 150))); // the edge of the blue square
    const QImage img = lens.Magnified();
    // The 160 px image shows 80 source pixels around the point at double size, so image x = 80 is
    // source x = 150.
    ASSERT_EQ(img.size(), QSize(160, 160));
    // Image x = 40 is 40 / 2 = 20 source pixels left of the point, on red. Image x = 120 is 20
    // pixels right, on blue.
    EXPECT_EQ(QColor(img.pixel(40, 80)), QColor(Qt::red));   // 20 px left of the edge, twice
    EXPECT_EQ(QColor(img.pixel(120, 80)), QColor(Qt::blue)); // 20 px right of it
}

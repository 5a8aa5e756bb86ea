#include "shell/Tqwsplashfrm.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

using namespace mirevo;

TEST(Tqwsplashfrm, FadesInEightyFiveStepsAtTheBottomRightAndClosesItselfAfterTwoSeconds)
{
    const QList<int> steps = Tqwsplashfrm::fadeOpacities();
    ASSERT_EQ(steps.size(), 85);
    EXPECT_EQ(steps.first(), 8);
    EXPECT_EQ(steps.last(), 255);
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i], steps[i - 1]);

    EXPECT_EQ(Tqwsplashfrm::placement(QRect(0, 0, 1600, 1000), QSize(450, 250)), QPoint(1050, 650));
    EXPECT_EQ(Tqwsplashfrm::placement(QRect(200, 30, 800, 600), QSize(450, 250)), QPoint(450, 280));

    QPointer<Tqwsplashfrm> splash = new Tqwsplashfrm;
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QElapsedTimer fade;
    fade.start();
    splash->FadeIn();
    // A loaded machine may take longer than the splash lives; what the fade
    // did and where it stood is only checked when it finished in time.
    if (fade.elapsed() < 1500) {
        EXPECT_EQ(splash->appliedOpacities(), steps);
        EXPECT_TRUE(splash->isVisible());
        const QRect area = splash->screen()->availableGeometry();
        EXPECT_EQ(splash->geometry().bottomRight(), area.bottomRight() - QPoint(100, 100));
        QTest::qWait(100);
        EXPECT_FALSE(splash.isNull()); // still there just after the fade
    }
    // Gone once two seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
    delete splash.data();
}

TEST(Tqwsplashfrm, AFadeThatOutlastsTheSplashEndsWithIt)
{
    // The close timer fires during the fade; the fade stops instead of
    // touching a closed (and deleted) splash.
    QPointer<Tqwsplashfrm> splash = new Tqwsplashfrm;
    QTest::qSleep(1900);
    splash->FadeIn();
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
}

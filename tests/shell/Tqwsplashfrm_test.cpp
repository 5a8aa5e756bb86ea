#include "shell/Tqwsplashfrm.h"

#include <gtest/gtest.h>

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
    splash->FadeIn();
    EXPECT_EQ(splash->appliedOpacities(), steps);
    EXPECT_TRUE(splash->isVisible());
    const QRect area = splash->screen()->availableGeometry();
    EXPECT_EQ(splash->geometry().bottomRight(), area.bottomRight() - QPoint(100, 100));
    // Still there just after the fade; gone once two seconds have passed.
    QTest::qWait(100);
    EXPECT_FALSE(splash.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
    delete splash.data();
}

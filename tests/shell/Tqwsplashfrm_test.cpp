#include "shell/Tqwsplashfrm.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo;

TEST(Tqwsplashfrm, FadesInEightyFiveStepsAtTheBottomRightAndClosesItselfWhenItsTimeIsUp)
{
    const QList<int> steps = Tqwsplashfrm::fadeOpacities();
    ASSERT_EQ(steps.size(), 85);
    EXPECT_EQ(steps.first(), 8);
    EXPECT_EQ(steps.last(), 255);
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i], steps[i - 1]);

    EXPECT_EQ(Tqwsplashfrm::placement(QRect(0, 0, 1600, 1000), QSize(450, 250)), QPoint(1050, 650));
    EXPECT_EQ(Tqwsplashfrm::placement(QRect(200, 30, 800, 600), QSize(450, 250)), QPoint(450, 280));

    // the fade's steps counted, not waited for: nothing closes it meanwhile
    int waited = 0;
    QPointer<Tqwsplashfrm> splash = new Tqwsplashfrm(nullptr, {60000, [&waited](int ms) { waited += ms; }});
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    splash->FadeIn();
    EXPECT_EQ(splash->appliedOpacities(), steps);
    EXPECT_EQ(waited, steps.size() * Tqwsplashfrm::FadeStepMs);
    EXPECT_TRUE(splash->isVisible());
    const QRect area = splash->screen()->availableGeometry();
    EXPECT_EQ(splash->geometry().bottomRight(), area.bottomRight() - QPoint(100, 100));
    delete splash.data();

    // the splash closes (and goes) by itself once its time is up
    splash = new Tqwsplashfrm(nullptr, {50, [](int) {}});
    QSignalSpy gone(splash.data(), &QObject::destroyed);
    EXPECT_TRUE(gone.wait(30000));
}

TEST(Tqwsplashfrm, AFadeThatOutlastsTheSplashEndsWithIt)
{
    // The close timer is due before the fade begins: it fires during the
    // fade, which stops instead of touching a closed (and deleted) splash.
    QPointer<Tqwsplashfrm> splash = new Tqwsplashfrm(nullptr, {0, [](int) {}});
    splash->FadeIn();
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    EXPECT_LT(splash.isNull() ? 0 : splash->appliedOpacities().size(), Tqwsplashfrm::fadeOpacities().size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 30000));
}

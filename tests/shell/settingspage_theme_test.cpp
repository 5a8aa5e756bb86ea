/*
 * Checks the skin palettes SkinManager builds and that the settings page applies a theme and a hue
 * offset to the whole application at once. The first test works on SkinManager alone. The second
 * goes through the page's controls in the SettingsPageFixture and then sets a skin back, since the
 * style and palette belong to the whole application.
 */
#include "SettingsPageFixture.h"

#include "panels/controls/QWSpinEdit.h"
#include "shell/SkinManager.h"

#include <QApplication>
#include <QComboBox>

using namespace mirevo;
using mirevo::test::SettingsPageFixture;

TEST(SkinManager, EverySkinHasItsOwnPaletteAndOffsetsTintIt)
{
    QSet<QRgb> windows;
    for (const QString &name : SkinManager::internalSkins()) {
        SCOPED_TRACE(name.toStdString());
        // Zero offsets give each skin's plain palette; the window colours go into a set to show
        // that no two skins share one.
        const auto plain = SkinManager::paletteFor(name, 0, 0);
        ASSERT_TRUE(plain);
        windows.insert(plain->color(QPalette::Window).rgb());

        const QColor base = plain->color(QPalette::Highlight);
        const auto hued = SkinManager::paletteFor(name, 120, 0);
        // The hue offset rotates the highlight hue modulo 360, e.g. a base hue of 300 plus 120 is
        // expected at 60.
        EXPECT_EQ(hued->color(QPalette::Highlight).hsvHue(), (base.hsvHue() + 120) % 360);
        const auto greyer = SkinManager::paletteFor(name, 0, -255);
        // Saturation offsets of -255 and +255 are expected to land on the ends of the range, 0 and
        // 255.
        EXPECT_EQ(greyer->color(QPalette::Highlight).hsvSaturation(), 0);
        const auto richer = SkinManager::paletteFor(name, 0, 255);
        EXPECT_EQ(richer->color(QPalette::Highlight).hsvSaturation(), 255);
    }
    EXPECT_EQ(windows.size(), SkinManager::internalSkins().size());
    EXPECT_LT(SkinManager::paletteFor(QStringLiteral("Deep (internal)"), 0, 0)->color(QPalette::Window).lightness(), 80);
    // An unknown name yields an empty result, not a fallback palette.
    EXPECT_FALSE(SkinManager::paletteFor(QStringLiteral("No such skin"), 0, 0));
}

TEST_F(SettingsPageFixture, ThemeAndHueChangeTheApplicationAtOnce)
{
    auto *theme = child<QComboBox>("themecmb");
    const int deep = theme->findText(QStringLiteral("Deep (internal)"));
    theme->setCurrentIndex(deep);
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would.
    emit theme->activated(deep);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(highlight, SkinManager::paletteFor(QStringLiteral("Deep (internal)"), record.SkinHue,
                                                 record.SkinSaturation)->color(QPalette::Highlight));

    auto *hue = child<TQWSpinEdit>("huebar");
    hue->setFocus();
    // Ctrl+A selects the old value so the typed 90 replaces it; Return commits it.
    QTest::keyClick(hue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(hue, QStringLiteral("90"));
    QTest::keyClick(hue, Qt::Key_Return);
    EXPECT_EQ(row(SetSkinHue), QStringLiteral("90"));
    EXPECT_NE(QApplication::palette().color(QPalette::Highlight), highlight);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).hsvHue(), (highlight.hsvHue() + 90) % 360);

    // Puts a skin back with zero offsets so later tests in the same process do not inherit the
    // dark palette.
    skinManager().setSkin(QStringLiteral("web (internal)"), 0, 0);
}

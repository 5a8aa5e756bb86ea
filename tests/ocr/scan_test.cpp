// Scanning through SANE with its test backend, enabled in a private
// configuration folder that the test makes.
#include "OcrPageFixture.h"
#include "ocr/SaneScanner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Looks for the test backend's shared library in three common SANE library folders; tests that
// need a real device skip when it is missing, because that backend is what supplies the fake
// scanners.
bool testBackendInstalled()
{
    for (const QString &dir : {QStringLiteral("/usr/lib/x86_64-linux-gnu/sane"), QStringLiteral("/usr/lib/sane"),
                               QStringLiteral("/usr/lib/aarch64-linux-gnu/sane")})
        if (!QDir(dir).entryList({QStringLiteral("libsane-test.so*")}).isEmpty())
            return true;
    return false;
}

// SANE_CONFIG_DIR for one test: dll.conf names the backends, test.conf
// sets the test backend's devices.
class SaneConfig {
public:
    // Both files are written before SANE_CONFIG_DIR points at the folder, so SANE never sees a
    // half-made configuration.
    SaneConfig(const QByteArray &backends, const QByteArray &testConf)
    {
        write(QStringLiteral("dll.conf"), backends);
        write(QStringLiteral("test.conf"), testConf);
        qputenv("SANE_CONFIG_DIR", m_dir.path().toUtf8());
    }
    // Removes the variable when the test ends, so the next test's SaneConfig starts from its own
    // folder.
    ~SaneConfig() { qunsetenv("SANE_CONFIG_DIR"); }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    ScratchDir m_dir;
};

// Builds test.conf for the test backend. testDevices(2) gives "number_of_devices 2", grey mode and
// the grid picture, which appear as test:0 and test:1; anything in `more` is appended after these
// lines.
QByteArray testDevices(int count, const QByteArray &more = {})
{
    return "number_of_devices " + QByteArray::number(count) + "\nmode Gray\ntest-picture \"Grid\"\n" + more;
}

} // namespace

TEST(Scan, ThePageArrivesInBlackAndWhiteAt300Dpi)
{
    if (!testBackendInstalled())
        GTEST_SKIP() << "SANE's test backend is not installed";
    SaneConfig config("test\n", testDevices(1));
    QString why;
    const QList<ScannerDevice> devices = ListScanners(&why);
    ASSERT_EQ(devices.size(), 1) << why.toStdString();
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));

    // Starts at -1 so that reading 100 afterwards shows the progress callback ran and reached the
    // end.
    int lastPercent = -1;
    const std::atomic_bool cancel(false);
    const ScanOutcome out = ScanPage(devices[0].name, [&](int p) { lastPercent = p; }, cancel);
    ASSERT_FALSE(out.picture.isNull()) << out.error.toStdString();
    EXPECT_EQ(out.picture.format(), QImage::Format_Mono);
    // The frame reaches as far as the device allows (the test device's
    // largest is 200 mm square): 200 mm at 300 dpi.
    EXPECT_NEAR(out.picture.width(), 2362, 2);
    EXPECT_NEAR(out.picture.height(), 2362, 2);
    // 300 dpi expressed per metre: 300 / 0.0254 ≈ 11811.
    EXPECT_EQ(out.picture.dotsPerMeterX(), 11811);
    EXPECT_EQ(lastPercent, 100);
    // The grid is black lines on white.
    const QImage grey = out.picture.convertToFormat(QImage::Format_Grayscale8);
    int black = 0;
    for (int x = 0; x < grey.width(); ++x)
        black += qGray(grey.pixel(x, grey.height() / 2)) == 0;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, grey.width());
}

TEST(Scan, ACancelledScanStops)
{
    if (!testBackendInstalled())
        GTEST_SKIP() << "SANE's test backend is not installed";
    SaneConfig config("test\n", testDevices(1));
    // The flag is already set before the scan begins, so ScanPage must give up with no picture and
    // mark the outcome as cancelled.
    const std::atomic_bool cancel(true);
    const ScanOutcome out = ScanPage(QStringLiteral("test:0"), {}, cancel);
    EXPECT_TRUE(out.cancelled);
    EXPECT_TRUE(out.picture.isNull());
}

TEST(Scan, AnUnknownDeviceIsReported)
{
    // Empty dll.conf loads no backends, so this test needs no skip: the device cannot exist
    // whatever is installed.
    SaneConfig config("", "");
    const std::atomic_bool cancel(false);
    const ScanOutcome out = ScanPage(QStringLiteral("nothing:0"), {}, cancel);
    EXPECT_TRUE(out.picture.isNull());
    EXPECT_FALSE(out.error.isEmpty());
}

TEST(Scan, ScanButtonScansStraightensAndAsksForRegions)
{
    if (!testBackendInstalled())
        GTEST_SKIP() << "SANE's test backend is not installed";
    SaneConfig config("test\n", testDevices(1));
    OcrPageFrame f;
    QSignalSpy scanned(f.page(), &Tqwfile_ocr::ScanDone);
    f.button("scanbtn")->click();
    // Checked straight after the click, before waiting, so the scan must still be running: the
    // page reports busy and Process stays disabled.
    EXPECT_TRUE(f.page()->Busy());
    EXPECT_FALSE(f.button("processocrbtn")->isEnabled());
    ASSERT_TRUE(scanned.wait(60000));
    EXPECT_NEAR(f.view()->picture().width(), 2362, 2);
    EXPECT_EQ(f.view()->picture().format(), QImage::Format_Grayscale8);
    // After the scan, exactly these four messages come in this order: skew detection, the
    // correction, then the two-part prompt.
    ASSERT_EQ(f.messages.size(), 4) << f.messages.join(u'|').toStdString();
    EXPECT_EQ(f.messages[0], QStringLiteral("Detecting skew..."));
    EXPECT_TRUE(f.messages[1].startsWith(QStringLiteral("Skew corrected by ")));
    EXPECT_EQ(f.messages[2], QStringLiteral("Mark the regions for OCR"));
    EXPECT_EQ(f.messages[3], QStringLiteral("and press Process"));
    EXPECT_FALSE(f.page()->Busy());
    EXPECT_TRUE(f.button("processocrbtn")->isEnabled());
}

TEST(Scan, SeveralScannersAreOfferedToChooseFrom)
{
    if (!testBackendInstalled())
        GTEST_SKIP() << "SANE's test backend is not installed";
    SaneConfig config("test\n", testDevices(2));
    OcrPageFrame f;
    QSignalSpy scanned(f.page(), &Tqwfile_ocr::ScanDone);
    // The writer turns the chooser down: nothing is scanned.
    f.scannerChoice = -1;
    f.button("scanbtn")->click();
    // ScanDone is still emitted when the choice is declined, which is why the spy can wait on it
    // here.
    ASSERT_TRUE(scanned.wait(60000));
    ASSERT_EQ(f.offeredScanners.size(), 2);
    EXPECT_EQ(f.offeredScanners[1].name, QStringLiteral("test:1"));
    EXPECT_TRUE(f.view()->picture().isNull());
    // Declining stops before any picture is set or any message is shown.
    EXPECT_TRUE(f.messages.isEmpty());
    // The second one chosen.
    f.scannerChoice = 1;
    f.button("scanbtn")->click();
    ASSERT_TRUE(scanned.wait(60000));
    EXPECT_FALSE(f.view()->picture().isNull());
}

TEST(Scan, NoScannerSaysSoAndStraightensNothing)
{
    SaneConfig config("", "");
    OcrPageFrame f;
    QSignalSpy scanned(f.page(), &Tqwfile_ocr::ScanDone);
    f.button("scanbtn")->click();
    ASSERT_TRUE(scanned.wait(60000));
    // With no backends, the only message is this one; no skew messages follow, because there is no
    // picture to straighten.
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("No scanner was found")});
    EXPECT_TRUE(f.view()->picture().isNull());
    EXPECT_FALSE(f.page()->Busy());
}

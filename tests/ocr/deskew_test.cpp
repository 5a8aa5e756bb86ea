// Straightening: the skew of pages drawn by our engine and turned by the
// test, the turn back and its message.
#include "OcrTestPages.h"
#include "ocr/Deskew.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QImage &straightPage()
{
    static const QImage page = [] {
        QStringList paragraphs;
        for (int i = 0; i < 14; ++i)
            paragraphs << QStringLiteral("The harbour of Male was busy before dawn, and every boat that came in "
                                         "brought fish, letters and news from the atolls to the south.");
        return RenderOcrPage(EnglishParagraphs(paragraphs));
    }();
    return page;
}

// Rows whose ink count is high: with level lines the counts peak.
double rowProfileSharpness(const QImage &img)
{
    double sum = 0, sumSq = 0;
    const int x0 = img.width() / 5, x1 = img.width() * 4 / 5;
    for (int y = img.height() / 5; y < img.height() * 4 / 5; ++y) {
        int ink = 0;
        const uchar *row = img.constScanLine(y);
        for (int x = x0; x < x1; ++x)
            ink += row[x] < 128;
        sum += ink;
        sumSq += double(ink) * ink;
    }
    const int n = img.height() * 3 / 5;
    return sumSq / n - (sum / n) * (sum / n);
}

} // namespace

TEST(Deskew, TurnedPagesAreFoundWithinAFifthOfADegree)
{
    for (double angle : {-3.7, 0.0, 5.2}) {
        SCOPED_TRACE(angle);
        const QImage page = TurnedPage(straightPage(), angle);
        const double found = DetectSkewAngle(page);
        EXPECT_NEAR(found, angle, 0.2);
        // The message carries the angle as found, to a tenth.
        EXPECT_EQ(SkewCorrectedMessage(found),
                  QStringLiteral("Skew corrected by %1\u00B0").arg(QString::number(found, 'g', 15)));
    }
}

TEST(Deskew, TurningBackStraightensTheLinesAndKeepsThePageWhite)
{
    const QImage turned = TurnedPage(straightPage(), 5.2);
    const QImage back = RotatePage(turned, DetectSkewAngle(turned));
    ASSERT_EQ(back.size(), turned.size());
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
    // Straight lines again: the row profile is as sharp as the original's
    // (the turned page's is much flatter).
    EXPECT_GT(rowProfileSharpness(back), 0.6 * rowProfileSharpness(straightPage()));
    EXPECT_LT(rowProfileSharpness(turned), 0.3 * rowProfileSharpness(straightPage()));
    // The uncovered corners are white.
    EXPECT_EQ(qGray(back.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(back.pixel(back.width() - 1, back.height() - 1)), 255);
    // Found again, nothing is left to correct.
    EXPECT_NEAR(DetectSkewAngle(back), 0.0, 0.2);
}

TEST(Deskew, ColourPagesTurnInColour)
{
    QImage colour = TurnedPage(straightPage(), -3.7).convertToFormat(QImage::Format_RGB32);
    colour.setPixel(1240, 1700, qRgb(200, 30, 30));
    const QImage back = RotatePage(colour, 3.7);
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back.size(), colour.size());
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    // The centre stays where it was; the red dot near it keeps its hue.
    bool red = false;
    for (int y = 1695; y <= 1705; ++y)
        for (int x = 1235; x <= 1245; ++x)
            red |= qRed(back.pixel(x, y)) > qGreen(back.pixel(x, y)) + 40;
    EXPECT_TRUE(red);
}

TEST(Deskew, PagesWithoutLinesAreLeftAlone)
{
    QImage empty(A4At300(), QImage::Format_Grayscale8);
    empty.fill(255);
    EXPECT_EQ(DetectSkewAngle(empty), 0.0);
    EXPECT_EQ(SkewCorrectedMessage(DetectSkewAngle(empty)), QStringLiteral("Skew corrected by 0\u00B0"));
    QImage black(800, 600, QImage::Format_Grayscale8);
    black.fill(0);
    EXPECT_EQ(DetectSkewAngle(black), 0.0);
    EXPECT_EQ(DetectSkewAngle(QImage()), 0.0);
    EXPECT_EQ(DetectSkewAngle(QImage(5, 5, QImage::Format_Grayscale8)), 0.0);
    // No turn, the same picture.
    EXPECT_EQ(RotatePage(empty, 0.0), empty);
}

TEST(Deskew, MessageNumberForms)
{
    const struct {
        double angle;
        const char *text;
    } cases[] = {{0.0, "0"}, {-0.0, "0"}, {-1.3, "-1.3"}, {5.2, "5.2"}, {10.0, "10"}, {-0.04, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(SkewCorrectedMessage(c.angle), QStringLiteral("Skew corrected by %1\u00B0").arg(QLatin1String(c.text)))
            << c.angle;
}

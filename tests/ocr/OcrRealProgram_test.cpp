// The OCR page in the real program on a real X server (Xvfb): File → OCR,
// Open Picture (a page of English drawn by the test), two regions drawn
// with the mouse, Process OCR; the window answers while tesseract reads,
// the regions' text lands at the caret in reading order, and Ctrl+Z takes
// back the second region's text alone.

#include "OcrRealProgramSupport.h"
#include "OcrTestPages.h"

#include "services/Launchers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString FirstText = QStringLiteral("The harbour wakes before dawn when the boats come in.");
const QString SecondText = QStringLiteral("Fish and fruit are sold in the market every morning.");

} // namespace

TEST(OcrPageEndToEnd, RegionsDrawnOnAnOpenedPageAreReadIntoTheDocumentInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    if (FindOutsideProgram(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "tesseract is not installed";

    RealProgram run("ocr");
    run.tipSeen("file");
    run.tipSeen("ocr");
    const QString doc = run.home + QStringLiteral("/Scanned.QWDoc");
    writeTestDocument(doc, QStringLiteral("Scanned"), QStringLiteral("<P>&nbsp;</P>"));
    // Two paragraphs, the second lower on the page.
    const QString picture = run.home + QStringLiteral("/page.png");
    ASSERT_TRUE(RenderOcrPage(EnglishParagraphs({FirstText}, 96, 80) + EnglishParagraphs({SecondText}, 96, 300))
                    .save(picture));

    ASSERT_EQ(run.launch({doc}), QString());
    run.x.settledScreenshot();

    // File → OCR, Open Picture.
    std::string why;
    OcrButtons buttons;
    ASSERT_TRUE(OpenOcrPage(run, buttons, &why)) << why;
    QList<QRect> blocks;
    ASSERT_TRUE(OpenOcrPicture(run, buttons, picture, 2, blocks, &why)) << why;

    // Two regions drawn round the blocks, the lower one first.
    ASSERT_TRUE(run.click(buttons.newRegion.center()));
    for (const QRect &b : {blocks[1], blocks[0]})
        ASSERT_TRUE(DrawOcrRegion(run, b.adjusted(-15, -12, 15, 12)));
    QImage shot = run.shot("regions");
    // The regions' light blue lies over the blocks.
    for (const QRect &b : blocks) {
        const QRgb fill = shot.pixel(b.left() - 8, b.center().y());
        EXPECT_TRUE(qBlue(fill) > qRed(fill) + 20) << run.failure(shot, "regions");
    }

    // Process OCR: while tesseract reads, the window draws the progress
    // strip above the picture.
    const QRect strip(0, 62, 1600, 26);
    const QImage before = run.x.screenshot().copy(strip);
    ASSERT_TRUE(run.click(buttons.process.center()));
    bool answered = false;
    int polls = 0;
    QElapsedTimer clock;
    clock.start();
    // Shown while the regions are read, gone when the run ends.
    pollUntil(120000, [&] {
        ++polls;
        const QImage now = run.x.screenshot();
        const bool shown = !changedArea(before, now.copy(strip)).isNull();
        if (shown && !answered) {
            answered = true;
            now.save(QDir::tempPath() + QStringLiteral("/ocr-while-reading.png"));
        }
        return answered && !shown;
    });
    EXPECT_TRUE(answered) << "no progress was drawn while the regions were read (" << polls << " looks in "
                          << clock.elapsed() << " ms)";
    const QRect messages(0, 840, 1600, 160);
    ASSERT_TRUE(pollUntil(120000, [&] {
        shot = run.x.settledScreenshot();
        return !findWord(shot, messages, QStringLiteral("OCR Complete."), run.uiFont).isNull();
    })) << run.failure(shot, "processed");
    run.shot("processed");

    // The text at the caret, the top region first.
    ASSERT_TRUE(run.save([&] { return savedText(doc).contains(QStringLiteral("market")); }))
        << savedText(doc).toStdString();
    const QString both = savedText(doc);
    const QString expected = FirstText + u'\n' + SecondText;
    EXPECT_GE(CharacterAccuracy(both, expected), 0.95) << both.toStdString();

    // Ctrl+Z on the Compose page takes back the second region alone.
    shot = run.openTab(QStringLiteral("Compose"), "compose", &why);
    ASSERT_FALSE(shot.isNull()) << why;
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+z")}));
    ASSERT_TRUE(run.save([&] { return !savedText(doc).contains(QStringLiteral("market")); }))
        << savedText(doc).toStdString();
    const QString first = savedText(doc);
    EXPECT_GE(CharacterAccuracy(first, FirstText), 0.95) << first.toStdString();
    run.shot("undone");
    run.quit();
}

// The OCR page in the real program on a real X server (Xvfb): File → OCR,
// Open Picture (a page of English drawn by the test), two regions drawn
// with the mouse, Process OCR; the window answers while tesseract reads,
// the regions' text lands at the caret in reading order, and Ctrl+Z takes
// back the second region's text alone.

#include "OcrTestPages.h"
#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"
#include "services/Launchers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString FirstText = QStringLiteral("The harbour wakes before dawn when the boats come in.");
const QString SecondText = QStringLiteral("Fish and fruit are sold in the market every morning.");

// The compose text of the saved document, tags gone, blanks made single.
QString savedText(const QString &doc)
{
    QString html;
    try {
        html = ReadDocStreamText(doc, 1);
    } catch (...) {
        return {};
    }
    html.remove(QRegularExpression(QStringLiteral("<style.*</style>"),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return html.trimmed();
}

// Blocks of ink (dark rows close together) in an area of the screen.
QList<QRect> inkBlocks(const QImage &shot, const QRect &area)
{
    QList<QRect> blocks;
    QRect current;
    int lastInk = -1000;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRect row;
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                row |= QRect(x, y, 1, 1);
        if (row.isNull())
            continue;
        if (y - lastInk > 25 && !current.isNull()) {
            blocks << current;
            current = QRect();
        }
        current |= row;
        lastInk = y;
    }
    if (!current.isNull())
        blocks << current;
    return blocks;
}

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
    const QRect toolbar(0, 30, 1600, 40);

    // File → OCR.
    std::string why;
    QImage shot = run.openTab(QStringLiteral("File"), "file", &why);
    ASSERT_FALSE(shot.isNull()) << why;
    const QRect ocr = findWord(shot, toolbar, QStringLiteral("OCR"), run.uiFont);
    ASSERT_FALSE(ocr.isNull()) << run.failure(shot, "ocr-button");
    ASSERT_TRUE(run.click(ocr.center()));
    shot = run.shot("ocr-page");
    const QRect open = findWord(shot, toolbar, QStringLiteral("Open Picture"), run.uiFont);
    const QRect newRegion = findWord(shot, toolbar, QStringLiteral("New Region"), run.uiFont);
    const QRect process = findWord(shot, toolbar, QStringLiteral("Process OCR"), run.uiFont);
    ASSERT_FALSE(open.isNull() || newRegion.isNull() || process.isNull()) << run.failure(shot, "ocr-buttons");

    // Open Picture through the open dialog.
    ASSERT_TRUE(run.click(open.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(picture, 20));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    QList<QRect> blocks;
    const QRect view(0, 75, 1570, 760);
    ASSERT_TRUE(pollUntil(20000, [&] {
        shot = run.x.settledScreenshot();
        blocks = inkBlocks(shot, view);
        return blocks.size() == 2;
    })) << blocks.size() << " blocks of ink: " << run.failure(shot, "opened");
    run.shot("opened");

    // Two regions drawn round the blocks, the lower one first.
    ASSERT_TRUE(run.click(newRegion.center()));
    for (const QRect &b : {blocks[1], blocks[0]}) {
        const QRect r = b.adjusted(-15, -12, 15, 12);
        ASSERT_FALSE(run.x
                         .xdotool({QStringLiteral("mousemove"), QString::number(r.left()), QString::number(r.top()),
                                   QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                   QString::number(r.center().x()), QString::number(r.center().y()),
                                   QStringLiteral("mousemove"), QString::number(r.right()), QString::number(r.bottom()),
                                   QStringLiteral("mouseup"), QStringLiteral("1")})
                         .isNull());
    }
    shot = run.shot("regions");
    // The regions' light blue lies over the blocks.
    for (const QRect &b : blocks) {
        const QRgb fill = shot.pixel(b.left() - 8, b.center().y());
        EXPECT_TRUE(qBlue(fill) > qRed(fill) + 20) << run.failure(shot, "regions");
    }

    // Process OCR: while tesseract reads, the window draws the progress
    // strip above the picture.
    const QRect strip(0, 62, 1600, 26);
    const QImage before = run.x.screenshot().copy(strip);
    ASSERT_TRUE(run.click(process.center()));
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

// Thaana OCR in the real program on a real X server (Xvfb): a right-to-left
// document, File → OCR, Open Picture (a page of printed Dhivehi drawn by the
// test), one region drawn round the text, Process OCR; the Thaana text lands
// at the caret, and Ctrl+Z takes it back in one step.

#include "OcrRealProgramSupport.h"
#include "ThaanaPageSupport.h"

#include "docframe/docdb/BlankTemplates.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

TEST(ThaanaOcrEndToEnd, ARegionOfPrintedDhivehiIsReadIntoARightToLeftDocumentInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("thaana-ocr");
    run.tipSeen("file");
    run.tipSeen("ocr");
    const QString doc = run.home + QStringLiteral("/Dhivehi.QWDoc");
    writeTestDocument(doc, QStringLiteral("Dhivehi"), QString(), [](DocumentWriteData &d) {
        d.content = TemplateDocumentContent(true, QStringLiteral("Dhivehi"), QStringLiteral("<P>&nbsp;</P>"));
    });
    const QStringList sentences = DhivehiSentences().mid(0, 3);
    const QString expected = sentences.join(u' ');
    const QString picture = run.home + QStringLiteral("/page.png");
    ASSERT_TRUE(RenderThaanaPage({expected}, 12).save(picture));

    ASSERT_EQ(run.launch({doc}), QString());
    run.x.settledScreenshot();

    // File → OCR, Open Picture, one region round the text.
    std::string why;
    OcrButtons buttons;
    ASSERT_TRUE(OpenOcrPage(run, buttons, &why)) << why;
    QList<QRect> blocks;
    ASSERT_TRUE(OpenOcrPicture(run, buttons, picture, 1, blocks, &why)) << why;
    ASSERT_TRUE(run.click(buttons.newRegion.center()));
    ASSERT_TRUE(DrawOcrRegion(run, blocks[0].adjusted(-15, -12, 15, 12)));
    run.shot("region");

    // Process OCR.
    ASSERT_TRUE(run.click(buttons.process.center()));
    const QRect messages(0, 840, 1600, 160);
    QImage shot;
    ASSERT_TRUE(pollUntil(120000, [&] {
        shot = run.x.settledScreenshot();
        return !findWord(shot, messages, QStringLiteral("OCR Complete."), run.uiFont).isNull();
    })) << run.failure(shot, "processed");

    // The Thaana text at the caret, right-aligned on the Compose page.
    ASSERT_TRUE(run.save([&] { return savedText(doc).size() > expected.size() / 2; })) << savedText(doc).toStdString();
    const QString read = savedText(doc);
    EXPECT_GE(ThaanaAccuracy(read, expected), 0.85) << read.toStdString() << "\nagainst\n" << expected.toStdString();
    shot = run.openTab(QStringLiteral("Compose"), "compose", &why);
    ASSERT_FALSE(shot.isNull()) << why;
    // The editor spans x 45 to 1350 below the toolbar.
    const QRect text = inkBox(shot, QRect(50, 75, 1290, 200));
    ASSERT_FALSE(text.isNull()) << run.failure(shot, "compose");
    EXPECT_GT(text.left(), 400) << "not right-aligned: " << run.failure(shot, "compose");
    EXPECT_GT(text.right(), 1250) << "not right-aligned: " << run.failure(shot, "compose");
    run.shot("thaana-text");

    // Ctrl+Z takes the region's text back at once.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+z")}));
    ASSERT_TRUE(run.save([&] { return NormalizedText(savedText(doc)).isEmpty(); })) << savedText(doc).toStdString();
    run.shot("undone");
    run.quit();
}

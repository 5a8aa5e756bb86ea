// Printing without a printer, in the real program on a real X server (Xvfb)
// with no printer installed: Ctrl+P in the Compose page opens the print
// dialog with the PDF file printer, its file named after the document
// (cancelled once with the English keyboard), and with the Dhivehi keyboard
// on, Ctrl+P and Enter print every page into that file.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/PageOutputScreen.h"
#include "shell/RealProgram.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>

using namespace mirevo;
using namespace mirevo::test;

TEST(PrintWithoutPrinterEndToEnd, CtrlPOpensThePrintDialogWithThePdfFile)
{
    if (const QString tool = RealProgram::missingTool({"setxkbmap", "pdfinfo"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer installed";

    RealProgram run("print-without-printer");
    const QString doc = run.home + QStringLiteral("/Newsletter.QWDoc");
    writeTestDocument(doc, QStringLiteral("Newsletter"), layoutParagraphs(110));
    const QString pdf = run.home + QStringLiteral("/Documents/Newsletter.pdf");
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us,mv")}).isNull());
    ASSERT_TRUE(run.start({doc}).isEmpty()) << run.output().toStdString();

    const QImage before = run.shot("compose");
    ASSERT_TRUE(run.click(QPoint(400, 200)));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+p")}));
    QImage dialog;
    ASSERT_TRUE(pollUntil(30000, [&] {
        dialog = run.x.settledScreenshot();
        return !findWord(dialog, dialog.rect(), QStringLiteral("Print"), run.uiFont).isNull()
               && !changedArea(before, dialog).isNull();
    })) << run.failure(dialog, "no-dialog");
    // The PDF printer, not the message that there is none.
    EXPECT_FALSE(findWord(dialog, dialog.rect(), QStringLiteral("PDF"), run.uiFont).isNull())
        << run.failure(dialog, "dialog");
    ASSERT_TRUE(run.keys({QStringLiteral("Escape")}));
    run.x.settledScreenshot();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // With the Dhivehi keyboard on.
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("mv")}).isNull());
    run.x.settledScreenshot();
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+p")}));
    ASSERT_TRUE(pollUntil(30000, [&] {
        dialog = run.x.settledScreenshot();
        return !findWord(dialog, dialog.rect(), QStringLiteral("PDF"), run.uiFont).isNull();
    })) << run.failure(dialog, "no-dialog-dhivehi");
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(pollUntil(60000, [&] { return pdfPages(pdf) > 0; }))
        << run.output().toStdString() << run.failure(run.x.settledScreenshot(), "printed");
    EXPECT_GE(pdfPages(pdf), 3);
    ASSERT_FALSE(run.x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}).isNull());
    run.quit();
}

// Printing in the real program on a real X server (Xvfb): a generated
// multi-page document, the Layout page, "Print All" from the Print
// button's menu, with the program told to print into a PDF file. The PDF
// has the navigator's page count and each page's header reads its number.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/PageOutputScreen.h"
#include "shell/RealProgram.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

TEST(PrintingEndToEnd, PrintAllFromTheLayoutMenuGivesTheNavigatorsPages)
{
    if (const QString tool = RealProgram::missingTool({"pdfinfo", "pdftotext"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("printing");
    run.tipSeen("layout");
    const QString doc = run.home + QStringLiteral("/Printed.QWDoc");
    writeTestDocument(doc, QStringLiteral("Printed"), layoutParagraphs(110), [](DocumentWriteData &data) {
        data.content.topMarginNote = QStringLiteral(
            "<P dir=ltr>Header <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");
    });
    const QString pdf = run.scratch.file(QStringLiteral("printed.pdf"));
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    run.env.insert(QStringLiteral("MIREVO_PRINT_TO_PDF"), pdf);
    const QString started = run.start({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    std::string why;
    const QImage layout = run.openTab(QStringLiteral("Layout"), "layout", &why);
    ASSERT_FALSE(layout.isNull()) << why;
    const int pages = int(thumbnails(layout, pageOn(layout).left()).size());
    ASSERT_GE(pages, 3) << run.failure(layout, "layout");
    // The Print button, first on the Layout tool bar; its menu opens from
    // the arrow at its right.
    const QRect print = findWord(layout, QRect(0, 25, 400, 40), QStringLiteral("Print"), run.uiFont);
    ASSERT_FALSE(print.isNull()) << run.failure(layout, "layout");
    const QList<QRect> right = words(layout, QRect(print.right() + 2, print.top() - 6, 30, print.height() + 12), 2);
    ASSERT_FALSE(right.isEmpty()) << "no menu arrow: " << run.failure(layout, "layout");
    ASSERT_TRUE(run.click(right.first().center()));
    const QImage menu = run.shot("menu");
    const QRect menuArea = changedArea(layout, menu);
    ASSERT_FALSE(menuArea.isNull()) << "no menu: " << run.failure(menu, "menu");
    // "Print All" is the menu's first item.
    ASSERT_TRUE(run.keys({QStringLiteral("Down"), QStringLiteral("Return")}, 150));

    ASSERT_TRUE(pollUntil(30000, [&] { return pdfPages(pdf) > 0; }))
        << run.output().toStdString() << run.failure(run.x.settledScreenshot(), "printed");
    EXPECT_EQ(pdfPages(pdf), pages);
    for (int p = 1; p <= pages; ++p) {
        const QString n = QString::number(p);
        const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                                                   QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Header %1 of %2").arg(p).arg(pages))) << p << text.toStdString();
    }
}

// Export in the real program on a real X server (Xvfb): a generated
// multi-page document, File, Export, PDF, a file name typed into the save
// dialog; the PDF has the navigator's page count. Then HTML, read back with
// our parser.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/PageOutputScreen.h"
#include "shell/RealProgram.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A right-to-left word that the generated paragraphs are expected to carry; the exported HTML must
// still contain it after the round trip.
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

} // namespace

TEST(ExportEndToEnd, PdfAndHtmlFromTheFilePage)
{
    // pdfPages relies on pdfinfo, so the test is skipped, not failed, when the tool is absent.
    if (const QString tool = RealProgram::missingTool({"pdfinfo"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("export");
    run.tipSeen("layout");
    const QString doc = run.home + QStringLiteral("/Exported.QWDoc");
    writeTestDocument(doc, QStringLiteral("Exported"), layoutParagraphs(110));
    const QString pdf = run.scratch.file(QStringLiteral("exported.pdf"));
    const QString html = run.scratch.file(QStringLiteral("exported.html"));
    const QString started = run.launch({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    // The navigator's page count, on the Layout page.
    std::string why;
    const QImage layout = run.openTab(QStringLiteral("Layout"), "layout", &why);
    ASSERT_FALSE(layout.isNull()) << why;
    // The navigator shows one thumbnail per page to the left of the page, so their count is the
    // layout's page count.
    const int pages = int(thumbnails(layout, pageOn(layout).left()).size());
    ASSERT_GE(pages, 3) << run.failure(layout, "layout");

    // File, Export, then an export button; the save dialog takes the name.
    auto exportTo = [&](const QString &caption, const QString &target) {
        const QImage before = run.shot("before-export");
        const QRect fileTab = run.tab(before, QStringLiteral("File"));
        ASSERT_FALSE(fileTab.isNull()) << run.failure(before, "tabs");
        ASSERT_TRUE(run.click(fileTab.center()));
        const QImage filePage = run.shot("filepage");
        const QRect exportButton = findWord(filePage, filePage.rect(), QStringLiteral("Export"), run.uiFont);
        ASSERT_FALSE(exportButton.isNull()) << run.failure(filePage, "filepage");
        ASSERT_TRUE(run.click(exportButton.center()));
        const QImage sheet = run.shot("sheet");
        const QRect button = findWord(sheet, sheet.rect(), caption, run.uiFont);
        ASSERT_FALSE(button.isNull()) << run.failure(sheet, "sheet");
        ASSERT_TRUE(run.click(button.center()));
        const QImage dialog = run.shot("dialog");
        // If the screen is unchanged after the click, no save dialog opened, and typing would land
        // in the document instead.
        ASSERT_FALSE(changedArea(sheet, dialog).isNull()) << "no dialog: " << run.failure(dialog, "dialog");
        // Ctrl+A selects whatever name the dialog proposes, so the typed path replaces it rather
        // than being appended to it.
        ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(run.type(target, 20));
        ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    };

    exportTo(QStringLiteral("PDF"), pdf);
    // The export finishes some time after Return; a missing or half-written PDF reports zero
    // pages, so polling waits for a readable one.
    ASSERT_TRUE(pollUntil(30000, [&] { return pdfPages(pdf) > 0; }))
        << run.output().toStdString() << run.failure(run.x.settledScreenshot(), "pdf");
    // The PDF must have exactly as many pages as the navigator showed, not just some pages.
    EXPECT_EQ(pdfPages(pdf), pages);

    exportTo(QStringLiteral("HTML"), html);
    ASSERT_TRUE(pollUntil(30000, [&] { return QFileInfo(html).size() > 0; }))
        << run.output().toStdString() << run.failure(run.x.settledScreenshot(), "html");
    // The HTML is read back with the engine's own parser, so the body text and the title are
    // checked as parsed content, not as raw bytes.
    auto back = engine::Document::fromHtml(QString::fromUtf8(readFile(html)));
    const QString text = back->body()->innerText();
    EXPECT_TRUE(text.contains(QStringLiteral("Line 109")));
    EXPECT_TRUE(text.contains(Thaana));
    EXPECT_EQ(back->getElementsByTagName(u"title").first()->innerText(), u"Exported");
}

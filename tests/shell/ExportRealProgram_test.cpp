// Export in the real program on a real X server (Xvfb): a generated
// multi-page document, File, Export, PDF, a file name typed into the save
// dialog; the PDF has the navigator's page count. Then HTML, read back with
// our parser.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/PageOutputScreen.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

} // namespace

TEST(ExportEndToEnd, PdfAndHtmlFromTheFilePage)
{
    for (const char *tool : {"Xvfb", "xdotool", "pdfinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/layout.mrk"), "");
    const QString doc = home + QStringLiteral("/Exported.QWDoc");
    {
        QString content;
        for (int i = 1; i <= 110; ++i)
            content += i % 7 == 0 ? QStringLiteral("<P dir=rtl>%1 %2</P>").arg(Thaana).arg(i)
                                  : QStringLiteral("<P dir=ltr>Exported line %1</P>").arg(i);
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        data.content.editorHtml[0] =
            QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV></BODY></HTML>").arg(content);
        data.content.properties.docTitle = QStringLiteral("Exported");
        WriteDocumentDatabase(doc, data);
    }
    const QString openLog = scratch.file(QStringLiteral("opened.log"));
    const QString pdf = scratch.file(QStringLiteral("exported.pdf"));
    const QString html = scratch.file(QStringLiteral("exported.html"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto failure = [&](const QImage &img, const char *name) {
        const QString file = QDir::tempPath() + QStringLiteral("/export-failed-%1.png").arg(QString::fromLatin1(name));
        img.save(file);
        return file.toStdString();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    const QFont uiFont = QApplication::font();

    // The navigator's page count, on the Layout page.
    const QImage start = x.settledScreenshot();
    const QRect layoutTab = findWord(start, QRect(0, 0, 400, 30), QStringLiteral("Layout"), uiFont);
    ASSERT_FALSE(layoutTab.isNull()) << failure(start, "start");
    ASSERT_TRUE(click(layoutTab.center()));
    const QImage layout = x.settledScreenshot();
    const int pages = thumbnailCount(layout, pageLeft(layout));
    ASSERT_GE(pages, 3) << failure(layout, "layout");

    // File, Export, then an export button; the save dialog takes the name.
    auto exportTo = [&](const QString &caption, const QString &target) {
        const QImage before = x.settledScreenshot();
        const QRect fileTab = findWord(before, QRect(0, 0, 400, 30), QStringLiteral("File"), uiFont);
        ASSERT_FALSE(fileTab.isNull()) << failure(before, "tabs");
        ASSERT_TRUE(click(fileTab.center()));
        const QImage filePage = x.settledScreenshot();
        const QRect exportButton = findWord(filePage, filePage.rect(), QStringLiteral("Export"), uiFont);
        ASSERT_FALSE(exportButton.isNull()) << failure(filePage, "filepage");
        ASSERT_TRUE(click(exportButton.center()));
        const QImage sheet = x.settledScreenshot();
        const QRect button = findWord(sheet, sheet.rect(), caption, uiFont);
        ASSERT_FALSE(button.isNull()) << failure(sheet, "sheet");
        ASSERT_TRUE(click(button.center()));
        const QImage dialog = x.settledScreenshot();
        ASSERT_FALSE(changedArea(sheet, dialog).isNull()) << "no dialog: " << failure(dialog, "dialog");
        ASSERT_FALSE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}).isNull());
        ASSERT_FALSE(x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), target}).isNull());
        ASSERT_FALSE(x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}).isNull());
    };

    exportTo(QStringLiteral("PDF"), pdf);
    ASSERT_TRUE(pollUntil(30000, [&] { return pdfPages(pdf) > 0; }))
        << programOutput() << failure(x.settledScreenshot(), "pdf");
    EXPECT_EQ(pdfPages(pdf), pages);

    exportTo(QStringLiteral("HTML"), html);
    ASSERT_TRUE(pollUntil(30000, [&] { return QFileInfo(html).size() > 0; }))
        << programOutput() << failure(x.settledScreenshot(), "html");
    auto back = engine::Document::fromHtml(QString::fromUtf8(readFile(html)));
    const QString text = back->body()->innerText();
    EXPECT_TRUE(text.contains(QStringLiteral("Exported line 110")));
    EXPECT_TRUE(text.contains(Thaana));
    EXPECT_EQ(back->getElementsByTagName(u"title").first()->innerText(), u"Exported");
}

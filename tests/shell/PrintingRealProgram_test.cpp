// Printing in the real program on a real X server (Xvfb): a generated
// multi-page document, the Layout page, "Print All" from the Print
// button's menu, with the program told to print into a PDF file. The PDF
// has the navigator's page count and each page's header reads its number.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/PageOutputScreen.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");

} // namespace

TEST(PrintingEndToEnd, PrintAllFromTheLayoutMenuGivesTheNavigatorsPages)
{
    for (const char *tool : {"Xvfb", "xdotool", "pdfinfo", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/layout.mrk"), "");
    const QString doc = home + QStringLiteral("/Printed.QWDoc");
    {
        QString content;
        for (int i = 1; i <= 110; ++i)
            content += i % 7 == 0 ? QStringLiteral("<P dir=rtl>%1 %2</P>").arg(Thaana).arg(i)
                                  : QStringLiteral("<P dir=ltr>Printed line %1</P>").arg(i);
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        data.content.editorHtml[0] =
            QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV></BODY></HTML>").arg(content);
        data.content.topMarginNote = QStringLiteral(
            "<P dir=ltr>Header <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");
        data.content.properties.docTitle = QStringLiteral("Printed");
        WriteDocumentDatabase(doc, data);
    }
    const QString openLog = scratch.file(QStringLiteral("opened.log"));
    const QString pdf = scratch.file(QStringLiteral("printed.pdf"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    QProcessEnvironment env = x.programEnvironment(home, openLog);
    env.insert(QStringLiteral("MIREVO_PRINT_TO_PDF"), pdf);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto failure = [&](const QImage &img, const char *name) {
        const QString file = QDir::tempPath() + QStringLiteral("/printing-failed-%1.png").arg(QString::fromLatin1(name));
        img.save(file);
        return file.toStdString();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    const QFont uiFont = QApplication::font();

    const QImage start = x.settledScreenshot();
    const QRect layoutTab = findWord(start, QRect(0, 0, 400, 30), QStringLiteral("Layout"), uiFont);
    ASSERT_FALSE(layoutTab.isNull()) << failure(start, "start");
    ASSERT_TRUE(click(layoutTab.center()));

    const QImage layout = x.settledScreenshot();
    const int pages = thumbnailCount(layout, pageLeft(layout));
    ASSERT_GE(pages, 3) << failure(layout, "layout");
    // The Print button, first on the Layout tool bar; its menu opens from
    // the arrow at its right.
    const QRect print = findWord(layout, QRect(0, 25, 400, 40), QStringLiteral("Print"), uiFont);
    ASSERT_FALSE(print.isNull()) << failure(layout, "layout");
    const QList<QRect> right = words(layout, QRect(print.right() + 2, print.top() - 6, 30, print.height() + 12), 2);
    ASSERT_FALSE(right.isEmpty()) << "no menu arrow: " << failure(layout, "layout");
    ASSERT_TRUE(click(right.first().center()));
    const QImage menu = x.settledScreenshot();
    const QRect menuArea = changedArea(layout, menu);
    ASSERT_FALSE(menuArea.isNull()) << "no menu: " << failure(menu, "menu");
    // "Print All" is the menu's first item.
    ASSERT_FALSE(x.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("Down"),
                            QStringLiteral("Return")}).isNull());

    ASSERT_TRUE(pollUntil(30000, [&] { return pdfPages(pdf) > 0; }))
        << programOutput() << failure(x.settledScreenshot(), "printed");
    EXPECT_EQ(pdfPages(pdf), pages);
    for (int p = 1; p <= pages; ++p) {
        const QString n = QString::number(p);
        const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                                                   QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Header %1 of %2").arg(p).arg(pages))) << p << text.toStdString();
    }
}

// Page setup, the header editor and layout undo in the real program on a
// real X server (Xvfb): a three-page document; the Page palette's A5 and
// Landscape; a header typed in the header editor; a word made bold on
// page 2, Ctrl+Z and Ctrl+Y; Ctrl+S and reopened: the header's document,
// the page template and the page count as set.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/XSession.h"

#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentFileWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

// The page's height on the screen: white down its left margin from its top.
int pageHeight(const QImage &img, const QRect &page)
{
    int y = page.top();
    while (y + 1 < img.height() && qGray(img.pixel(page.left() + 3, y + 1)) >= 250)
        ++y;
    return y - page.top() + 1;
}

// Ink in an area (the tone of what is drawn there, for comparing states).
// (its text only: a selection's tint goes white)
QImage area(const QImage &img, const QRect &r) { return blackOn(img.copy(r), 150); }

} // namespace

TEST(PageSetupEndToEnd, PaperHeaderBoldUndoRedoAndSaveInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "xmodmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/layout.mrk"), "");
    const QString doc = home + QStringLiteral("/Setup.QWDoc");
    {
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        data.content.editorHtml[0] = QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV></BODY></HTML>")
                                         .arg(layoutParagraphs(110));
        data.content.topMarginNote = QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN></P>");
        data.content.properties.docTitle = QStringLiteral("Setup");
        WriteDocumentDatabase(doc, data);
    }
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    const QString started = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto shot = [&](const char *name) {
        const QImage img = x.settledScreenshot();
        img.save(QDir::tempPath() + QStringLiteral("/page-setup-%1.png").arg(QString::fromLatin1(name)));
        return img;
    };
    auto failure = [&](const QImage &img, const char *name) {
        const QString file = QDir::tempPath() + QStringLiteral("/page-setup-failed-%1.png").arg(QString::fromLatin1(name));
        img.save(file);
        return file.toStdString();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    auto doubleClick = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}).isNull();
    };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + ks).isNull();
    };
    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text}).isNull();
    };
    const QFont uiFont = QApplication::font();

    const QImage start = shot("start");
    const QRect layoutTab = findWord(start, QRect(0, 0, 400, 30), QStringLiteral("Layout"), uiFont);
    ASSERT_FALSE(layoutTab.isNull()) << "no Layout tab: " << failure(start, "start");
    ASSERT_TRUE(click(layoutTab.center()));
    const QImage a4 = shot("a4");
    const QRect a4Page = pageOn(a4);
    ASSERT_GT(a4Page.width(), 600) << failure(a4, "a4");
    const int a4Pages = int(thumbnails(a4, a4Page.left()).size());
    ASSERT_GE(a4Pages, 3) << failure(a4, "a4");

    // The Page palette: its caption in the palette column, then A5 from
    // the size list and Landscape.
    const int W = a4.width();
    const QRect column(W - 300, 45, 300, a4.height() - 90);
    const QRect pageCaption = findWord(a4, column, QStringLiteral("Page"), uiFont);
    ASSERT_FALSE(pageCaption.isNull()) << "no Page palette: " << failure(a4, "a4");
    ASSERT_TRUE(click(pageCaption.center()));
    const QImage palette = shot("palette");
    // The size list shows "A4"; opened, its "A5" is clicked.
    const QRect below(column.left(), pageCaption.bottom() + 2, column.width(), 40);
    const QRect a4Text = findWord(palette, below, QStringLiteral("A4"), uiFont);
    ASSERT_FALSE(a4Text.isNull()) << "the Page palette did not open: " << failure(palette, "palette");
    ASSERT_TRUE(click(a4Text.center()));
    shot("sizes");
    // From A4 down past Letter and Legal to A5.
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    const QImage a5 = shot("a5");
    const QRect landscape = findWord(a5, column, QStringLiteral("Landscape"), uiFont);
    ASSERT_FALSE(landscape.isNull()) << failure(a5, "a5");
    ASSERT_TRUE(click(landscape.center()));
    const QImage wide = shot("landscape");
    const QRect page = pageOn(wide);
    // A5 across: 21 by 14.8 cm at 96 pixels per inch
    EXPECT_NEAR(page.width(), 794, 3) << failure(wide, "landscape");
    EXPECT_NEAR(pageHeight(wide, page), 559, 3) << failure(wide, "landscape");
    const QList<QRect> thumbs = thumbnails(wide, page.left());
    EXPECT_GT(thumbs.size(), a4Pages) << failure(wide, "landscape");
    ASSERT_GE(thumbs.size(), 2) << failure(wide, "landscape");

    // The header: a double click opens its editor, the text goes in at its
    // start, a double click on the dimmed page closes it.
    const QRect header(page.left() + 1, page.top() + 1, page.width() - 2, 60);
    ASSERT_TRUE(doubleClick(QPoint(page.center().x(), page.top() + 20)));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(type(QStringLiteral("Draft ")));
    shot("header-editor");
    ASSERT_TRUE(doubleClick(page.center()));
    const QImage headed = shot("header");
    // "Draft Page 1" is wider than "Page 1" was
    auto headerInk = [&](const QImage &img) {
        QRect all;
        for (const QRect &w : words(blackOn(img, 225), header))
            all |= w;
        return all;
    };
    EXPECT_GT(headerInk(headed).width(), headerInk(wide).width() + 20)
        << "the header does not show the typed word: " << failure(headed, "header");

    // Page 2, a word made bold with the Font palette's B, undone and redone.
    ASSERT_TRUE(click(thumbs.at(1).center()));
    const QImage page2 = shot("page2");
    // its header shows its own number
    EXPECT_NE(blackOn(page2.copy(headerInk(page2)), 225), blackOn(headed.copy(headerInk(page2)), 225)) << failure(page2, "page2");
    const QList<QRect> lines = words(page2, page.adjusted(0, header.height() + 20, 0, -40), 40);
    ASSERT_FALSE(lines.isEmpty()) << failure(page2, "page2");
    const QRect word = words(page2, lines.first(), 6).first();
    ASSERT_TRUE(doubleClick(word.center()));
    QImage withPalette = shot("selected");
    QRect colourLabel = findWord(withPalette, column, QStringLiteral("Color:"), uiFont);
    if (colourLabel.isNull()) {
        const QRect fontCaption = findWord(withPalette, column, QStringLiteral("Font"), uiFont);
        ASSERT_FALSE(fontCaption.isNull()) << failure(withPalette, "selected");
        ASSERT_TRUE(click(fontCaption.center()));
        withPalette = shot("font-palette");
        colourLabel = findWord(withPalette, column, QStringLiteral("Color:"), uiFont);
    }
    ASSERT_FALSE(colourLabel.isNull()) << "no Font palette: " << failure(withPalette, "font-palette");
    QList<QRect> buttonRow = words(withPalette, QRect(column.left(), colourLabel.bottom() + 8, column.width(), 26), 4);
    std::sort(buttonRow.begin(), buttonRow.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    ASSERT_FALSE(buttonRow.isEmpty()) << failure(withPalette, "font-palette");
    const QRect wordArea = lines.first().adjusted(-2, -4, 120, 4);
    const QImage plain = area(page2, wordArea);
    ASSERT_TRUE(click(buttonRow.first().center()));
    // back in the editor for its keys, the word no longer selected
    ASSERT_TRUE(click(QPoint(word.right() + 200, word.center().y())));
    const QImage bold = area(shot("bold"), wordArea);
    EXPECT_NE(bold, plain) << failure(x.settledScreenshot(), "bold");
    ASSERT_TRUE(keys({QStringLiteral("ctrl+z")}));
    const QImage undone = shot("undone");
    EXPECT_EQ(area(undone, wordArea), plain) << failure(undone, "undone");
    ASSERT_TRUE(keys({QStringLiteral("ctrl+y")}));
    ASSERT_TRUE(click(QPoint(word.right() + 200, word.center().y())));
    const QImage redone = shot("redone");
    EXPECT_EQ(area(redone, wordArea), bold) << failure(redone, "redone");

    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    QString layout, top;
    const bool written = pollUntil(60000, [&] {
        try {
            layout = ReadDocStreamText(doc, 2);
            top = ReadDocStreamText(doc, 3);
        } catch (...) {
            return false;
        }
        return layout.contains(QStringLiteral("xilsob"));
    });
    ASSERT_TRUE(written) << layout.toStdString() << "\n" << programOutput();
    EXPECT_TRUE(top.contains(QStringLiteral("Draft"))) << top.toStdString();
    const LayoutPage t = ReadDocumentFile(doc).content.pageTemplate;
    EXPECT_EQ(t.PaperName, QStringLiteral("A5"));
    EXPECT_EQ(t.Landscape, 1);
    EXPECT_DOUBLE_EQ(t.HeightCm, 14.8);
    EXPECT_DOUBLE_EQ(t.WidthCm, 21.0);

    // Reopened: the same pages.
    stop(x.mirevo);
    const QString again = x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 2; });
    ASSERT_TRUE(again.isEmpty()) << again.toStdString() << "\n" << programOutput();
    ASSERT_TRUE(click(layoutTab.center()));
    const QImage reopened = shot("reopened");
    const QRect relaid = pageOn(reopened);
    EXPECT_NEAR(pageHeight(reopened, relaid), 559, 3) << failure(reopened, "reopened");
    EXPECT_EQ(thumbnails(reopened, relaid.left()).size(), thumbs.size()) << failure(reopened, "reopened");
}

// Page setup, the header editor and layout undo in the real program on a
// real X server (Xvfb): a three-page document; the Page palette's A5 and
// Landscape; a header typed in the header editor; a word made bold on
// page 2, Ctrl+Z and Ctrl+Y; Ctrl+S and reopened: the header's document,
// the page template and the page count as set.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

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
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("page-setup");
    run.tipSeen("layout");
    const QString doc = run.home + QStringLiteral("/Setup.QWDoc");
    writeTestDocument(doc, QStringLiteral("Setup"), layoutParagraphs(110), [](DocumentWriteData &data) {
        data.content.topMarginNote = QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN></P>");
    });
    const QString started = run.launch({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QImage start = run.shot("start");
    const QRect layoutTab = run.tab(start, QStringLiteral("Layout"));
    ASSERT_FALSE(layoutTab.isNull()) << "no Layout tab: " << run.failure(start, "start");
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage a4 = run.shot("a4");
    const QRect a4Page = pageOn(a4);
    ASSERT_GT(a4Page.width(), 600) << run.failure(a4, "a4");
    const int a4Pages = int(thumbnails(a4, a4Page.left()).size());
    ASSERT_GE(a4Pages, 3) << run.failure(a4, "a4");

    // The Page palette: its caption in the palette column, then A5 from
    // the size list and Landscape.
    const int W = a4.width();
    const QRect column(W - 300, 45, 300, a4.height() - 90);
    const QRect pageCaption = findWord(a4, column, QStringLiteral("Page"), run.uiFont);
    ASSERT_FALSE(pageCaption.isNull()) << "no Page palette: " << run.failure(a4, "a4");
    ASSERT_TRUE(run.click(pageCaption.center()));
    const QImage palette = run.shot("palette");
    // The size list shows "A4"; opened, its "A5" is clicked.
    const QRect below(column.left(), pageCaption.bottom() + 2, column.width(), 40);
    const QRect a4Text = findWord(palette, below, QStringLiteral("A4"), run.uiFont);
    ASSERT_FALSE(a4Text.isNull()) << "the Page palette did not open: " << run.failure(palette, "palette");
    ASSERT_TRUE(run.click(a4Text.center()));
    run.shot("sizes");
    // From A4 down past Letter and Legal to A5.
    ASSERT_TRUE(run.keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    const QImage a5 = run.shot("a5");
    const QRect landscape = findWord(a5, column, QStringLiteral("Landscape"), run.uiFont);
    ASSERT_FALSE(landscape.isNull()) << run.failure(a5, "a5");
    ASSERT_TRUE(run.click(landscape.center()));
    const QImage wide = run.shot("landscape");
    const QRect page = pageOn(wide);
    // A5 across: 21 by 14.8 cm at 96 pixels per inch
    EXPECT_NEAR(page.width(), 794, 3) << run.failure(wide, "landscape");
    EXPECT_NEAR(pageHeight(wide, page), 559, 3) << run.failure(wide, "landscape");
    const QList<QRect> thumbs = thumbnails(wide, page.left());
    EXPECT_GT(thumbs.size(), a4Pages) << run.failure(wide, "landscape");
    ASSERT_GE(thumbs.size(), 2) << run.failure(wide, "landscape");

    // The header: a double click opens its editor, the text goes in at its
    // start, a double click on the dimmed page closes it.
    const QRect header(page.left() + 1, page.top() + 1, page.width() - 2, 60);
    ASSERT_TRUE(run.doubleClick(QPoint(page.center().x(), page.top() + 20)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(run.type(QStringLiteral("Draft ")));
    run.shot("header-editor");
    ASSERT_TRUE(run.doubleClick(page.center()));
    const QImage headed = run.shot("header");
    // "Draft Page 1" is wider than "Page 1" was
    auto headerInk = [&](const QImage &img) {
        QRect all;
        for (const QRect &w : words(blackOn(img, 225), header))
            all |= w;
        return all;
    };
    EXPECT_GT(headerInk(headed).width(), headerInk(wide).width() + 20)
        << "the header does not show the typed word: " << run.failure(headed, "header");

    // Page 2, a word made bold with the Font palette's B, undone and redone.
    ASSERT_TRUE(run.click(thumbs.at(1).center()));
    const QImage page2 = run.shot("page2");
    // its header shows its own number
    EXPECT_NE(blackOn(page2.copy(headerInk(page2)), 225), blackOn(headed.copy(headerInk(page2)), 225)) << run.failure(page2, "page2");
    const QList<QRect> lines = words(page2, page.adjusted(0, header.height() + 20, 0, -40), 40);
    ASSERT_FALSE(lines.isEmpty()) << run.failure(page2, "page2");
    const QRect word = words(page2, lines.first(), 6).first();
    ASSERT_TRUE(run.doubleClick(word.center()));
    QImage withPalette = run.shot("selected");
    QRect colourLabel = findWord(withPalette, column, QStringLiteral("Color:"), run.uiFont);
    if (colourLabel.isNull()) {
        const QRect fontCaption = findWord(withPalette, column, QStringLiteral("Font"), run.uiFont);
        ASSERT_FALSE(fontCaption.isNull()) << run.failure(withPalette, "selected");
        ASSERT_TRUE(run.click(fontCaption.center()));
        withPalette = run.shot("font-palette");
        colourLabel = findWord(withPalette, column, QStringLiteral("Color:"), run.uiFont);
    }
    ASSERT_FALSE(colourLabel.isNull()) << "no Font palette: " << run.failure(withPalette, "font-palette");
    QList<QRect> buttonRow = words(withPalette, QRect(column.left(), colourLabel.bottom() + 8, column.width(), 26), 4);
    std::sort(buttonRow.begin(), buttonRow.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    ASSERT_FALSE(buttonRow.isEmpty()) << run.failure(withPalette, "font-palette");
    const QRect wordArea = lines.first().adjusted(-2, -4, 120, 4);
    const QImage plain = area(page2, wordArea);
    ASSERT_TRUE(run.click(buttonRow.first().center()));
    // back in the editor for its keys, the word no longer selected
    ASSERT_TRUE(run.click(QPoint(word.right() + 200, word.center().y())));
    const QImage bold = area(run.shot("bold"), wordArea);
    EXPECT_NE(bold, plain) << run.failure(run.x.settledScreenshot(), "bold");
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+z")}));
    const QImage undone = run.shot("undone");
    EXPECT_EQ(area(undone, wordArea), plain) << run.failure(undone, "undone");
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+y")}));
    ASSERT_TRUE(run.click(QPoint(word.right() + 200, word.center().y())));
    const QImage redone = run.shot("redone");
    EXPECT_EQ(area(redone, wordArea), bold) << run.failure(redone, "redone");


    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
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
    ASSERT_TRUE(written) << layout.toStdString() << "\n" << run.output().toStdString();
    EXPECT_TRUE(top.contains(QStringLiteral("Draft"))) << top.toStdString();
    const LayoutPage t = ReadDocumentFile(doc).content.pageTemplate;
    EXPECT_EQ(t.PaperName, QStringLiteral("A5"));
    EXPECT_EQ(t.Landscape, 1);
    EXPECT_DOUBLE_EQ(t.HeightCm, 14.8);
    EXPECT_DOUBLE_EQ(t.WidthCm, 21.0);

    // Reopened: the same pages.
    run.quit();
    const QString again = run.start({doc}, 2);
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage reopened = run.shot("reopened");
    const QRect relaid = pageOn(reopened);
    EXPECT_NEAR(pageHeight(reopened, relaid), 559, 3) << run.failure(reopened, "reopened");
    EXPECT_EQ(thumbnails(reopened, relaid.left()).size(), thumbs.size()) << run.failure(reopened, "reopened");
}

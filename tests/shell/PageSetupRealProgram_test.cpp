// Page setup, the header editor and layout undo in the real program on a
// real X server (Xvfb): a three-page document; the Page palette's A5 and
// Landscape; a header typed in the header editor; a word made bold on
// page 2, Ctrl+Z and Ctrl+Y; a style sheet saved under a new name and
// loaded back; Ctrl+S and reopened: the header's document, the page
// template, the loaded rules and the page count as set.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringDecoder>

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
        // The document's own first heading is red: the style page shows it.
        QString &layoutStream = data.content.editorHtml[1];
        const qsizetype h1 = layoutStream.indexOf(QStringLiteral("H1[dir=ltr]"));
        const qsizetype black = layoutStream.indexOf(QStringLiteral("color: #000000"), h1);
        ASSERT_TRUE(h1 >= 0 && black > h1);
        layoutStream.replace(black, 14, QStringLiteral("color: #ff0000"));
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

    // A style sheet: the Style Page button shows the document's rules (its
    // first heading red), the Styles palette saves them under a new name,
    // Default and then the new sheet are loaded; released, the loaded rules
    // go back into the document.
    const QRect toolRow(0, 25, W - 300, 90);
    const QImage beforeStyles = run.shot("before-styles");
    const QRect stylePage = findWord(beforeStyles, toolRow, QStringLiteral("Style Page"), run.uiFont);
    ASSERT_FALSE(stylePage.isNull()) << "no Style Page button: " << run.failure(beforeStyles, "before-styles");
    ASSERT_TRUE(run.click(stylePage.center()));
    const QImage ownRules = run.shot("style-page");
    const QRect styleArea(page.left() - 200, 100, W - 300 - page.left() + 200, ownRules.height() - 150);
    auto red = [&](const QImage &img) { return pixelsOf(img, styleArea, qRgb(255, 0, 0), 40); };
    ASSERT_GT(red(ownRules), 20) << "the style page does not show the document's rules: " << run.failure(ownRules, "style-page");
    // With the Font and Page palettes open the Styles palette sits below
    // the column's fold: the column is scrolled over its scroll bar (a
    // wheel over a list box would change the list's entry instead).
    ASSERT_TRUE(!run.x.xdotool({QStringLiteral("mousemove"), QString::number(W - 6), QString::number(column.center().y()),
                                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("12"),
                                QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("5")})
                     .isNull());
    const QImage stylesShown = run.shot("styles-palette");
    const QRect stylesCaption = findWord(stylesShown, column, QStringLiteral("Styles"), run.uiFont);
    ASSERT_FALSE(stylesCaption.isNull()) << "no Styles palette: " << run.failure(stylesShown, "styles-palette");
    const QRect stylesBody(column.left(), stylesCaption.bottom() + 2, column.width(), 120);
    const QRect saveAs = findWord(stylesShown, stylesBody, QStringLiteral("Save As"), run.uiFont);
    ASSERT_FALSE(saveAs.isNull()) << "no Save As button: " << run.failure(stylesShown, "styles-palette");
    ASSERT_TRUE(run.click(saveAs.center()));
    run.shot("save-dialog");
    ASSERT_TRUE(run.type(QStringLiteral("Fresh")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    run.shot("details-dialog");
    ASSERT_TRUE(run.type(QStringLiteral("Fresh sheet")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    const QImage saved = run.shot("sheet-saved");
    const QString sheetPath = run.home + QStringLiteral("/.local/share/Tarvol/Mirevo/StyleSheets/Fresh.qwss");
    const QByteArray sheet = readFile(sheetPath);
    ASSERT_TRUE(sheet.startsWith("\xFF\xFE")) << "no UTF-16 sheet at " << sheetPath.toStdString() << ": "
                                              << run.failure(saved, "sheet-saved");
    ASSERT_EQ(sheet.size() % 2, 0);
    const QString sheetText = QStringDecoder(QStringConverter::Utf16LE)(sheet.mid(2));
    EXPECT_TRUE(sheetText.contains(QStringLiteral("Fresh sheet")));
    EXPECT_TRUE(sheetText.contains(QStringLiteral("templatesheet")));
    EXPECT_FALSE(sheetText.contains(QStringLiteral("charset"), Qt::CaseInsensitive));
    EXPECT_EQ(sheetText.count(u'\n'), sheetText.count(QStringLiteral("\r\n")));

    // The list of sheets: an entry chosen from its opened list.
    auto chooseSheet = [&](const QString &name) {
        // the list stands just above the Save As button; opened, the
        // sheet's name typed picks its entry
        const QImage now = run.x.settledScreenshot();
        const QRect above(column.left(), saveAs.top() - 50, column.width(), 48);
        const QRect label = findWord(now, above, QStringLiteral("Style Sheet:"), run.uiFont);
        if (label.isNull())
            return run.failure(now, "no-sheet-list");
        run.click(QPoint(label.right() + 60, label.center().y()));
        run.shot("sheet-list");
        run.type(name);
        run.keys({QStringLiteral("Return")});
        return std::string();
    };
    const std::string noDefault = chooseSheet(QStringLiteral("Default"));
    ASSERT_TRUE(noDefault.empty()) << "no list of sheets: " << noDefault;
    const QImage defaults = run.shot("default-sheet");
    EXPECT_EQ(red(defaults), 0) << run.failure(defaults, "default-sheet");
    const std::string noFresh = chooseSheet(QStringLiteral("Fresh"));
    ASSERT_TRUE(noFresh.empty()) << "no list of sheets: " << noFresh;
    const QImage loaded = run.shot("fresh-sheet");
    EXPECT_GT(red(loaded), 20) << "the saved sheet's rules did not load: " << run.failure(loaded, "fresh-sheet");
    ASSERT_TRUE(run.click(stylePage.center()));
    run.shot("style-page-released");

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
    // The loaded sheet's rules are the document's defaults now.
    static const QRegularExpression redHeading(QStringLiteral(R"(H1\[dir=ltr\]\s*\{[^}]*color:\s*(#ff0000|rgb\(255, 0, 0\)))"),
                                               QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(redHeading.match(layout).hasMatch()) << layout.left(3000).toStdString();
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

// The Page palette: paper sizes, refused set-ups, what each handler hands
// on, and the palette in a whole frame (the message, the refill from the
// template, nothing sent while refilling).
#include "layoutpage/LayoutFrameFixture.h"

#include "docframe/page/PaperDimension.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/Tqwformat_page.h"
#include "panels/controls/QWEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>

using namespace mirevo;
using namespace mirevo::test;

namespace {

tqwpaperdimension PageSetupOf(const char *name, double h, double w, double l, double r, double t, double b, bool landscape)
{
    tqwpaperdimension d;
    d.PaperName = QString::fromLatin1(name);
    d.PaperHeight = h;
    d.PaperWidth = w;
    d.MarginLeft = l;
    d.MarginRight = r;
    d.MarginTop = t;
    d.MarginBottom = b;
    d.Landscape = landscape;
    return d;
}

// Selects all first so the typed text replaces what the edit held instead of being added to it.
// The Return then commits the edit, and the cases expect the palette's handler to run at that
// point.
void typeInto(TQWEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// In Qt, setCurrentIndex alone does not emit activated, so the helper emits it by hand to reach
// the palette's list handler. If the name is not in the list, the assertion returns from this
// helper only: the calling test goes on but is marked failed.
void choosePaper(Tqwformat_page &p, const QString &name)
{
    const int i = p.fmtpagesize->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    p.fmtpagesize->setCurrentIndex(i);
    emit p.fmtpagesize->activated(i);
}

// Gives the eight shown values in the order of each case's expected list: paper name, height,
// width, then the left, right, top and bottom margins. The orientation is read from the landscape
// button alone and becomes "Landscape" or "Portrait".
QStringList texts(const Tqwformat_page &p)
{
    return {p.fmtpagesize->currentText(), p.fmtpageheight->text(),      p.fmtpagewidth->text(),
            p.fmtpagemarginleft->text(),  p.fmtpagemarginright->text(), p.fmtpagemargintop->text(),
            p.fmtpagemarginbottom->text(), p.fmtpageorientationlandscape->isChecked() ? "Landscape" : "Portrait"};
}

} // namespace

// An unknown name must leave both outputs alone, so each case starts from -1 and -2 and expects
// those same values back for names that have no size. This shows the lookup is case-sensitive
// ("a4" and "LETTER" miss). "Custom" is listed by PaperNames yet has no size.
TEST(PageSetupPaper, SizesOfTheNamedPapersOnly)
{
    struct Case {
        const char *name;
        double height, width;
    } cases[] = {
        {"A4", 29.7, 21.0},   {"Letter", 27.97, 21.59}, {"Legal", 35.56, 21.59}, {"A5", 21.0, 14.8},
        {"A3", 42.0, 29.7},   {"a4", -1, -2},            {"Custom", -1, -2},       {"", -1, -2},
        {"LETTER", -1, -2},
    };
    for (const Case &c : cases) {
        double h = -1, w = -2;
        PaperSize(QString::fromLatin1(c.name), h, w);
        EXPECT_DOUBLE_EQ(h, c.height) << c.name;
        EXPECT_DOUBLE_EQ(w, c.width) << c.name;
    }
    // The expected list puts the five sized papers first, in the same order as the cases above,
    // and "Custom" last.
    EXPECT_EQ(PaperNames(), (QStringList{"A4", "Letter", "Legal", "A5", "A3", "Custom"}));
}

// An empty problem text means the set-up is accepted. The 5 x 5 case leaves 5 - 2 - 2 = 1 cm each
// way and is accepted, so exactly 1 cm is allowed. On 21 cm, margins of 10 + 10.5 leave 0.5 cm
// across. On 29.7 cm, margins of 15 + 14 leave 0.7 cm down. Zero or negative sizes, negative
// margins, NaN and infinity are all refused.
TEST(PageSetupPaper, SetUpsThatCantBeAPageAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        tqwpaperdimension d;
        bool accepted;
    } cases[] = {
        {PageSetupOf("A4", 29.7, 21, 2.54, 2.54, 2.54, 2.54, false), true},
        {PageSetupOf("Custom", 5, 5, 2, 2, 2, 2, false), true}, // exactly 1 cm left each way
        {PageSetupOf("Custom", 0, 21, 1, 1, 1, 1, false), false},
        {PageSetupOf("Custom", 29.7, -3, 1, 1, 1, 1, false), false},
        {PageSetupOf("A4", 29.7, 21, -0.1, 1, 1, 1, false), false},
        {PageSetupOf("A4", 29.7, 21, 1, 1, 1, -1, false), false},
        {PageSetupOf("A4", 29.7, 21, 10, 10.5, 1, 1, false), false}, // 0.5 cm across
        {PageSetupOf("A4", 29.7, 21, 1, 1, 15, 14, false), false},   // 0.7 cm down
        {PageSetupOf("A4", nan, 21, 1, 1, 1, 1, false), false},
        {PageSetupOf("A4", 29.7, 21, 1, 1, std::numeric_limits<double>::infinity(), 1, false), false},
    };
    // On a failure, the message prints the size and the four margins, so the failing case can be
    // found in the list.
    for (const Case &c : cases)
        EXPECT_EQ(PageSetupProblem(c.d).isEmpty(), c.accepted)
            << c.d.PaperHeight << "x" << c.d.PaperWidth << " " << c.d.MarginLeft << "," << c.d.MarginRight << ","
            << c.d.MarginTop << "," << c.d.MarginBottom;
}

// Each case starts from a new palette showing A4 portrait with 2.54 cm margins. It compares, in
// order, every set-up sent through PageSetupChosen, and then what the controls show. An empty
// handedOn list means nothing may be sent at all.
TEST(PageSetupPalette, EachHandlerHandsOnTheSetUpOrRefusesIt)
{
    // The state of a new palette. Cases that send nothing, or only send their way back to
    // portrait, expect the controls to end up here.
    const QStringList a4 = {"A4", "29.7", "21", "2.54", "2.54", "2.54", "2.54", "Portrait"};
    struct Case {
        const char *what;
        std::function<void(Tqwformat_page &)> act;
        QList<tqwpaperdimension> handedOn;
        QStringList shown;
    } cases[] = {
        {"Letter from the list",
         [](Tqwformat_page &p) { choosePaper(p, "Letter"); },
         {PageSetupOf("Letter", 27.97, 21.59, 2.54, 2.54, 2.54, 2.54, false)},
         {"Letter", "27.97", "21.59", "2.54", "2.54", "2.54", "2.54", "Portrait"}},
        {"Custom from the list keeps the size",
         [](Tqwformat_page &p) { choosePaper(p, "Custom"); },
         {PageSetupOf("Custom", 29.7, 21, 2.54, 2.54, 2.54, 2.54, false)},
         {"Custom", "29.7", "21", "2.54", "2.54", "2.54", "2.54", "Portrait"}},
        {"a typed width makes it Custom",
         [](Tqwformat_page &p) { typeInto(p.fmtpagewidth, "20"); },
         {PageSetupOf("Custom", 29.7, 20, 2.54, 2.54, 2.54, 2.54, false)},
         {"Custom", "29.7", "20", "2.54", "2.54", "2.54", "2.54", "Portrait"}},
        {"a typed margin",
         [](Tqwformat_page &p) { typeInto(p.fmtpagemargintop, "1.5"); },
         {PageSetupOf("A4", 29.7, 21, 2.54, 2.54, 1.5, 2.54, false)},
         {"A4", "29.7", "21", "2.54", "2.54", "1.5", "2.54", "Portrait"}},
        {"a letter in a margin goes back before the set-up",
         [](Tqwformat_page &p) { typeInto(p.fmtpagemarginleft, "2x"); },
         {PageSetupOf("A4", 29.7, 21, 2.54, 2.54, 2.54, 2.54, false)},
         a4},
        {"Landscape exchanges height and width, a second click does nothing",
         [](Tqwformat_page &p) {
             // The second click lands on a button that is already checked, so only one set-up,
             // with 21 and 29.7 swapped, may be sent.
             p.fmtpageorientationlandscape->click();
             p.fmtpageorientationlandscape->click();
         },
         {PageSetupOf("A4", 21, 29.7, 2.54, 2.54, 2.54, 2.54, true)},
         {"A4", "21", "29.7", "2.54", "2.54", "2.54", "2.54", "Landscape"}},
        {"Portrait on a portrait page does nothing",
         [](Tqwformat_page &p) { p.fmtpageorientationportrait->click(); },
         {},
         a4},
        {"Landscape and back",
         [](Tqwformat_page &p) {
             // Going there and back sends two set-ups, the swapped one and then the first one
             // again, and leaves the controls as a new palette shows them.
             p.fmtpageorientationlandscape->click();
             p.fmtpageorientationportrait->click();
         },
         {PageSetupOf("A4", 21, 29.7, 2.54, 2.54, 2.54, 2.54, true), PageSetupOf("A4", 29.7, 21, 2.54, 2.54, 2.54, 2.54, false)},
         a4},
        {"a paper chosen in landscape lies on its side",
         [](Tqwformat_page &p) {
             // A5 is 21 x 14.8 upright. Chosen while landscape is on, it is sent as height 14.8
             // and width 21, with the landscape flag still set.
             p.fmtpageorientationlandscape->click();
             choosePaper(p, "A5");
         },
         {PageSetupOf("A4", 21, 29.7, 2.54, 2.54, 2.54, 2.54, true), PageSetupOf("A5", 14.8, 21, 2.54, 2.54, 2.54, 2.54, true)},
         {"A5", "14.8", "21", "2.54", "2.54", "2.54", "2.54", "Landscape"}},
        {"a height of 0 is refused and everything goes back",
         [](Tqwformat_page &p) { typeInto(p.fmtpageheight, "0"); },
         {},
         a4},
        {"margins leaving under 1 cm are refused",
         [](Tqwformat_page &p) { typeInto(p.fmtpagemarginright, "17.5"); },
         {},
         a4},
        {"a negative margin is refused",
         [](Tqwformat_page &p) { typeInto(p.fmtpagemarginbottom, "-1"); },
         {},
         a4},
        {"a refusal goes back to the last good set-up, not the first",
         [](Tqwformat_page &p) {
             // Legal is accepted and sent. A 40 cm top margin on a 35.56 cm page is then refused,
             // and the controls go back to Legal, not to the starting A4.
             choosePaper(p, "Legal");
             typeInto(p.fmtpagemargintop, "40");
         },
         {PageSetupOf("Legal", 35.56, 21.59, 2.54, 2.54, 2.54, 2.54, false)},
         {"Legal", "35.56", "21.59", "2.54", "2.54", "2.54", "2.54", "Portrait"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar and page for each case, so no set-up or orientation carries over from the one
        // before.
        FormatPaletteBar bar;
        Tqwformat_page page(&bar, nullptr);
        QList<tqwpaperdimension> got;
        QObject::connect(&page, &Tqwformat_page::PageSetupChosen, [&](const tqwpaperdimension &d) { got << d; });
        c.act(page);
        // The counts are asserted first so that the loop below only indexes lists of equal length.
        ASSERT_EQ(got.size(), c.handedOn.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].PaperName, c.handedOn[i].PaperName) << i;
            EXPECT_DOUBLE_EQ(got[i].PaperHeight, c.handedOn[i].PaperHeight) << i;
            EXPECT_DOUBLE_EQ(got[i].PaperWidth, c.handedOn[i].PaperWidth) << i;
            EXPECT_DOUBLE_EQ(got[i].MarginLeft, c.handedOn[i].MarginLeft) << i;
            EXPECT_DOUBLE_EQ(got[i].MarginRight, c.handedOn[i].MarginRight) << i;
            EXPECT_DOUBLE_EQ(got[i].MarginTop, c.handedOn[i].MarginTop) << i;
            EXPECT_DOUBLE_EQ(got[i].MarginBottom, c.handedOn[i].MarginBottom) << i;
            EXPECT_EQ(got[i].Landscape, c.handedOn[i].Landscape) << i;
        }
        EXPECT_EQ(texts(page), c.shown);
    }
}

// With a German default locale, a decimal comma must be both shown and parsed. The palette is
// built inside the inner block so it is destroyed before the locale is put back.
TEST(PageSetupPalette, NumbersFollowTheUsersDecimalSeparator)
{
    // Keeps the current default locale so it can be restored once this test is done.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        FormatPaletteBar bar;
        Tqwformat_page page(&bar, nullptr);
        // 2.54 is written with the locale's comma.
        EXPECT_EQ(page.fmtpagemarginleft->text(), u"2,54");
        QList<tqwpaperdimension> got;
        QObject::connect(&page, &Tqwformat_page::PageSetupChosen, [&](const tqwpaperdimension &d) { got << d; });
        typeInto(page.fmtpagemarginleft, "1,5");
        ASSERT_EQ(got.size(), 1);
        EXPECT_DOUBLE_EQ(got[0].MarginLeft, 1.5);
        choosePaper(page, "Letter");
        EXPECT_EQ(page.fmtpageheight->text(), u"27,97");
    }
    QLocale::setDefault(old);
}

// The document's template is Letter lying on its side (height 21.59, width 27.97), with a 1.25 cm
// top margin. The palette must show this template rather than a new palette's A4.
TEST(PageSetupPalette, InAFrameRefusalsAreReportedAndTheTemplateIsShown)
{
    LayoutFrame lf(numberedParagraphs(3), HeaderWithFields, [](DocumentWriteData &data) {
        LayoutPage t = DefaultLayoutPage();
        t.PaperName = QStringLiteral("Letter");
        t.HeightCm = 21.59;
        t.WidthCm = 27.97;
        t.Landscape = 1;
        t.TopCm = 1.25;
        data.content.pageTemplate = t;
    });
    lf.showLayout();
    auto *palettes = lf.frame->Part<FormatPalettes>();
    // The Page item must be both visible and open before PagePalette is asked for the palette.
    ASSERT_TRUE(palettes->forpal()->IsItemVisible(FormatPaletteBar::Page));
    ASSERT_TRUE(palettes->forpal()->OpenItem(FormatPaletteBar::Page));
    Tqwformat_page *page = palettes->PagePalette();
    ASSERT_NE(page, nullptr);
    // The palette's DocFrame must be the frame under test; the refusal message checked below is
    // looked for on this frame.
    EXPECT_EQ(page->DocFrame, lf.frame.get());
    // The document's own set-up, not the default.
    EXPECT_EQ(texts(*page), (QStringList{"Letter", "21.59", "27.97", "2.54", "2.54", "1.25", "2.54", "Landscape"}));

    QList<tqwpaperdimension> got;
    // Listens on FormatPalettes rather than on the page, so this checks that the page's choices
    // are passed on by the palettes object.
    QObject::connect(palettes, &FormatPalettes::PageSetupChosen, [&](const tqwpaperdimension &d) { got << d; });
    // Refusals are reported to the user through the frame's DocMessageShown signal; the spy counts
    // them.
    QSignalSpy messages(lf.frame.get(), &TQWDocFrm::DocMessageShown);
    // A 30 cm left margin is wider than the 27.97 cm page. The set-up is refused: nothing is sent,
    // one message naming the 1 cm limit is shown, and the margin field goes back to 2.54.
    typeInto(page->fmtpagemarginleft, "30");
    EXPECT_TRUE(got.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0][0].toString().contains(u"1 cm")) << messages[0][0].toString().toStdString();
    EXPECT_EQ(page->fmtpagemarginleft->text(), u"2.54");

    // While the palettes are refilled the list and the dimensions send nothing.
    {
        // While the guard raises the bar's Tag, the list and the dimension fields must send
        // nothing. It lowers the Tag when the block ends.
        FormatPaletteBar::TagRaised refilling(*palettes->forpal());
        choosePaper(*page, "A3");
        typeInto(page->fmtpagewidth, "12");
    }
    EXPECT_TRUE(got.isEmpty());
    // (The refill would have written the controls.)
    page->ShowPageSetup(page->LastGoodSetup());

    // The set-up sent keeps "Letter" and landscape. The edits made while refilling therefore left
    // nothing behind in the last good set-up.
    typeInto(page->fmtpagemarginright, "2");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].PaperName, u"Letter");
    EXPECT_DOUBLE_EQ(got[0].MarginRight, 2.0);
    EXPECT_TRUE(got[0].Landscape);
}

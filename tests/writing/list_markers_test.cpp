// The list model: markers of every numbering style, Roman numerals, the
// numbers read from list attributes, the markers a cover's items get, the
// level cycles, and the style sheet that shows the markers.
#include "ListTestFrame.h"

#include "docframe/docdb/BlankTemplates.h"
#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "writing/lists/ListModel.h"
#include "writing/lists/ListStructure.h"

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

// Builds a QString from UTF-16 code units, one QChar per unit, so the expected markers in
// non-Latin alphabets can be written as code points.
QString letters(std::initializer_list<char16_t> codes)
{
    QString s;
    for (char16_t c : codes)
        s += QChar(c);
    return s;
}

} // namespace

// Each row gives style, item index and list start; the number shown is start plus index, so item
// 11 of a list starting at 1 reads "12". The digit style does not wrap at the qint64 limit: start
// max plus item 1 gives max+1 as text. For letters, 27 is "aa" and 53 is "aaa": past the alphabet,
// a letter repeats once per round. Style 4 has a 24-letter alphabet and style 5 a 28-letter one.
// Styles 9, 0 and -1 give no marker.
TEST(ListMarkers, MarkerForEveryStyleAndStart)
{
    // In style 5, each letter in the expected markers is followed by this zero-width non-joiner,
    // including each copy when a letter repeats.
    const QString zwnj(QChar(0x200C));
    // One table row: ltype selects the numbering style, index is the item's place from 0, and
    // lstart is the list's first number.
    struct Case {
        int ltype;
        qint64 index, lstart;
        QString marker;
    } cases[] = {
        {1, 0, 1, QStringLiteral("1")},
        {1, 11, 1, QStringLiteral("12")},
        {1, 0, 0, QStringLiteral("0")},
        {1, 1, -5, QStringLiteral("-4")},
        {1, 1, std::numeric_limits<qint64>::max(), QStringLiteral("9223372036854775808")},
        // Letters: the alphabet's ends, the repeat rule, starts beyond it.
        {2, 0, 1, QStringLiteral("a")},
        {2, 25, 1, QStringLiteral("z")},
        {2, 26, 1, QStringLiteral("aa")},
        {2, 52, 1, QStringLiteral("aaa")},
        {2, 0, 25, QStringLiteral("y")},
        {2, 2, 25, QStringLiteral("aa")},
        {2, 3, 25, QStringLiteral("bb")},
        {2, 0, 27, QStringLiteral("aa")},
        {2, 1, 27, QStringLiteral("bb")},
        {3, 0, 1, QStringLiteral("A")},
        {3, 27, 1, QStringLiteral("BB")},
        {4, 0, 1, letters({0x0780})},
        {4, 23, 1, letters({0x0797})},
        {4, 24, 1, letters({0x0780, 0x0780})},
        {4, 25, 1, letters({0x0781, 0x0781})},
        {5, 0, 1, letters({0x0623}) + zwnj},
        {5, 27, 1, letters({0x064A}) + zwnj},
        {5, 28, 1, letters({0x0623}) + zwnj + letters({0x0623}) + zwnj},
        // A letter index below 1 gives no letter.
        {2, 0, 0, QString()},
        {4, 0, -3, QString()},
        {2, 1, 0, QStringLiteral("a")},
        {6, 11, 1, letters({0x0661, 0x0662})},
        {6, 0, 0, letters({0x0660})},
        {6, 0, -12, QStringLiteral("-") + letters({0x0661, 0x0662})},
        {7, 3, 1, QStringLiteral("iv")},
        {8, 3, 1, QStringLiteral("IV")},
        {8, 0, 1994, QStringLiteral("MCMXCIV")},
        {8, 0, 4000, QStringLiteral("MMMM")},
        {7, 0, 0, QString()},
        {7, 0, -3, QString()},
        // Past 100,000 Roman numerals give way to digits.
        {8, 0, 100000, QStringLiteral("M").repeated(100)},
        {8, 1, 100000, QStringLiteral("100001")},
        {8, 0, std::numeric_limits<qint64>::max(), QStringLiteral("9223372036854775807")},
        {9, 0, 1, QString()},
        {0, 0, 1, QString()},
        {-1, 0, 1, QString()},
    };
    // The streamed text names the failing row, since one test checks every case.
    for (const Case &c : cases)
        EXPECT_EQ(MarkerFor(c.ltype, c.index, c.lstart), c.marker)
            << "style " << c.ltype << " item " << c.index << " start " << c.lstart;
}

// With a start past the alphabet, the expected markers read as if the start were 27. Item 0 is
// then "aa", and item 3 is number 30, the fourth letter doubled.
TEST(ListMarkers, HugeLetterStartsStayShort)
{
    // A crafted start cannot make a marker of megabytes: past the alphabet
    // the first item is the doubled first letter.
    EXPECT_EQ(MarkerFor(2, 0, std::numeric_limits<qint64>::max()), QStringLiteral("aa"));
    EXPECT_EQ(MarkerFor(2, 3, 1'000'000'000), QStringLiteral("dd"));
}

// Values from 4000 up repeat M rather than switching notation, and 0 or negatives give an empty
// string in both cases.
TEST(ListMarkers, IntToRoman)
{
    const std::pair<qint64, const char *> cases[] = {{1, "I"},    {4, "IV"},      {9, "IX"},          {14, "XIV"},
                                                     {40, "XL"},  {90, "XC"},     {400, "CD"},        {944, "CMXLIV"},
                                                     {3999, "MMMCMXCIX"}, {4000, "MMMM"}, {0, ""}, {-7, ""}};
    for (const auto &[value, roman] : cases) {
        EXPECT_EQ(IntToRoman(value, true), QLatin1String(roman)) << value;
        // The lower-case form is expected to be the upper-case result lowered, letter for letter.
        EXPECT_EQ(IntToRoman(value, false), QLatin1String(roman).toString().toLower()) << value;
    }
}

// ListNumber accepts only a whole decimal number, optionally signed and padded with spaces.
// Fractions, trailing text, a hex prefix and anything past the qint64 range all give 0.
TEST(ListMarkers, AttributeNumbersReadAsWholeNumbersOrZero)
{
    const std::pair<const char *, qint64> cases[] = {
        {"12", 12}, {" 7 ", 7}, {"-3", -3}, {"+4", 4}, {"", 0}, {"1.5", 0}, {"abc", 0}, {"3x", 0}, {"0x10", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(ListNumber(QString::fromLatin1(text)), value) << text;
    // IsListNumber separates real numbers from failures, which ListNumber alone cannot do. Empty
    // text reads as 0 there but is not a number here.
    EXPECT_TRUE(IsListNumber(u"-2"));
    EXPECT_FALSE(IsListNumber(u"two"));
    EXPECT_FALSE(IsListNumber(u""));
}

// Left-to-right levels cycle 1→2→7→3→1, and right-to-left levels cycle 1→4→5→6→1. A code outside
// the direction's cycle, such as 4 in ltr or 2 in rtl, restarts at 1.
TEST(ListMarkers, LevelCyclesOfStylesAndBullets)
{
    const struct {
        int code;
        bool rtl;
        int next;
    } styles[] = {{1, false, 2}, {2, false, 7}, {7, false, 3}, {3, false, 1}, {4, false, 1}, {9, false, 1},
                  {1, true, 4},  {4, true, 5},  {5, true, 6},  {6, true, 1},  {2, true, 1},  {-1, true, 1}};
    for (const auto &s : styles)
        EXPECT_EQ(NextStyleCode(s.code, s.rtl), s.next) << s.code << (s.rtl ? " rtl" : " ltr");
    // Only the first BulletCount characters of BulletChars take part in the bullet cycle.
    const QString bullets = BulletChars.left(BulletCount);
    for (int i = 0; i < BulletCount; ++i) {
        // Bullets are expected to be the same in both directions. The last bullet wraps around to
        // the first.
        EXPECT_EQ(BulletFor(false, i), BulletFor(true, i));
        EXPECT_EQ(NextBullet(bullets.mid(i, 1)), bullets.mid((i + 1) % BulletCount, 1));
    }
    // A bullet not in the set, or none at all, restarts the cycle at the first bullet.
    EXPECT_EQ(NextBullet(QStringLiteral("*")), bullets.left(1));
    EXPECT_EQ(NextBullet(QString()), bullets.left(1));
    EXPECT_TRUE(BulletFor(false, 4).isEmpty());
    EXPECT_TRUE(BulletFor(true, -1).isEmpty());
}

// Markers count only listitem paragraphs that are direct items of the cover. For example, a start
// of 3 gives "3)" and "4)" even with a nested list and a plain paragraph between the two items.
// Style 9 yields only the separator.
TEST(ListMarkers, ItemsOfACoverGetTheMarkersOfTheirPlace)
{
    struct Case {
        const char *html;
        QStringList markers;
    } cases[] = {
        // A bullet cover without bullet and separator.
        {"<div id=listcover><p listitem=1>a</p><p listitem=1>b</p></div>", {"*.", "*."}},
        {"<div id=listcover lbullet=\"o\" lseperator=\"\"><p listitem=1>a</p></div>", {"o"}},
        // Nested covers and other children are skipped by the count.
        {"<div id=listcover olist=1 ltype=1 lstart=3 lseperator=\")\"><p listitem=1>a</p>"
         "<div id=listcover olist=1 ltype=2 lvl=2><p listitem=1>x</p></div><p>plain</p><p listitem=1>b</p></div>",
         {"3)", "4)"}},
        {"<div id=listcover olist=1 ltype=9 lseperator=\".\"><p listitem=1>a</p><p listitem=1>b</p></div>", {".", "."}},
        // Numbering attributes that are no numbers read as 0.
        {"<div id=listcover olist=1 ltype=one lstart=x lseperator=\".\"><p listitem=1>a</p></div>", {"."}},
        {"<div id=listcover olist=1 ltype=1 lstart=2.5><p listitem=1>a</p></div>", {"0"}},
        // A table of contents and a DIV of another id are no lists.
        {"<div id=listcover toc=true><p listitem=1>a</p></div>", {}},
        {"<div id=other><p listitem=1>a</p></div>", {}},
    };
    for (const Case &c : cases) {
        // The frame composes the HTML, and the cover is the first node under the compose root.
        test::ListFrame f(QString::fromLatin1(c.html));
        engine::Element *cover = f.frame.ComposeRoot()->firstChild()->asElement();
        EXPECT_EQ(ItemMarkers(cover), c.markers) << c.html;
        // Renumbering writes those markers, and only the ones that change.
        const int written = ListStructure::Renumber(cover);
        EXPECT_EQ(written, c.markers.size()) << c.html;
        EXPECT_EQ(ListStructure::Renumber(cover), 0) << c.html;
        QStringList now;
        // The bval written on each item must equal what ItemMarkers computed. For a table of
        // contents or another DIV, there are no items and nothing is written.
        for (engine::Element *item : ListItems(cover))
            now << item->getAttribute(u"bval");
        EXPECT_EQ(now, c.markers) << c.html;
    }
}

// New documents in both directions are expected to carry the list style sheet, which draws markers
// from the bval attribute through CSS attr().
TEST(ListMarkers, BlankTemplatesCarryTheMarkerSheet)
{
    for (bool rtl : {false, true}) {
        const QString compose = BlankDocumentContent(rtl).editorHtml[0];
        EXPECT_TRUE(compose.contains(QStringLiteral("<STYLE id=%1>").arg(ComposeListSheetId))) << rtl;
        EXPECT_TRUE(compose.contains(QStringLiteral("attr(bval)"))) << rtl;
    }
}

// Loading a document that lacks the sheet adds it to the head. The frame stays unmodified and no
// undo step exists, so the user sees no edit.
TEST(ListMarkers, ADocumentWithoutTheSheetGetsItAsNoEditOfTheWriter)
{
    test::ListFrame f(QStringLiteral("<div id=listcover lbullet=\"o\"><p listitem=1 bval=o>a|</p></div>"));
    engine::Document *doc = f.frame.com_le->document();
    engine::Element *sheet = doc->getElementById(ComposeListSheetId);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentElement(), doc->head());
    EXPECT_FALSE(f.frame.Modified());
    EXPECT_FALSE(f.ed->CanUndoCompose());
    // The marker shows before the item, and follows it.
    engine::Element *item = f.frame.ComposeRoot()->firstChild()->firstChild()->asElement();
    const engine::ComputedStyle *marker = item->beforeStyle();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->content, QStringLiteral("o"));
    f.lists->InsertList(true, 8, QStringLiteral("I"));
    marker = item->beforeStyle();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->content, QStringLiteral("I"));
}

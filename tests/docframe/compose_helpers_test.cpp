/*
 * Tests the compose helpers: splitting a delimited string into a list, sorting and searching a
 * string array by UTF-16 code units, cycling a character through its accent group, counting idle
 * tenths of a second since the last input, and reading and writing per-direction rules in the
 * composer style sheet. The sheet tests build a fresh document with composeDoc, which holds a
 * style element with one ltr rule, one rtl rule and a body with width and padding. The idle test
 * swaps the input tracker's clock for a local counter and clears it again at the end.
 */
#include "docframe/compose/AccentTable.h"
#include "docframe/compose/ComposerSheet.h"
#include "docframe/compose/StringArrayHelpers.h"
#include "docframe/compose/UserInputTracker.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/dom/Document.h"
#include "services/AppFolders.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>

using namespace mirevo;
using engine::Document;

TEST(ComposeHelpers, SplitDelimitedTreatsARunOfDelimitersAsOne)
{
    struct Case {
        const char *text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,,b", {"a", "b"}},
        {",,,", {""}},
        {"", {}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"one", {"one"}},
    };
    for (const Case &c : cases) {
        // Seeded with one entry to show that SplitDelimited appends to the list rather than
        // replacing it.
        QStringList list{QStringLiteral("kept")};
        SplitDelimited(QString::fromUtf8(c.text), QLatin1Char(','), list);
        // For example "a,,,b" gives kept, a, b: the run of three commas yields no empty tokens,
        // while ",a" keeps one empty token in front and "a," adds nothing after.
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + c.tokens) << c.text;
    }
}

TEST(ComposeHelpers, SortIsOrdinalByUtf16UnitsAndFindMatchesIt)
{
    // A surrogate pair (U+1F600) sorts before U+FF21 by code units, though
    // its code point is larger; case and accents sort by their units too.
    QStringList list{QStringLiteral("\uFF21"), QStringLiteral("b"), QStringLiteral("\U0001F600"),
                     QStringLiteral("B"), QStringLiteral("\u0780"), QStringLiteral("a"),
                     QStringLiteral("\u00E9"), QStringLiteral("ab"), QStringLiteral("a")};
    // The range is inclusive at both ends, so the last index is size minus one.
    SortStringArray(list, 0, int(list.size()) - 1);
    // "B" (0x42) sorts before "a" (0x61), "a" before "ab" because the shorter prefix comes first,
    // and U+1F600 is stored as the units D83D DE00, which are below FF21.
    const QStringList want{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("a"),
                           QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("\u00E9"),
                           QStringLiteral("\u0780"), QStringLiteral("\U0001F600"), QStringLiteral("\uFF21")};
    EXPECT_EQ(list, want);
    // With the duplicate "a" any matching index passes, since only the entry at the returned index
    // is compared.
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(list.at(FindInStringArray(list, want.at(i))), want.at(i));
    // Lookup is case-sensitive, so "A" is not found; "zz" sorts past every entry, and an empty
    // list also gives -1.
    EXPECT_EQ(FindInStringArray(list, QStringLiteral("A")), -1);
    EXPECT_EQ(FindInStringArray(list, QStringLiteral("zz")), -1);
    EXPECT_EQ(FindInStringArray(QStringList(), QStringLiteral("a")), -1);
}

TEST(ComposeHelpers, SortOfARangeLeavesTheRestAndHandlesRandomInput)
{
    QStringList part{QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("0")};
    // Only indexes 1 to 3 ("c", "b", "a") are sorted; "z" at 0 and "0" at 4 keep their places.
    SortStringArray(part, 1, 3);
    EXPECT_EQ(part, (QStringList{"z", "a", "b", "c", "0"}));

    // A fixed seed makes every random round the same on each run.
    QRandomGenerator rng(7);
    for (int round = 0; round < 20; ++round) {
        QStringList list;
        // n can be 0, so the sort is then called with the range 0 to -1 and must leave the empty
        // list alone; strings of length 0 make empty entries and duplicates likely.
        const int n = rng.bounded(0, 300);
        for (int i = 0; i < n; ++i) {
            QString s;
            const int len = rng.bounded(0, 4);
            for (int j = 0; j < len; ++j)
                s += QChar(char16_t(rng.bounded(0x20, 0x7a0)));
            list.append(s);
        }
        QStringList want = list;
        // QString's operator< compares UTF-16 code units, so std::sort gives the reference order
        // that SortStringArray must match.
        std::sort(want.begin(), want.end());
        SortStringArray(list, 0, int(list.size()) - 1);
        ASSERT_EQ(list, want);
    }
}

TEST(ComposeHelpers, AccentCycleWrapsBothWays)
{
    // Spaces and newlines separate the groups, and each group is one cycle: "a", "à", "á" forward
    // from "a" gives "à", backward wraps to "á". The two surrogate-pair letters form a group of
    // two characters.
    const AccentTable table(QStringLiteral("a\u00E0\u00E1 e\u00E8\n\U0001D400\U0001D41A"));
    struct Case {
        QString ch;
        bool forward;
        QString want;
    };
    const Case cases[] = {
        {"a", true, "\u00E0"},
        {"a", false, "\u00E1"},
        {"\u00E1", true, "a"},
        {"\u00E0", false, "a"},
        {"e", true, "\u00E8"},
        {"\u00E8", true, "e"},
        {"\U0001D400", true, "\U0001D41A"},
        {"x", true, ""},
        {" ", true, ""},
        {"", false, ""},
    };
    // A character found in no group, a separator, and an empty string all give an empty result.
    for (const Case &c : cases)
        EXPECT_EQ(table.cycle(c.ch, c.forward), c.want) << c.ch.toStdString() << c.forward;
}

TEST(ComposeHelpers, SharedAccentTableComesFromTheDataFolder)
{
    // sharedLines reads from the common data folder, so the folder must point at the test share
    // directory before the call.
    CommonDataFolder = test::shareDir();
    // Joining the lines with spaces turns each line into its own group for the constructor.
    const AccentTable table(AccentTable::sharedLines().join(QLatin1Char(' ')));
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table.cycle(QStringLiteral("a"), true), QStringLiteral("\u00E0"));
    EXPECT_EQ(table.cycle(QStringLiteral("E"), true), QStringLiteral("\u00C8"));
    // A Thaana letter belongs to no group in the shared table, so it cycles to nothing.
    EXPECT_EQ(table.cycle(QStringLiteral("\u0780"), true), QString());
}

TEST(ComposeHelpers, IdleTenthsCountsFromTheLastInputAnywhere)
{
    // The tracker is a single shared instance that IdleTenths reads, so the fake clock set here is
    // what IdleTenths sees.
    UserInputTracker *tracker = UserInputTracker::instance();
    qint64 now = 10'000;
    tracker->setClock([&now] { return now; });
    tracker->touch();
    now += 299;
    // The count is truncated: 299 ms is 2.99 tenths, which gives 2, and one more millisecond gives
    // 3.
    EXPECT_EQ(IdleTenths(), 2);
    now += 1;
    EXPECT_EQ(IdleTenths(), 3);

    QWidget w;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A key press sent to a plain widget, not an editor, still resets the count to 0.
    QApplication::sendEvent(&w, &press);
    EXPECT_EQ(IdleTenths(), 0);
    now += 450;
    // 450 ms after the key press gives 4.
    EXPECT_EQ(IdleTenths(), 4);
    // An input-method commit counts as input just as a key press does.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u0780"));
    QApplication::sendEvent(&w, &commit);
    EXPECT_EQ(IdleTenths(), 0);
    // Clears the fake clock, whose lambda captures the local now by reference, so the shared
    // tracker does not keep it after this test.
    tracker->setClock({});
}

namespace {

// In the default sheet the ltr rule sets a font, a size and a colour, and the rtl rule sets only a
// font and a size; the body's 96% width plus two 1% paddings adds up to 98%.
std::unique_ptr<Document> composeDoc(const QString &sheet = QStringLiteral(
                                         "*[dir=ltr] {font-family: \"DejaVu Sans\"; font-size: 11pt; color: #112233}\n"
                                         "*[dir=rtl] {font-family: \"Mirevo Thaana\"; font-size: 14pt}"))
{
    return Document::fromHtml(QStringLiteral("<html><head><style id=mastercomposersheet>%1</style></head>"
                                             "<body style=\"width: 96%; padding-left: 1%; padding-right: 1%\">"
                                             "<div id=qwd_comtmplt dir=ltr></div></body></html>")
                                  .arg(sheet));
}

} // namespace

TEST(ComposerSheetRules, ReadsTheRuleOfTheDocumentsDirection)
{
    auto doc = composeDoc();
    struct Case {
        bool rtl;
        short code;
        QString want;
    };
    // Values come back without units or '#': "11pt" reads as "11" and "#112233" as "112233". The
    // rtl rule has no colour, so it reads as "000000"; no background reads as "transparent";
    // AreaWidth comes from the body's "96%"; and an unset KeptText is empty.
    const Case cases[] = {
        {false, ComposerSheet::FontName, "DejaVu Sans"},
        {true, ComposerSheet::FontName, "Mirevo Thaana"},
        {false, ComposerSheet::FontSize, "11"},
        {true, ComposerSheet::FontSize, "14"},
        {false, ComposerSheet::TextColor, "112233"},
        {true, ComposerSheet::TextColor, "000000"},
        {false, ComposerSheet::BackColor, "transparent"},
        {false, ComposerSheet::AreaWidth, "96"},
        {true, ComposerSheet::KeptText, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComposerSheet::get(doc.get(), c.rtl, c.code), c.want) << c.code << c.rtl;
}

TEST(ComposerSheetRules, WritesRoundTripThroughTheSavedHtml)
{
    auto doc = composeDoc();
    ComposerSheet::set(doc.get(), true, ComposerSheet::FontName, QStringLiteral("Faruma Pro"));
    ComposerSheet::set(doc.get(), true, ComposerSheet::FontSize, QStringLiteral("16"));
    ComposerSheet::set(doc.get(), true, ComposerSheet::TextColor, QStringLiteral("0A0B0C"));
    ComposerSheet::set(doc.get(), true, ComposerSheet::BackColor, QStringLiteral("FFFFEE"));
    ComposerSheet::set(doc.get(), true, ComposerSheet::KeptText, QStringLiteral("150%"));
    // Reading the values back from a document parsed from toHtml shows that set writes into the
    // markup itself.
    auto again = Document::fromHtml(doc->toHtml());
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::FontName), QStringLiteral("Faruma Pro"));
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::FontSize), QStringLiteral("16"));
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::TextColor), QStringLiteral("0A0B0C"));
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::BackColor), QStringLiteral("FFFFEE"));
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::KeptText), QStringLiteral("150%"));
    // The other direction's rule is untouched.
    EXPECT_EQ(ComposerSheet::get(again.get(), false, ComposerSheet::FontSize), QStringLiteral("11"));

    ComposerSheet::set(again.get(), true, ComposerSheet::BackColor, QString());
    // Setting an empty background reads back as "transparent", the same as having no background at
    // all.
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::BackColor), QStringLiteral("transparent"));
}

TEST(ComposerSheetRules, AreaWidthIsClampedSoPaddingIsNeverNegative)
{
    struct Case {
        const char *value;
        const char *width;
        const char *padding;
    };
    // The width is clamped to 20 through 98, and each padding is (98 - width) / 2 in whole
    // numbers. So 50 gives 24, 97 gives 0 (half a percent is dropped), 120 is clamped to 98 and
    // gives 0, and 5 or -3 is raised to 20 and gives 39.
    const Case cases[] = {
        {"50", "50%", "24%"},
        {"97", "97%", "0%"},
        {"98", "98%", "0%"},
        {"120", "98%", "0%"},
        {"5", "20%", "39%"},
        {"-3", "20%", "39%"},
        {"abc", "96%", "1%"}, // not a number: left as it was
    };
    for (const Case &c : cases) {
        auto doc = composeDoc();
        ComposerSheet::set(doc.get(), false, ComposerSheet::AreaWidth, QString::fromLatin1(c.value));
        auto *style = doc->body()->style();
        EXPECT_EQ(style->getPropertyValue(u"width"), QLatin1String(c.width)) << c.value;
        EXPECT_EQ(style->getPropertyValue(u"padding-left"), QLatin1String(c.padding)) << c.value;
        EXPECT_EQ(style->getPropertyValue(u"padding-right"), QLatin1String(c.padding)) << c.value;
    }
}

TEST(ComposerSheetRules, LastMatchingRuleWinsAndAMissingSheetIsMade)
{
    // The "LTR" selector does not count, so its 7pt is never read. Of the two ltr rules the last
    // one, 12pt, is the one read, and set changes only that rule, so the first rule's 9pt stays in
    // the saved HTML.
    auto doc = composeDoc(QStringLiteral("*[dir=ltr] {font-size: 9pt}\n*[dir=LTR] {font-size: 7pt}\n*[dir=ltr] {font-size: 12pt}"));
    EXPECT_EQ(ComposerSheet::get(doc.get(), false, ComposerSheet::FontSize), QStringLiteral("12"));
    ComposerSheet::set(doc.get(), false, ComposerSheet::FontSize, QStringLiteral("13"));
    EXPECT_TRUE(doc->toHtml().contains(QStringLiteral("9pt")));
    EXPECT_EQ(ComposerSheet::get(doc.get(), false, ComposerSheet::FontSize), QStringLiteral("13"));

    // With no style sheet, get returns an empty string; set creates the sheet, and it survives a
    // save and reload.
    auto bare = Document::fromHtml(QStringLiteral("<html><head></head><body><div id=qwd_comtmplt></div></body></html>"));
    EXPECT_EQ(ComposerSheet::get(bare.get(), true, ComposerSheet::FontName), QString());
    ComposerSheet::set(bare.get(), true, ComposerSheet::FontName, QStringLiteral("Mirevo Thaana"));
    auto again = Document::fromHtml(bare->toHtml());
    EXPECT_EQ(ComposerSheet::get(again.get(), true, ComposerSheet::FontName), QStringLiteral("Mirevo Thaana"));
}

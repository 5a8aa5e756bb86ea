/*
 * Checks the corrector's text helpers through table-driven cases. It covers wildcard matching with
 * only "*" as a wildcard, edit distance in both directions, and splitting on a separator into a
 * list that keeps its earlier items. It also covers collapsing runs of marks in place and cutting
 * a word into letter pairs framed by word-start and word-end tokens. Each failing row prints its
 * inputs so the row can be found.
 */
#include "ocr/thaana/OcrCorrector.h"

#include <gtest/gtest.h>

using namespace mirevo;

namespace {

QString u16(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(OcrCorrectorText, WildcardMatch)
{
    struct Case
    {
        const char16_t *pattern, *text;
        bool match;
    };
    const Case cases[] = {
        // A letter and "*": the letter alone or followed by anything, never
        // a text that only ends in it.
        {u"\u0784*", u"\u0784", true},
        {u"\u0784*", u"\u0784\u07A6", true},
        {u"\u0784*", u"\u0786\u0784", false},
        // "*" and a mark: every text ending in it.
        {u"*\u07A8", u"\u0780\u07A8", true},
        {u"*\u07A8", u"\u07A8", true},
        {u"*\u07A8", u"\u0780\u07A9", false},
        {u"*\u07A8", u"\u07A8\u0780", false},
        {u"*", u"", true},
        {u"", u"", true},
        {u"", u"a", false},
        {u"ab", u"ab", true},
        {u"a", u"ab", false},
        {u"a*c", u"abbbc", true},
        {u"a*c", u"abcb", false},
        {u"*b*", u"abc", true},
        {u"a**b", u"ab", true},
        {u"*a*b", u"xaxxab", true},
        // "%" and "?" are no wildcards here.
        {u"a%", u"ab", false},
        {u"a?", u"ab", false},
    };
    // The streamed pattern and text name the failing row; toStdString gives UTF-8, so the Thaana
    // letters print as themselves.
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(u16(c.pattern), u16(c.text)), c.match)
            << u16(c.pattern).toStdString() << " / " << u16(c.text).toStdString();
}

TEST(OcrCorrectorText, EditDistance)
{
    struct Case
    {
        const char16_t *a, *b;
        int distance;
    };
    const Case cases[] = {
        {u"", u"", 0},
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8", u"\u078B\u07A8\u0788\u07AC\u0780\u07A8", 0},
        {u"", u"abc", 3},
        {u"abc", u"", 3},
        {u"kitten", u"sitting", 3},
        {u"ab", u"ba", 2},
        // One mark read for another, one missing, one extra.
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8", u"\u078B\u07A8\u0788\u07AC\u0780\u07A9", 1},
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8", u"\u078B\u07A8\u0788\u0780\u07A8", 1},
        {u"\u078B\u07A8\u0788\u07AC\u0780\u07A8", u"\u078B\u07A8\u0788\u07AC\u07AC\u0780\u07A8", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EditDistance(u16(c.a), u16(c.b)), c.distance) << u16(c.a).toStdString() << " / " << u16(c.b).toStdString();
        // Swapping the arguments must give the same number, so the distance is checked as
        // symmetric. For example, "ab" to "ba" is 2 either way, which shows that swapping two
        // neighbours costs two edits here, not one.
        EXPECT_EQ(EditDistance(u16(c.b), u16(c.a)), c.distance);
    }
}

TEST(OcrCorrectorText, SplitText)
{
    struct Case
    {
        const char *text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a b", {"a", "b"}},
        {"a   b", {"a", "b"}},
        {"a b ", {"a", "b", ""}},
        {"a b   ", {"a", "b", ""}},
        {" a", {"", "a"}},
        {"ab", {"ab"}},
        {"", {""}},
    };
    for (const Case &c : cases) {
        // The list starts with one item, so each case shows that SplitText appends after what is
        // already there instead of clearing it. Per the table, "a b   " gives kept, a, b, "":
        // blanks between words merge and trailing blanks leave one empty token.
        QStringList list{QStringLiteral("kept")};
        SplitText(QString::fromLatin1(c.text), u' ', list);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + c.tokens) << c.text;
    }
}

TEST(OcrCorrectorText, CollapseRepeatedMarks)
{
    struct Case
    {
        const char16_t *text, *collapsed;
    };
    const Case cases[] = {
        {u"\u0784\u07A6", u"\u0784\u07A6"},
        // A run of marks keeps its first.
        {u"\u0784\u07A6\u07A8", u"\u0784\u07A6"},
        {u"\u0784\u07A6\u07A8\u07AA \u0786\u07A6", u"\u0784\u07A6 \u0786\u07A6"},
        {u"\u07B0\u07A6", u"\u07B0"},
        // Marks apart stay.
        {u"\u07A6\u0784\u07A6", u"\u07A6\u0784\u07A6"},
        {u"\u07A6 \u07A6", u"\u07A6 \u07A6"},
        // The bounds of the set: U+07A5 is a letter, U+07B1 too.
        {u"\u07A6\u07A5\u07B0\u07B1", u"\u07A6\u07A5\u07B0\u07B1"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        QString text = u16(c.text);
        // The string is changed in place. For example, U+0784 U+07A6 U+07A8 becomes U+0784 U+07A6,
        // while a mark after a letter or a blank that is not itself a mark is kept.
        CollapseRepeatedMarks(text);
        EXPECT_EQ(text, u16(c.collapsed)) << u16(c.text).toStdString();
    }
}

TEST(OcrCorrectorText, LetterPairs)
{
    // Turns each pair into its text so whole sequences compare at once. An empty word still yields
    // the two framing tokens.
    auto texts = [](const char16_t *word) {
        QStringList out;
        for (const OcrLetterPair &p : OcrLetterPairs(u16(word)))
            out << p.text();
        return out;
    };
    EXPECT_EQ(texts(u"\u0789\u07A6\u0790\u07B0"),
              (QStringList{"#.bos", u16(u"\u0789\u07A6"), u16(u"\u0790\u07B0"), "#eos"}));
    // A second mark replaces the first; a mark at the start goes to the
    // word start.
    EXPECT_EQ(texts(u"\u0789\u07A6\u07A8"), (QStringList{"#.bos", u16(u"\u0789\u07A8"), "#eos"}));
    // A leading mark has no letter to join, so it is appended to the word-start token instead of
    // forming a pair of its own.
    EXPECT_EQ(texts(u"\u07A8\u0789"), (QStringList{u16(u"#.bos\u07A8"), u16(u"\u0789"), "#eos"}));
    EXPECT_EQ(texts(u""), (QStringList{"#.bos", "#eos"}));
}

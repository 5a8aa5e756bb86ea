#include "ocr/thaana/GlyphSegments.h"
#include "ocr/thaana/InkPicture.h"
#include "ocr/thaana/TextLines.h"
#include "ocr/thaana/ThaanaRecognizer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <tuple>

using namespace mirevo;

namespace {

// A profile of ink runs: {first row, last row, ink per row}; one more row
// than the last ink row (the picture is cut to its ink).
std::vector<int> profileOf(const std::vector<std::tuple<int, int, int>> &runs)
{
    int last = 0;
    for (const auto &[a, b, n] : runs)
        last = std::max(last, b);
    std::vector<int> p(size_t(last) + 1, 0);
    for (const auto &[a, b, n] : runs)
        for (int r = a; r <= b; ++r)
            p[r] = n;
    return p;
}

std::vector<std::tuple<int, int, int>> linesOf(const std::vector<int> &profile)
{
    std::vector<TextLine> lines;
    DetectTextLines(profile, int(profile.size()) - 1, lines);
    std::vector<std::tuple<int, int, int>> out;
    for (const TextLine &l : lines)
        out.emplace_back(l.top, l.bottom, l.baseline);
    return out;
}

using Lines = std::vector<std::tuple<int, int, int>>;

InkPicture pictureOf(int w, int h, const std::vector<QRect> &blocks)
{
    InkPicture pic(w, h);
    for (const QRect &r : blocks)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                pic.set(x, y);
    return pic;
}

} // namespace

TEST(ThaanaOcrLines, MostFrequentValue)
{
    struct Case
    {
        std::vector<int> sorted;
        bool found;
        int value;
    };
    const Case cases[] = {
        {{10, 20, 20}, true, 20},
        {{10, 10, 20, 20}, false, 0},
        {{7}, true, 7},
        {{1, 2, 3}, false, 0},
        {{1, 1, 1, 2, 2}, true, 1},
        {{1, 2, 2, 3, 3, 3}, true, 3},
        {{4, 4}, true, 4},
    };
    for (const Case &c : cases) {
        int value = -1;
        EXPECT_EQ(MostFrequentValue(c.sorted, int(c.sorted.size()) - 1, value), c.found) << ::testing::PrintToString(c.sorted);
        if (c.found) {
            EXPECT_EQ(value, c.value) << ::testing::PrintToString(c.sorted);
        }
    }
    // Only the elements up to the index given count.
    int value = -1;
    EXPECT_TRUE(MostFrequentValue({1, 1, 2, 2, 2}, 2, value));
    EXPECT_EQ(value, 1);

    int unused = 0;
    try {
        MostFrequentValue({}, -1, unused);
        FAIL() << "no exception";
    } catch (const EmptyArrayError &e) {
        EXPECT_STREQ(e.what(), "Array is Empty!");
    }
}

TEST(ThaanaOcrLines, DetectTextLines)
{
    struct Case
    {
        const char *what;
        std::vector<int> profile;
        Lines lines;
    };
    const Case cases[] = {
        // No gap at all: the whole picture, baseline at its densest row.
        {"one line cut to its ink", profileOf({{0, 11, 5}, {7, 7, 9}}), {{0, 11, 7}}},
        // The line begins one row below its first ink and ends in the gap.
        {"one line with margins", [] { auto p = profileOf({{5, 14, 5}}); p.resize(20, 0); return p; }(),
         {{6, 16, 0}}},
        // The gap (8 rows) closes the first line on its second row; the last
        // line is closed at the row before the last.
        {"two lines", profileOf({{0, 9, 5}, {4, 4, 8}, {18, 27, 5}, {20, 20, 8}}), {{1, 11, 4}, {19, 26, 2}}},
        // Marks alone on a thin line (3 rows against a typical 20) join the
        // line below them.
        {"a thin line joined", profileOf({{0, 1, 3}, {6, 25, 5}, {34, 53, 5}, {62, 81, 5}, {15, 15, 9}}),
         {{1, 27, 14}, {35, 55, 0}, {63, 80, 0}}},
        // Two lines run together (27 rows against a typical 10) are split at
        // half height; the middle row belongs to neither.
        {"a tall line split", profileOf({{0, 9, 5}, {16, 25, 5}, {32, 41, 5}, {48, 77, 5}, {70, 70, 9}}),
         {{1, 11, 0}, {17, 27, 0}, {33, 43, 0}, {49, 61, 0}, {63, 76, 7}}},
        // Lines of one height: neither joined nor split.
        {"even lines", profileOf({{0, 9, 5}, {16, 25, 5}, {32, 41, 5}}), {{1, 11, 0}, {17, 27, 0}, {33, 40, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(c.profile), c.lines) << c.what;

    std::vector<TextLine> none;
    DetectTextLines({}, -1, none);
    EXPECT_TRUE(none.empty());
}

TEST(ThaanaOcrLines, SegmentGlyphs)
{
    // A speck of 10 pixels is no glyph; one of 11 is. Pixels go column by
    // column; the box lies one pixel outside them.
    const InkPicture pic = pictureOf(30, 12, {QRect(2, 2, 2, 5), QRect(10, 2, 2, 5), QRect(12, 6, 1, 1)});
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(pic, glyphs, pixels);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(pixels.size(), 21u);
    const Glyph &g = glyphs[0];
    EXPECT_EQ(g.number, 0);
    EXPECT_EQ(g.firstPixel, 10);
    EXPECT_EQ(g.lastPixel, 20);
    EXPECT_EQ(std::make_tuple(g.left, g.top, g.right, g.bottom), std::make_tuple(9, 1, 13, 7));
    std::vector<std::pair<int, int>> order;
    for (int i = g.firstPixel; i <= g.lastPixel; ++i)
        order.emplace_back(pixels[i].x, pixels[i].y);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{10, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6},
                                                       {11, 2}, {11, 3}, {11, 4}, {11, 5}, {11, 6}, {12, 6}}));
}

TEST(ThaanaOcrLines, SegmentGlyphsConnectivityAndBorder)
{
    // Blocks touching at a corner are two glyphs (4-neighbours only); ink
    // only on the border row seeds nothing; a component reaching into the
    // border is taken whole.
    const InkPicture pic = pictureOf(40, 20, {QRect(2, 2, 4, 4), QRect(6, 6, 4, 4), QRect(15, 0, 20, 1),
                                              QRect(20, 5, 4, 15)});
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(pic, glyphs, pixels);
    // Found in scan order: row by row, each row from the left.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(std::make_tuple(glyphs[0].left, glyphs[0].top, glyphs[0].right, glyphs[0].bottom),
              std::make_tuple(1, 1, 6, 6));
    EXPECT_EQ(std::make_tuple(glyphs[1].left, glyphs[1].top, glyphs[1].right, glyphs[1].bottom),
              std::make_tuple(19, 4, 24, 20));
    EXPECT_EQ(glyphs[1].lastPixel - glyphs[1].firstPixel + 1, 60);
    EXPECT_EQ(std::make_tuple(glyphs[2].left, glyphs[2].top, glyphs[2].right, glyphs[2].bottom),
              std::make_tuple(5, 5, 10, 10));
}

TEST(ThaanaOcrLines, SegmentGlyphsTakesLargeComponentsWhole)
{
    // 90,000 pixels in one piece.
    const InkPicture pic = pictureOf(320, 320, {QRect(5, 5, 300, 300)});
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(pic, glyphs, pixels);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(pixels.size(), 90000u);
    EXPECT_EQ(std::make_tuple(glyphs[0].left, glyphs[0].top, glyphs[0].right, glyphs[0].bottom),
              std::make_tuple(4, 4, 305, 305));
}

TEST(ThaanaOcrLines, BinarizeRegion)
{
    // Intensity (61 R + 174 G + 21 B) div 256 below 200 is ink.
    QImage img(6, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(199, 199, 199));
    img.setPixel(2, 0, qRgb(200, 200, 200));
    img.setPixel(3, 0, qRgb(0, 0, 255));     // 21 * 255 / 256 = 20: ink
    img.setPixel(4, 0, qRgb(255, 255, 0));   // 235: paper
    img.setPixel(5, 0, qRgba(0, 0, 0, 0));   // transparent: paper
    const InkPicture pic = BinarizeRegion(img);
    EXPECT_EQ(pic.ink, (std::vector<uint8_t>{1, 1, 0, 1, 0, 0}));
}

TEST(ThaanaOcrLines, ReverseDigitRuns)
{
    struct Case
    {
        const char *text, *reversed;
    };
    const Case cases[] = {
        // Read right to left, 2011 arrives as 1102.
        {"mi 1102 vana ", "mi 2011 vana "},
        {"1102 ", "2011 "},
        {"12/3.4 x", "4.3/21 x"},
        {"kalw. ", "kalw. "},
        // A run at the very end stays.
        {"ab12", "ab12"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReverseDigitRuns(QByteArray(c.text)), QByteArray(c.reversed)) << c.text;
}

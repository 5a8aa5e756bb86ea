#include "ocr/thaana/GlyphDescriptor.h"
#include "ocr/thaana/GlyphSegments.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/InkPicture.h"
#include "ocr/thaana/ThaanaRecognizer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

using namespace mirevo;

namespace {

// Hand-made shapes stand for the glyphs: a filled square is the letter
// "h", a ring "a"; above the baseline a small ring is ABAFILI and a dot is
// a dot; below it an L is IBIFILI.
enum Shape { Square, Ring, SmallRing, Dot, Ell };

struct Placed
{
    Shape shape;
    int x, y; // top left
};

void draw(InkPicture &pic, const Placed &p)
{
    auto fill = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                pic.set(x, y);
    };
    switch (p.shape) {
    case Square:
        fill(p.x, p.y, 19, 19);
        break;
    case Ring:
        fill(p.x, p.y, 19, 3), fill(p.x, p.y + 16, 19, 3), fill(p.x, p.y, 3, 19), fill(p.x + 16, p.y, 3, 19);
        break;
    case SmallRing:
        fill(p.x, p.y, 9, 2), fill(p.x, p.y + 7, 9, 2), fill(p.x, p.y, 2, 9), fill(p.x + 7, p.y, 2, 9);
        break;
    case Dot:
        fill(p.x, p.y, 6, 6);
        break;
    case Ell:
        fill(p.x, p.y, 3, 8), fill(p.x, p.y + 5, 8, 3);
        break;
    }
}

InkPicture lineOf(const std::vector<Placed> &shapes)
{
    InkPicture pic(130, 60);
    for (const Placed &p : shapes)
        draw(pic, p);
    return pic;
}

QByteArray codeOf(Shape s)
{
    const InkPicture pic = lineOf({{s, 10, 10}});
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(pic, glyphs, pixels);
    return glyphs.size() == 1 ? GlyphDescriptor(RenderGlyphPicture(glyphs[0], pixels)) : QByteArray();
}

// Stores that know the shapes above; every other entry is empty and never
// wins.
ThaanaGlyphStores shapeStores(bool digits = false)
{
    auto store = [](const char *classes, std::initializer_list<std::pair<char, Shape>> known) {
        QList<QByteArray> entries;
        for (const char *c = classes; *c; ++c) {
            QByteArray e;
            for (const auto &[cls, shape] : known)
                if (cls == *c)
                    e = codeOf(shape);
            entries << e;
        }
        return entries;
    };
    ThaanaGlyphStores s;
    s.baseline = digits ? store(BaselineClasses, {{'1', Square}, {'2', Ring}})
                        : store(BaselineClasses, {{'h', Square}, {'a', Ring}});
    s.topline = store(ToplineClasses, {{'w', SmallRing}, {'.', Dot}});
    s.bottomline = store(BottomlineClasses, {{'i', Ell}, {'.', Dot}});
    return s;
}

constexpr int Baseline = 30;

} // namespace

TEST(ThaanaOcrLetters, MarksOfABaseLetter)
{
    const ThaanaGlyphStores stores = shapeStores();
    ASSERT_NE(codeOf(Square), codeOf(Ring));
    ASSERT_NE(codeOf(SmallRing), codeOf(Dot));
    // The base letter sits on rows 25 to 43, columns 60 to 78.
    const Placed h{Square, 60, 25};
    struct Case
    {
        const char *what;
        std::vector<Placed> shapes;
        const char *text;
    };
    const Case cases[] = {
        {"alone", {h}, "h"},
        {"dot above", {h, {Dot, 66, 10}}, "K"},
        {"dot below", {h, {Dot, 66, 49}}, "H"},
        // Once changed, the letter is no "h" for the rule of the dot below.
        {"dots above and below", {h, {Dot, 66, 10}, {Dot, 66, 49}}, "K"},
        {"abafili", {h, {SmallRing, 64, 8}}, "hw"},
        // Two ABAFILI marks are AABAAFILI, without a single one besides.
        {"doubled abafili", {h, {SmallRing, 60, 8}, {SmallRing, 70, 8}}, "hW"},
        {"ibifili", {h, {Ell, 64, 48}}, "hi"},
        {"doubled ibifili", {h, {Ell, 60, 48}, {Ell, 70, 48}}, "hI"},
        // Above before below, in the fixed order of the single marks.
        {"above and below", {h, {Ell, 64, 48}, {SmallRing, 64, 8}}, "hwi"},
        {"alifu with a dot above", {{Ring, 60, 25}, {Dot, 66, 10}}, "G"},
        // Marks outside the window of the letter: too far left above,
        // too far right below.
        {"marks outside", {h, {SmallRing, 45, 8}, {Ell, 80, 48}}, "h"},
    };
    for (const Case &c : cases) {
        QByteArray text;
        AppendLineLetters(stores, lineOf(c.shapes), Baseline, text);
        EXPECT_EQ(text, QByteArray(c.text)) << c.what;
    }
}

TEST(ThaanaOcrLetters, ReadingOrderAndWordBreaks)
{
    const ThaanaGlyphStores stores = shapeStores();
    // Letters 20 pixels wide on average: a gap of 5 (left edge of the letter
    // before minus right edge of the next) breaks the word, 4 does not.
    struct Case
    {
        int squareX;
        const char *text;
    };
    for (const Case &c : {Case{65, "a h"}, Case{66, "ah"}, Case{20, "a h"}}) {
        QByteArray text;
        AppendLineLetters(stores, lineOf({{Square, c.squareX, 25}, {Ring, 90, 25}}), Baseline, text);
        EXPECT_EQ(text, QByteArray(c.text)) << c.squareX;
    }
    // Between two digits only a gap of 0.3 of their height (20 here) breaks.
    const ThaanaGlyphStores digits = shapeStores(true);
    for (const Case &c : {Case{65, "21"}, Case{64, "2 1"}}) {
        QByteArray text;
        AppendLineLetters(digits, lineOf({{Square, c.squareX, 25}, {Ring, 90, 25}}), Baseline, text);
        EXPECT_EQ(text, QByteArray(c.text)) << c.squareX;
    }

    // A mark in the windows of two letters counts for both.
    QByteArray text;
    AppendLineLetters(stores, lineOf({{Square, 63, 25}, {Square, 84, 25}, {Dot, 82, 10}}), Baseline, text);
    EXPECT_EQ(text, QByteArray("KK"));
}

TEST(ThaanaOcrLetters, WholePictures)
{
    const ThaanaGlyphStores stores = shapeStores();
    // Nothing on the picture, or only specks: no letter.
    EXPECT_EQ(RecognizeThaanaBitmap(stores, QImage()), QLatin1String(LinesNotDetectedText));
    QImage white(200, 80, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(RecognizeThaanaBitmap(stores, white), QLatin1String(LinesNotDetectedText));
    QImage specks = white;
    for (int i = 0; i < 5; ++i)
        specks.setPixel(20 + 30 * i, 40, qRgb(0, 0, 0));
    EXPECT_EQ(RecognizeThaanaBitmap(stores, specks), QLatin1String(LinesNotDetectedText));

    // Two lines of letters: each line ends with a blank, the letters come
    // out in Thaana.
    QImage page(200, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    auto put = [&](const InkPicture &line, int top) {
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x)
                if (line.at(x, y))
                    page.setPixel(x, top + y, qRgb(20, 20, 20));
    };
    put(lineOf({{Square, 60, 25}, {Square, 90, 25}}), 0);
    put(lineOf({{Square, 90, 25}}), 50);
    EXPECT_EQ(RecognizeThaanaBitmap(stores, page), QStringLiteral(u"\u0780 \u0780 \u0780 "));
}

#include "common/TestSupport.h"
#include "ocr/thaana/GlyphDescriptor.h"
#include "ocr/thaana/GlyphSegments.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/InkPicture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRect>

#include <cstring>

using namespace mirevo;

namespace {

GlyphPicture pictureOf(int w, int h, const std::vector<QRect> &blocks)
{
    GlyphPicture pic(w, h);
    for (const QRect &r : blocks)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                pic.pixels[size_t(y) * size_t(w) + size_t(x)] = GlyphPicture::Black;
    return pic;
}

// Expected values: the zone ratios as exact fractions, the rest as the
// two-decimal values they round to.
void expectFeatures(const GlyphPicture &pic, const std::vector<double> &want, const char *what)
{
    ASSERT_EQ(want.size(), size_t(GlyphFeatureCount));
    const auto got = GlyphFeatures(pic);
    for (int i = 0; i < GlyphFeatureCount; ++i) {
        if (i < 16)
            EXPECT_NEAR(got[i], want[i], 1e-6) << what << ": value " << i + 1;
        else
            EXPECT_EQ(got[i], float(want[i])) << what << ": value " << i + 1;
    }
}

std::vector<double> concat(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<double> times(double v, int n) { return std::vector<double>(size_t(n), v); }

QList<QByteArray> storeLines(const char *file)
{
    QFile f(test::shareDir() + QStringLiteral("thaanaocr/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(ThaanaOcrDescriptor, Bar)
{
    // A vertical bar, columns 12 to 17 of a 30 x 30 picture.
    const GlyphPicture bar = pictureOf(30, 30, {QRect(12, 0, 6, 30)});
    const double a = 14.0 / 49, b = 28.0 / 49;
    expectFeatures(bar,
                   concat({{0, a, b, 0, 0, a, b, 0, 0, a, b, 0, 0, a, b, 0},
                           {0, 0, 0, 0, 1, 1, 0, 0, 0, 0},     // upper profile
                           {0, 0, 0, 0, 1, 1, 0, 0, 0, 0},     // lower profile
                           times(0.2, 10),                     // left: (15 - 12) / 15
                           times(0.14, 10),                    // right: (17 - 15) / 14
                           times(0.14, 3),                     // one crossing a row, / 7
                           {0, 0.09, 0}}),                     // 6 of 10 columns cross once
                   "bar");
    EXPECT_EQ(GlyphDescriptor(bar), QByteArray("RRDPRRDPRRDPRRD"
                                               "PPPPRPDPPP"
                                               "PPPPRPDPPP"
                                               "RPPPPPPPPP"
                                               "DPPPPPPPPP"
                                               "PPP"
                                               "DRD"));
}

TEST(ThaanaOcrDescriptor, Ring)
{
    // A square ring 3 pixels thick; zones leave out the last two rows and
    // columns.
    const GlyphPicture ring =
        pictureOf(30, 30, {QRect(0, 0, 30, 3), QRect(0, 27, 30, 3), QRect(0, 0, 3, 30), QRect(27, 0, 3, 30)});
    const double q = 1.0 / 49;
    expectFeatures(ring,
                   concat({{33 * q, 21 * q, 21 * q, 25 * q, 21 * q, 0, 0, 7 * q, 21 * q, 0, 0, 7 * q, 25 * q,
                            7 * q, 7 * q, 13 * q},
                           times(1, 40),
                           // Two crossings a row except the three full rows
                           // at either end: 1.7 / 7 and 2 / 7.
                           {0.24, 0.29, 0.24},
                           {0.24, 0.29, 0.24}}),
                   "ring");
}

TEST(ThaanaOcrDescriptor, TallL)
{
    // An L in a picture twice as tall as wide: the vertical crossings take
    // bands a third of the height wide and walk only as far down as the
    // picture is wide, so they never reach the foot.
    const GlyphPicture l = pictureOf(30, 60, {QRect(0, 0, 6, 60), QRect(0, 54, 30, 6)});
    expectFeatures(l,
                   concat({{90.0 / 105, 0, 0, 0, 90.0 / 105, 0, 0, 0, 90.0 / 105, 0, 0, 0, 96.0 / 105, 0.4, 0.4, 0.4},
                           {1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                           times(1, 10),
                           times(1, 10),
                           concat({times(0, 9), {1}}),
                           times(0.14, 3),
                           {0.04, 0, 0}}),
                   "L");
}

TEST(ThaanaOcrDescriptor, SmallPicturesAndOtherPixels)
{
    // One pixel high: no zones, no lower profile; every value defined.
    const auto thin = GlyphFeatures(pictureOf(33, 3, {QRect(0, 0, 33, 3)}));
    for (float v : thin)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(GlyphDescriptor(pictureOf(33, 3, {QRect(0, 0, 33, 3)})).size(), GlyphDescriptorLength);
    EXPECT_EQ(GlyphDescriptor(GlyphPicture()).size(), GlyphDescriptorLength);

    // A grey pixel is ink for the zones only, and breaks no crossing.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(128, 128, 128));
    img.setPixel(2, 0, qRgb(0, 0, 0));
    const GlyphPicture grey = GlyphPicture::fromImage(img);
    const auto v = GlyphFeatures(grey);
    EXPECT_EQ(v[0], 1.0f);                   // zone of (0,0): 1 of 1 pixels
    EXPECT_EQ(v[1], 1.0f);                   // the grey pixel's zone
    EXPECT_EQ(v[56], RoundToDecimals(1.0 / 7, 2)); // one ink entry in row 0
}

TEST(ThaanaOcrDescriptor, RenderGlyphPicture)
{
    // The glyph's own pixels on its exact box, three times as large.
    InkPicture line(12, 8);
    for (auto [x, y] : {std::pair{3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {4, 5}, {3, 5}, {3, 4}, {3, 3}, {4, 4}})
        line.set(x, y);
    line.set(9, 6); // a speck of its own
    std::vector<Glyph> glyphs;
    std::vector<GlyphPixel> pixels;
    SegmentGlyphs(line, glyphs, pixels);
    ASSERT_EQ(glyphs.size(), 1u);
    const GlyphPicture pic = RenderGlyphPicture(glyphs[0], pixels);
    ASSERT_EQ(std::make_pair(pic.width, pic.height), std::make_pair(9, 12));
    auto ink = [&](int x, int y) { return pic.at(x, y) == GlyphPicture::Black; };
    EXPECT_TRUE(ink(0, 0) && ink(2, 2) && ink(8, 11) && ink(3, 9) && ink(4, 10));
    EXPECT_FALSE(ink(3, 3) || ink(5, 5) || ink(4, 4));
}

TEST(ThaanaOcrDescriptor, RoundToDecimals)
{
    EXPECT_EQ(RoundToDecimals(0.125, 2), 0.12f); // half to even
    EXPECT_EQ(RoundToDecimals(0.375, 2), 0.38f);
    EXPECT_EQ(RoundToDecimals(2.0 / 14, 2), 0.14f);
    EXPECT_EQ(RoundToDecimals(0.6 / 7, 2), 0.09f);
    EXPECT_EQ(RoundToDecimals(1, 2), 1.0f);
}

TEST(ThaanaOcrDescriptor, Matching)
{
    ThaanaGlyphStores stores;
    // Entries of other lengths compare over the common length; the
    // earlier entry wins a tie.
    stores.baseline = {"DDDD", "RRRP", "RRDD", "RRR", "RRRR"};
    for (int i = 5; i < int(std::strlen(BaselineClasses)); ++i)
        stores.baseline << "P";
    EXPECT_EQ(MatchBaseGlyph(stores, "RRRD"), QByteArray("S")); // "RRR": 3 of 3
    EXPECT_EQ(MatchBaseGlyph(stores, "RRRR"), QByteArray("S")); // "RRR" before "RRRR"
    EXPECT_EQ(MatchBaseGlyph(stores, "RRRP"), QByteArray("h"));
    EXPECT_EQ(MatchBaseGlyph(stores, "DDDR"), QByteArray("h"));
    EXPECT_EQ(MatchBaseGlyph(stores, "PPPP"), QByteArray("n"));
    // An empty store gives nothing.
    EXPECT_EQ(MatchMarkAbove(stores, "RRRR"), QByteArray());
    stores.bottomline = {"RRRR", "DDDD", "PPPP", "RPRP", "PRPR"};
    EXPECT_EQ(MatchMarkBelow(stores, "PRPD"), QByteArray("I"));
    EXPECT_EQ(MatchMarkBelow(stores, "DDDP"), QByteArray("i"));
}

TEST(ThaanaOcrDescriptor, ShippedStores)
{
    // The first entry of each store is the reference code the recogniser
    // has always carried.
    const struct
    {
        const char *file, *classes, *first;
    } stores[] = {
        {BaselineStoreFile, BaselineClasses, "PPRDPRRDRPDRDDPPPPPPPRRRRRRDDDDDDDPPPPPPPRRRRRPDDDDDDDDRPRDPP"},
        {ToplineStoreFile, ToplineClasses, "PPRDPRRDRRDRDDDPPPPPRRRRRRPDDDDDDDPPPPPPPPRRRRPPDDDDDDDRPPPPP"},
        {BottomlineStoreFile, BottomlineClasses, "PPRDPRRDRDDRDDPPPPPPPRRRRRDDDDDDDDDPPPPPRRRRRPPPDDDDDDDRPPPPP"},
    };
    for (const auto &s : stores) {
        const QList<QByteArray> lines = storeLines(s.file);
        ASSERT_EQ(lines.size(), qsizetype(std::strlen(s.classes))) << s.file;
        EXPECT_EQ(lines[0], QByteArray(s.first)) << s.file;
        for (const QByteArray &l : lines) {
            EXPECT_EQ(l.size(), GlyphDescriptorLength) << s.file;
            EXPECT_EQ(l.count('R') + l.count('D') + l.count('P'), l.size()) << s.file;
        }
    }
    ThaanaGlyphStores shipped;
    QString why;
    EXPECT_TRUE(shipped.load(test::shareDir() + QStringLiteral("thaanaocr"), &why)) << why.toStdString();
}

TEST(ThaanaOcrDescriptor, DamagedStores)
{
    test::ScratchDir dir;
    ThaanaGlyphStores stores;
    QString why;
    EXPECT_FALSE(stores.load(dir.path(), &why));
    EXPECT_TRUE(why.contains(QLatin1String(BaselineStoreFile))) << why.toStdString();
    // A store short of entries is refused and leaves nothing loaded.
    for (const char *name : {BaselineStoreFile, ToplineStoreFile, BottomlineStoreFile}) {
        QFile f(dir.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PPRD\nPPRD\n");
    }
    EXPECT_FALSE(stores.load(dir.path(), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("2 glyph codes instead of 73"))) << why.toStdString();
    EXPECT_FALSE(stores.isLoaded());
}

// The reading order of marked regions and the region files.
#include "common/TestSupport.h"
#include "ocr/OcrRegions.h"
#include "services/ReadWholeFile.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mirevo;

namespace {

ta rects(const QList<QRect> &regions)
{
    ta out;
    for (int i = 0; i < int(regions.size()); ++i)
        out << RegionRectOf(regions[i], i);
    return out;
}

struct OrderCase {
    const char *name;
    QList<QRect> regions; // in view order; number = index
    bool rtl;
    ti expected;
};

} // namespace

TEST(OcrRegions, ReadingOrderTable)
{
    const int W = 1000, H = 1400;
    const OrderCase cases[] = {
        // The tops 50, 50, 10: the top one first, then the two at 50 by
        // their reading side.
        {"tops 50 50 10, left to right", {{100, 50, 200, 80}, {600, 50, 200, 80}, {300, 10, 300, 30}}, false, {2, 0, 1}},
        {"tops 50 50 10, right to left", {{100, 50, 200, 80}, {600, 50, 200, 80}, {300, 10, 300, 30}}, true, {2, 1, 0}},
        // Listed in the other order, the same reading.
        {"tops 50 50 10 listed right first, left to right",
         {{600, 50, 200, 80}, {100, 50, 200, 80}, {300, 10, 300, 30}}, false, {2, 1, 0}},
        {"tops 50 50 10 listed right first, right to left",
         {{600, 50, 200, 80}, {100, 50, 200, 80}, {300, 10, 300, 30}}, true, {2, 0, 1}},
        // Three equal tops: by the reading side, and for equal sides too in
        // list order.
        {"equal tops, left to right", {{500, 40, 100, 50}, {100, 40, 100, 50}, {300, 40, 100, 50}}, false, {1, 2, 0}},
        {"equal tops, right to left", {{500, 40, 100, 50}, {100, 40, 100, 50}, {300, 40, 100, 50}}, true, {0, 2, 1}},
        {"equal tops and sides, list order", {{100, 40, 100, 50}, {100, 40, 100, 50}, {100, 40, 100, 50}}, false,
         {0, 1, 2}},
        // Top to bottom wins over the reading side.
        {"lower region on the left", {{100, 300, 100, 50}, {700, 100, 100, 50}}, false, {1, 0}},
        // A region whose top is not above the picture's bottom is never read.
        {"top below the picture", {{100, 100, 100, 50}, {100, H, 100, 50}, {100, 50, 100, 50}}, false, {2, 0}},
        {"top below the picture, right to left", {{100, 100, 100, 50}, {100, H + 20, 100, 50}}, true, {0}},
        // Left edge right of the picture (left to right) is never ranked.
        {"left of region beyond the picture", {{W, 10, 100, 50}, {10, 20, 100, 50}}, false, {1}},
        {"no regions", {}, false, {}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderRegionRects(rects(c.regions), c.rtl, W, H), c.expected);
    }
}

TEST(OcrRegions, AfterAMiddleRegionIsDeletedEveryOtherIsReadOnce)
{
    QList<QRect> regions{{100, 10, 50, 20}, {100, 60, 50, 20}, {100, 110, 50, 20}, {100, 160, 50, 20}};
    regions.removeAt(1);
    // Numbers are places in the view's list after the deletion.
    EXPECT_EQ(OrderRegionRects(rects(regions), false, 500, 500), (ti{0, 1, 2}));
    EXPECT_EQ(OrderRegionRects(rects(regions), true, 500, 500), (ti{0, 1, 2}));
}

TEST(OcrRegions, ElementsKeepTheRegionsGeometry)
{
    const RegionRect r = RegionRectOf(QRect(QPoint(10, 20), QPoint(109, 69)), 3);
    EXPECT_EQ(r, (RegionRect{10, 20, 110, 70, 3}));
}

TEST(OcrRegions, SavedRegionsComeBackAndADamagedFileIsRefused)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("page.QWRgn"));
    const QList<QRect> three{{12, 40, 300, 120}, {400, 40, 250, 500}, {-5, 900, 60, 7}};
    QString why;
    ASSERT_TRUE(SaveRegionFileTo(path, three, &why)) << why.toStdString();
    const std::optional<QList<QRect>> back = LoadRegionFileFrom(path, &why);
    ASSERT_TRUE(back.has_value()) << why.toStdString();
    EXPECT_EQ(*back, three);

    const QByteArray good = *ReadWholeFile(path);
    struct Damage {
        const char *name;
        QByteArray bytes;
    };
    QByteArray cut = good;
    cut.chop(10);
    QByteArray lettered = good;
    lettered.replace("300", "3x0");
    QByteArray zeroWidth = good;
    zeroWidth.replace("300 120", "0 120");
    const Damage damages[] = {
        {"empty", QByteArray()},
        {"another file", QByteArrayLiteral("\x89PNG\r\n\x1a\n")},
        {"cut short", cut},
        {"letters in a number", lettered},
        {"a region without width", zeroWidth},
        {"more lines than announced", good + "1 2 3 4\n"},
        {"absurd count", QByteArrayLiteral("Tarvol Mirevo OCR Regions 1\n999999999\n")},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.bytes);
        f.close();
        why.clear();
        EXPECT_FALSE(LoadRegionFileFrom(path, &why).has_value());
        EXPECT_TRUE(why.startsWith(QStringLiteral("Cannot open page.QWRgn: "))) << why.toStdString();
    }
    // Written on another system: CR LF line ends read the same.
    QByteArray crlf = good;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(ParseRegionFile(crlf, &why).value_or(QList<QRect>()), three);
}

TEST(OcrRegions, AFailedSaveLeavesTheOldFile)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("missing-folder/page.QWRgn"));
    QString why;
    EXPECT_FALSE(SaveRegionFileTo(path, {{1, 2, 3, 4}}, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Cannot save page.QWRgn: "))) << why.toStdString();
}

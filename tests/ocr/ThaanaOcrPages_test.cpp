#include "ThaanaPageSupport.h"
#include "common/TestSupport.h"
#include "ocr/thaana/GlyphStores.h"
#include "ocr/thaana/OcrCorrector.h"
#include "ocr/thaana/ThaanaOcrRoute.h"
#include "ocr/thaana/ThaanaRecognizer.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace mirevo;

namespace {

// What the recogniser reaches on these pages after correction (82 % of the
// characters on the weakest, 94 % on the best), less a small margin.
constexpr double AccuracyFloor = 0.78;

struct Shipped
{
    ThaanaGlyphStores stores;
    OcrWordLists files;
    Shipped()
    {
        const QString share = test::shareDir();
        QString why;
        if (!stores.load(share + QStringLiteral("thaanaocr"), &why))
            ADD_FAILURE() << why.toStdString();
        files = {share + QStringLiteral("typeassist/div.swords"), share + QStringLiteral("typeassist/div.ngrams")};
    }
};

} // namespace

TEST(ThaanaOcrPages, RecognisesPrintedDhivehi)
{
    const Shipped shipped;
    const QStringList sentences = test::DhivehiSentences();
    struct Page
    {
        int cssPixels; // x-height at 300 dpi: 10 px 17, 12 px 20, 17 px 28
        QStringList text;
    };
    const Page pages[] = {
        {10, sentences.mid(0, 8)},
        {12, sentences.mid(8, 7)},
        {17, sentences.mid(15) << test::DhivehiSentenceWithDigits()},
    };
    for (const Page &page : pages) {
        const QString source = page.text.join(u' ');
        const QImage picture = test::RenderThaanaPage(page.text, page.cssPixels);
        const QString raw = RecognizeThaanaBitmap(shipped.stores, CutToInkRows(picture));
        const ThaanaRegionText region = RecognizeThaanaRegion(shipped.stores, shipped.files, picture);
        EXPECT_TRUE(region.messages.isEmpty()) << region.messages.join(u'\n').toStdString();
        const double before = test::ThaanaAccuracy(raw, source);
        const double after = test::ThaanaAccuracy(region.text, source);
        std::printf("Thaana OCR, %d px text: %.1f %% of characters right (%.1f %% before correction)\n", page.cssPixels,
                    100 * after, 100 * before);
        EXPECT_GE(after, AccuracyFloor) << page.cssPixels << " px:\n"
                                        << region.text.toStdString() << "\nagainst\n" << source.toStdString();
        if (page.text.contains(test::DhivehiSentenceWithDigits())) {
            EXPECT_TRUE(region.text.contains(QStringLiteral("2011"))) << region.text.toStdString();
        }
    }
}

TEST(ThaanaOcrPages, RegionRoute)
{
    const Shipped shipped;
    // A white region: the error goes to the messages, nothing is inserted.
    QImage white(300, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ThaanaRegionText region = RecognizeThaanaRegion(shipped.stores, shipped.files, white);
    EXPECT_EQ(region.text, QString());
    EXPECT_EQ(region.messages, QStringList{QString::fromLatin1(LinesNotDetectedText)});

    // Word lists that cannot be read: the message, and the text as the
    // recogniser read it.
    const QImage picture = test::RenderThaanaPage({test::DhivehiSentences().at(1)}, 12);
    QString raw = RecognizeThaanaBitmap(shipped.stores, CutToInkRows(picture));
    CollapseRepeatedMarks(raw);
    test::ScratchDir empty;
    region = RecognizeThaanaRegion(shipped.stores, {empty.file(QStringLiteral("div.swords")), empty.file(QStringLiteral("div.ngrams"))},
                                   picture);
    ASSERT_EQ(region.messages.size(), 1);
    EXPECT_TRUE(region.messages[0].startsWith(QStringLiteral("Cannot open the OCR word lists: SQLite Error")))
        << region.messages[0].toStdString();
    EXPECT_EQ(region.text, raw);
}

TEST(ThaanaOcrPages, CutToInkRows)
{
    // Rows 12 to 40 hold pure black: the recogniser gets 29 rows.
    QImage img(50, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(5, 12, qRgb(0, 0, 0));
    img.setPixel(30, 40, qRgb(0, 0, 0));
    img.setPixel(30, 50, qRgb(1, 1, 1)); // not exactly black
    const QImage cut = CutToInkRows(img);
    EXPECT_EQ(cut.size(), QSize(50, 29));
    EXPECT_EQ(cut.pixel(5, 0), qRgb(0, 0, 0));
    // Without pure black the region goes whole.
    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    EXPECT_EQ(CutToInkRows(grey).size(), QSize(40, 30));
}

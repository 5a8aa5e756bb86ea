// Where the template's divisions stand, how pixels reach the paper and
// which pages a number of copies paints: no printer involved.
#include "engine/dom/Document.h"
#include "engine/css/CssStyleDeclaration.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/PrintPlan.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QPrinter>

#include <memory>

using namespace mirevo;

namespace {

// Starts from DefaultLayoutPage so any field not passed keeps its default, and stores Landscape as
// 1 or 0. The caller passes width and height already in the landscape order (29.7 by 21), so the
// flag does not swap them.
LayoutPage setup(double w, double h, double l, double r, double t, double b, bool landscape = false)
{
    LayoutPage p = DefaultLayoutPage();
    p.WidthCm = w;
    p.HeightCm = h;
    p.LeftCm = l;
    p.RightCm = r;
    p.TopCm = t;
    p.BottomCm = b;
    p.Landscape = landscape ? 1 : 0;
    return p;
}

// id -> "height width top left" as the template's styles get them.
QMap<QString, QString> placed(const LayoutPage &p)
{
    // Keys the result by division id, so a later division with the same id would overwrite an
    // earlier one. The order height, width, top, left is the order the expected strings below use.
    QMap<QString, QString> out;
    for (const PrintDivision &d : PrintDivisions(p))
        out[d.id] = QStringList{CmText(d.heightCm), CmText(d.widthCm), CmText(d.topCm), CmText(d.leftCm)}.join(u' ');
    return out;
}

} // namespace

// For A4 with left 2, right 3, top 1.5 and bottom 4: the content is 21-2-3 = 16 wide and
// 29.7-1.5-4 = 24.2 high, the bottom margin starts at 29.7-4 = 25.7, and the right margin starts
// at 21-3 = 18. In landscape with 2.5 all round the same sums give 24.7, 16, 18.5 and 27.2.
TEST(PrintingGeometry, DivisionsFollowThePageSetUpInCentimetres)
{
    struct Case {
        const char *name;
        LayoutPage page;
        QMap<QString, QString> expected;
    };
    const Case cases[] = {
        {"margins 2 3 1.5 4 on A4", setup(21, 29.7, 2, 3, 1.5, 4),
         {{"topmarg", "1.5cm 16cm 0cm 2cm"},
          {"bottommarg", "4cm 16cm 25.7cm 2cm"},
          {"rightmarg", "29.7cm 3cm 0cm 18cm"},
          {"leftmarg", "29.7cm 2cm 0cm 0cm"},
          {"pagecontent", "24.2cm 16cm 1.5cm 2cm"}}},
        {"landscape A4, 2.5 all round", setup(29.7, 21, 2.5, 2.5, 2.5, 2.5, true),
         {{"topmarg", "2.5cm 24.7cm 0cm 2.5cm"},
          {"bottommarg", "2.5cm 24.7cm 18.5cm 2.5cm"},
          {"rightmarg", "21cm 2.5cm 0cm 27.2cm"},
          {"leftmarg", "21cm 2.5cm 0cm 0cm"},
          {"pagecontent", "16cm 24.7cm 2.5cm 2.5cm"}}},
    };
    // Only the expected ids are checked, so extra divisions pass unnoticed, while a missing id
    // yields an empty string and fails.
    for (const Case &c : cases) {
        const QMap<QString, QString> got = placed(c.page);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << c.name << " " << qPrintable(it.key());
    }
}

// German formats 2.5 as "2,5", so these checks prove CmText and the division text ignore the
// default locale.
TEST(PrintingGeometry, LengthsKeepADecimalPointUnderACommaLocale)
{
    // The default locale is process-wide, so it is saved here and put back at the end; only
    // EXPECTs come between, so the restore always runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CmText(2.5), QStringLiteral("2.5cm"));
    EXPECT_EQ(placed(setup(21, 29.7, 2, 3, 1.5, 4)).value(QStringLiteral("bottommarg")),
              QStringLiteral("4cm 16cm 25.7cm 2cm"));
    QLocale::setDefault(before);
}

// Parses the template's own HTML and checks the inline styles it carries before any page setup is
// applied.
TEST(PrintingGeometry, TemplateHoldsItsElementsAndDefaults)
{
    const QString html = PrintTemplateHtml();
    ASSERT_FALSE(html.isEmpty());
    auto doc = engine::Document::fromHtml(html);
    ASSERT_TRUE(doc->documentElement());
    EXPECT_EQ(doc->documentElement()->id(), QStringLiteral("phtml"));
    for (const char16_t *id : {u"titletxt", u"masterlayoutsheet", u"qwdefaults"})
        EXPECT_TRUE(doc->getElementById(id)) << QString::fromUtf16(id).toStdString();
    engine::Element *body = doc->body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->id(), QStringLiteral("pbody"));
    EXPECT_EQ(body->className(), QStringLiteral("normal"));
    // The defaults stand for 21 x 29 cm with 2.5 cm margins.
    const struct {
        const char16_t *id;
        const char *top, *height, *width, *left;
    } defaults[] = {{u"leftmarg", "0cm", "29cm", "2.5cm", "0cm"},
                    {u"rightmarg", "0", "29cm", "2.5cm", "18.5cm"},
                    {u"topmarg", "0cm", "2.5cm", "16cm", "2.5cm"},
                    {u"bottommarg", "26.5cm", "2.5cm", "16cm", "2.5cm"},
                    {u"pagecontent", "2.5cm", "24cm", "16cm", "2.5cm"}};
    for (const auto &d : defaults) {
        engine::Element *e = doc->getElementById(d.id);
        ASSERT_TRUE(e);
        engine::CssStyleDeclaration *s = e->style();
        const std::string id = QString::fromUtf16(d.id).toStdString();
        EXPECT_EQ(s->getPropertyValue(u"overflow"), QStringLiteral("hidden")) << id;
        EXPECT_EQ(s->getPropertyValue(u"position"), QStringLiteral("absolute")) << id;
        EXPECT_EQ(s->getPropertyValue(u"top").toStdString(), d.top) << id;
        EXPECT_EQ(s->getPropertyValue(u"height").toStdString(), d.height) << id;
        EXPECT_EQ(s->getPropertyValue(u"width").toStdString(), d.width) << id;
        EXPECT_EQ(s->getPropertyValue(u"left").toStdString(), d.left) << id;
    }
}

// The page's CSS pixels land on the whole paper at any resolution: the
// factor is dpi / 96 as a real number (6.25 at 600 dpi, not 6).
TEST(PrintingGeometry, PageTransformMapsThePageOntoThePaper)
{
    for (const bool landscape : {false, true}) {
        const LayoutPage page = landscape ? setup(29.7, 21, 2, 2, 2, 2, true) : setup(21, 29.7, 2, 3, 1.5, 4);
        for (const int dpi : {300, 600, 1200}) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setResolution(dpi);
            printer.setFullPage(true);
            printer.setPageLayout(PaperLayout(page));
            // The origin is at 0,0 because the printer is set to full page, so page pixel 0,0 is
            // the paper's corner.
            const QTransform t = PageTransform(QPointF(0, 0), printer.logicalDpiX(), printer.logicalDpiY());
            EXPECT_DOUBLE_EQ(t.m11(), dpi / 96.0);
            const QSizeF px = PaperPixels(page);
            // Maps the page's far corner in CSS pixels. At 600 dpi a 21 cm page is about 794 px,
            // which times 6.25 gives about 4961 device pixels.
            const QPointF corner = t.map(QPointF(px.width(), px.height()));
            const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
            // Paper sizes are kept in whole points.
            EXPECT_NEAR(corner.x(), paper.width(), dpi / 72.0) << dpi << " landscape " << landscape;
            EXPECT_NEAR(corner.y(), paper.height(), dpi / 72.0) << dpi << " landscape " << landscape;
            // Shows that PaperLayout turns the landscape flag into a wider-than-tall paper
            // rectangle.
            EXPECT_EQ(paper.width() > paper.height(), landscape);
        }
    }
}

// With printerCopies set, the count and collate flag go to the printer and the range is painted
// once. Otherwise the plan paints the copies itself: without collate each page repeats
// (1,1,2,2,3,3), with collate the whole range repeats (1,2,3,1,2,3), and the printer is asked for
// 1 uncollated copy. Zero copies paints as one.
TEST(PrintingCopies, EachCopyIsMadeOnce)
{
    const QList<int> range{1, 2, 3};
    struct Case {
        int copies;
        bool collate, printerCopies;
        int askedCopies;
        bool askedCollate;
        QList<int> painted;
    };
    const Case cases[] = {
        {1, false, false, 1, false, {1, 2, 3}},
        {1, true, true, 1, true, {1, 2, 3}},
        {2, false, false, 1, false, {1, 1, 2, 2, 3, 3}},
        {2, true, false, 1, false, {1, 2, 3, 1, 2, 3}},
        {3, false, true, 3, false, {1, 2, 3}},
        {3, true, true, 3, true, {1, 2, 3}},
        {0, false, false, 1, false, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        const CopyPlan plan = PlanCopies(range, c.copies, c.collate, c.printerCopies);
        EXPECT_EQ(plan.printerCopies, c.askedCopies) << c.copies << c.collate << c.printerCopies;
        EXPECT_EQ(plan.printerCollate, c.askedCollate) << c.copies << c.collate << c.printerCopies;
        EXPECT_EQ(plan.painted, c.painted) << c.copies << c.collate << c.printerCopies;
    }
}

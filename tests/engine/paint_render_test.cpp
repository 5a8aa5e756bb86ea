/*
 * Renders small documents to images or PDF pages with DocumentPainter and checks the colour of
 * pixels at known places, or for PDFs the text read back by pdftotext. render paints a layout over
 * a gray-filled image, countPixels counts the pixels in an area that pass a colour test, and
 * isRed, isBlue and isWhite use loose thresholds so blending and antialiasing do not break the
 * checks. Most tests set body margins so that boxes land at known coordinates. Tests that read
 * PDFs skip when pdftotext is not installed.
 */
#include "LayoutTestSupport.h"

#include "common/TestSupport.h"
#include "engine/paint/DocumentPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

using namespace mirevo::engine;
using namespace mirevo::engine::test;

namespace {

// The gray fill means any pixel the painter leaves untouched fails isWhite, so white in a result
// comes from the painter's canvas; the painter is ended before the image is returned.
QImage render(LaidOut &l, QSize size = QSize(400, 300), const PaintOptions &opt = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    QPainter p(&img);
    DocumentPainter(l.view->layout()).paint(&p, QRectF(QPointF(0, 0), QSizeF(size)), opt);
    p.end();
    return img;
}

// Bounds are inclusive, as QRect's right() and bottom() are its last column and row, so QRect(10,
// 10, 50, 40) covers exactly 50 * 40 pixels.
int countPixels(const QImage &img, const QRect &area, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixelColor(x, y)))
                ++n;
    return n;
}

// Thresholds leave room for blending: a pixel counts as red when red is above 200 and the other
// two channels are below 60, and likewise for blue.
bool isRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool isWhite(QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; }

const char *const kThaanaWord = "\xde\x8b\xde\xa8\xde\x88\xde\xac\xde\x80\xde\xa8";  // dhivehi, with its marks

} // namespace

TEST(PaintRender, BackgroundFillsItsBoxOnWhiteCanvas)
{
    // The margin of 10 puts the div at (10, 10); (5, 5) lies in the margin and (61, 30) just right
    // of the box, so both show the white canvas rather than the gray fill.
    LaidOut l(QStringLiteral("<body style='margin:10px'><div id=r style='background:red;width:50px;height:40px'></div></body>"));
    const QImage img = render(l);
    EXPECT_EQ(countPixels(img, QRect(10, 10, 50, 40), isRed), 50 * 40);
    EXPECT_TRUE(isWhite(img.pixelColor(5, 5)));
    EXPECT_TRUE(isWhite(img.pixelColor(61, 30)));
}

TEST(PaintRender, ThaanaWordDrawsInk)
{
    LaidOut l(QString::fromUtf8("<body style='margin:0'><p id=p dir=rtl style='margin:0;font-size:24px'>%1</p></body>")
                  .arg(QString::fromUtf8(kThaanaWord)));
    // The body's first content rect is the line holding the word; with dir=rtl it sits at the
    // right, past x 300.
    const QRectF line = l.view->getContentClientRects(l.doc->body()).value(0);
    ASSERT_GT(line.width(), 10);
    EXPECT_GT(line.left(), 300);  // right to left: at the right edge
    const QImage img = render(l);
    // Ink is counted only inside that line, dark meaning lightness below 128.
    const int ink = countPixels(img, line.toAlignedRect(), [](QColor c) { return c.lightness() < 128; });
    EXPECT_GT(ink, 30);
}

TEST(PaintRender, StackingOrderPutsMinusOneLayerBetweenBackgroundAndText)
{
    // parent background blue, layer red at z-index -1 covering the left half
    LaidOut l(QStringLiteral(
        "<body style='margin:0'><div id=box style='position:relative;width:200px;height:100px;background:blue'>"
        "<span style='position:absolute;z-index:-1;left:0;top:0;width:100px;height:100px;background:red'></span>"
        "<div style='position:absolute;left:150px;top:0;width:50px;height:100px;background:#00ff00;z-index:1'></div>"
        "<span style='font-size:40px;color:black'>XXXXXXXXXXX</span></div></body>"));
    // The text is 40px high, so y 80 is below it and shows only the layers.
    const QImage img = render(l);
    // (50, 80) lies in the red layer's 100px width; (120, 80) is past it on the blue background;
    // (170, 80) is inside the green div at left 150 with z-index 1.
    EXPECT_TRUE(isRed(img.pixelColor(50, 80)));     // layer over the parent's background
    EXPECT_TRUE(isBlue(img.pixelColor(120, 80)));
    EXPECT_EQ(img.pixelColor(170, 80).green(), 255); // positive z-index on top of all
    // text is drawn over the layer
    EXPECT_GT(countPixels(img, QRect(0, 0, 100, 45), [](QColor c) { return c.lightness() < 40; }), 50);
}

TEST(PaintRender, OverflowHiddenClipsAndBordersDrawPerSide)
{
    LaidOut l(QStringLiteral(
        "<body style='margin:0'><div style='overflow:hidden;width:100px;height:50px;"
        "border-left:6px solid red;border-top:4px dotted blue'>"
        "<div style='width:300px;height:300px;background:#00ff00'></div></div></body>"));
    // The red left border covers x 0 to 5 and the dotted blue top border y 0 to 3; the box ends at
    // 6 + 100 = 106 across and 4 + 50 = 54 down, so the green child is cut at (120, 30) and (50,
    // 60).
    const QImage img = render(l);
    EXPECT_TRUE(isRed(img.pixelColor(2, 30)));
    // The top border band, 90 wide and 4 high, has some blue but not all of it.
    EXPECT_GT(countPixels(img, QRect(10, 0, 90, 4), isBlue), 20);
    EXPECT_LT(countPixels(img, QRect(10, 0, 90, 4), isBlue), 90 * 4);  // dotted, not solid
    EXPECT_EQ(img.pixelColor(50, 30).green(), 255);
    EXPECT_TRUE(isWhite(img.pixelColor(120, 30)));  // clipped at the box's edge
    EXPECT_TRUE(isWhite(img.pixelColor(50, 60)));
}

TEST(PaintRender, FiltersChangeTheLayer)
{
    LaidOut l(QStringLiteral(
        "<body style='margin:0'>"
        "<div style='width:100px;height:20px;background:red;filter:alpha(opacity=50)'></div>"
        "<div style='width:100px;height:20px;background:red;"
        "filter:progid:DXImageTransform.Microsoft.BasicImage(grayscale=1, xray=0, mirror=0, invert=0, opacity=1, rotation=0)'></div>"
        "<div style='width:100px;height:20px;background:red;"
        "filter:progid:DXImageTransform.Microsoft.Alpha(style=1,opacity=100,finishopacity=0)'></div></body>"));
    // Three 20px stripes: half alpha at y 0 to 19, grayscale at 20 to 39, and an alpha gradient
    // from opacity 100 to 0 at 40 to 59.
    const QImage img = render(l);
    const QColor half = img.pixelColor(50, 10);
    // Red at half opacity over white is full red with green near 127.
    EXPECT_NEAR(half.red(), 255, 2);
    EXPECT_NEAR(half.green(), 127, 3);  // red at half over white
    const QColor gray = img.pixelColor(50, 30);
    EXPECT_EQ(gray.red(), gray.green());
    EXPECT_EQ(gray.green(), gray.blue());
    // the gradient fades from left to right
    EXPECT_LT(img.pixelColor(5, 50).green(), 40);
    EXPECT_GT(img.pixelColor(95, 50).green(), 200);
}

TEST(PaintRender, MissingPictureIsDrawnAsAFrame)
{
    // The .invalid host cannot be resolved, so the picture never loads while its box keeps 60 by
    // 40 from the attributes; (0, 20) lies on the frame at the left edge and (40, 30) inside it.
    LaidOut l(QStringLiteral("<body style='margin:0'><img id=i src='http://nowhere.invalid/a.png' width=60 height=40></body>"));
    const QRectF r = l.box("i");
    EXPECT_EQ(r.size(), QSizeF(60, 40));
    const QImage img = render(l);
    EXPECT_FALSE(isWhite(img.pixelColor(0, 20)));   // the frame
    EXPECT_TRUE(isWhite(img.pixelColor(40, 30)));   // an empty inside
}

TEST(PaintRender, PrintAspectLeavesOutTheOverlay)
{
    LaidOut l(QStringLiteral("<body></body>"));
    PaintOptions opt;
    // The overlay fills a red square on top of the page; with printAspect set the same options
    // leave it out and the corner stays white.
    opt.overlay = [](QPainter *p) { p->fillRect(QRectF(0, 0, 20, 20), Qt::red); };
    EXPECT_TRUE(isRed(render(l, QSize(100, 100), opt).pixelColor(5, 5)));
    opt.printAspect = true;
    EXPECT_TRUE(isWhite(render(l, QSize(100, 100), opt).pixelColor(5, 5)));
}

TEST(PaintRender, PdfPageReadsBackWithThaana)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    mirevo::test::ScratchDir dir;
    const QString pdf = dir.path() + QStringLiteral("/page.pdf");
    LaidOut l(QString::fromUtf8("<body><p>Printed page one</p><p dir=rtl>%1</p><p>last line</p></body>")
                  .arg(QString::fromUtf8(kThaanaWord)),
              600, 800);
    {
        // The writer and painter live in this block so the PDF is finished and closed before
        // pdftotext reads it.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        QPainter p(&writer);
        // Scaling by 300 / 96 keeps layout units at 96 per inch the same size on a 300 dpi page.
        p.scale(300.0 / 96.0, 300.0 / 96.0);
        PaintOptions opt;
        opt.printAspect = true;
        DocumentPainter(l.view->layout()).paint(&p, QRectF(0, 0, 600, 800), opt);
    }
    QProcess proc;
    // -enc UTF-8 with the output name - sends the text as UTF-8 to standard output.
    proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Printed page one"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("last line")));
    // every Thaana letter and mark comes back (pdftotext may reorder them)
    for (QChar c : QString::fromUtf8(kThaanaWord))
        EXPECT_TRUE(text.contains(c)) << "missing U+" << std::hex << int(c.unicode());
}

TEST(PaintRender, ScrolledClippingBoxShowsItsPageOnly)
{
    // the way a page is printed: a clipping box scrolled to the page's first line
    LaidOut l(QStringLiteral(
        "<body style='margin:0'><div id=page style='position:absolute;left:10px;top:10px;width:100px;height:50px;overflow:hidden'>"
        "<div style='height:50px;background:red'></div><div style='height:50px;background:#00ff00'></div>"
        "<div style='height:50px;background:blue'></div></div></body>"));
    // The box is 50 high at top 10; scrolled by 50 it shows the green second stripe at (30, 30),
    // 20 into the box, and white at (30, 70), below its bottom at 60.
    Element *page = l.byId("page");
    l.view->setScrollTop(page, 50);
    QImage img = render(l);
    EXPECT_EQ(img.pixelColor(30, 30).green(), 255);
    EXPECT_TRUE(isWhite(img.pixelColor(30, 70)));
    // The scroll is set again after shrinking the box to 20px, so the check does not rest on
    // whether the restyle keeps the offset; blue shows at (30, 20) and white from y 30 down.
    l.view->setScrollTop(page, 100);
    page->setAttribute(QStringLiteral("style"), page->getAttribute(u"style") + QStringLiteral(";height:20px"));
    l.view->setScrollTop(page, 100);
    img = render(l);
    EXPECT_TRUE(isBlue(img.pixelColor(30, 20)));
    EXPECT_TRUE(isWhite(img.pixelColor(30, 40)));
}

TEST(PaintRender, BackgroundPictureRepeats)
{
    LaidOut l(QStringLiteral(
        "<body style='margin:0'><div style='width:40px;height:40px;background:url(dot.png) repeat-x'></div>"
        "<div style='width:40px;height:40px;background-image:url(dot.png);background-repeat:no-repeat;"
        "background-position:center'></div></body>"));
    // The loader, set after layout, answers every URL with a 10 by 10 red square.
    l.view->setImageLoader([](const QString &) {
        QImage dot(10, 10, QImage::Format_RGB32);
        dot.fill(Qt::red);
        return dot;
    });
    const QImage img = render(l);
    // The first div repeats the square along its top row only: 4 tiles of 100 pixels give 400 red
    // pixels, and (20, 25) is white. The second div, at y 40 to 79, centres one tile at 15 to 24
    // inside it, so (20, 60) is red and (2, 42) white.
    EXPECT_EQ(countPixels(img, QRect(0, 0, 40, 10), isRed), 400);
    EXPECT_TRUE(isWhite(img.pixelColor(20, 25)));
    EXPECT_TRUE(isRed(img.pixelColor(20, 60)));
    EXPECT_TRUE(isWhite(img.pixelColor(2, 42)));
}

TEST(PaintRender, OneElementPaintsAtTheOriginAndScales)
{
    LaidOut l(QStringLiteral("<body><p>before</p><div id=d style='width:80px;height:40px;background:red;border:4px solid blue'>"
                             "<div style='margin:10px;height:10px;background:#00ff00'></div></div></body>"));
    // The border box is 88 by 48 and at half scale 44 by 24, so the image fits it exactly.
    QImage img(44, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.scale(0.5, 0.5);  // a thumbnail at half size
        DocumentPainter(l.view->layout()).paintElement(&p, l.byId("d"));
    }
    // paintElement puts the border box at the origin: blue border at x 0 and at (43, 23), which is
    // (86, 46) unscaled; red at (4, 12), 8 units in; green at (20, 9), which is (40, 18), inside
    // the child at 14 to 24 down and 14 to 74 across.
    EXPECT_TRUE(isBlue(img.pixelColor(0, 12)));
    EXPECT_TRUE(isRed(img.pixelColor(4, 12)));
    EXPECT_EQ(img.pixelColor(20, 9).green(), 255);
    EXPECT_TRUE(isBlue(img.pixelColor(43, 23)));
}

TEST(PaintRender, CollapsedTableDrawsNothingOutsideItsBox)
{
    LaidOut l(QStringLiteral("<body style='margin:20px'><table id=t border=1 style='border-collapse:collapse'>"
                             "<tr><td>a</td><td rowspan=2>b</td></tr><tr><td>c</td></tr></table></body>"));
    // t is the table's box on whole pixels; no non-white pixel may fall outside it, so no
    // collapsed border spills past the table's edge.
    const QRect t = l.box("t").toAlignedRect();
    const QImage img = render(l);
    int outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!t.contains(x, y) && !isWhite(img.pixelColor(x, y)))
                ++outside;
    EXPECT_EQ(outside, 0);
    // shared edges drawn once: one line between the two rows of the first column
    int dark = 0;
    // A scan down the first column, 2 pixels clear of the table's top and bottom, should meet only
    // the one collapsed line between the rows, at most 2 dark pixels.
    const int x = t.left() + 1;  // inside the padding, clear of the text
    for (int y = t.top() + 2; y < t.bottom() - 2; ++y)
        if (img.pixelColor(x, y).lightness() < 200)
            ++dark;
    EXPECT_LE(dark, 2);
}

TEST(PaintRender, PagesSplitAtLineEdgesPrintEachLineOnce)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Twelve lines of 20 units, three to each 60-unit page; four pages cover all 240 units.
    QString html = QStringLiteral("<body style='margin:0'><p style='margin:0;line-height:20px'>");
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("line%1<br>").arg(i, 2, 10, QChar(u'0'));
    LaidOut l(html + QStringLiteral("</p></body>"), 400, 60);
    mirevo::test::ScratchDir dir;
    const QString pdf = dir.path() + QStringLiteral("/pages.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(400, 60), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        PaintOptions opt;
        opt.printAspect = true;
        // newPage comes before every page but the first, since the writer starts with one page
        // open.
        for (int page = 0; page < 4; ++page) {
            if (page > 0)
                writer.newPage();
            // pages end exactly on line edges: [0,60), [60,120), ...
            DocumentPainter(l.view->layout()).paint(&p, QRectF(0, page * 60, 400, 60), opt);
        }
    }
    QProcess proc;
    proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(text.count(QStringLiteral("line%1").arg(i, 2, 10, QChar(u'0'))), 1) << i << text.toStdString();
}

TEST(PaintRender, ScrolledClippingBoxGivesAPdfOnlyItsOwnLines)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // A page cut from a longer flow: what the box clips away is not drawn,
    // so it is not in the PDF's text either.
    QString html = QStringLiteral("<body style='margin:0'><div id=page style='position:absolute;left:0;top:20px;"
                                  "width:300px;height:60px;overflow:hidden'><p style='margin:0;line-height:20px'>");
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("line%1<br>").arg(i, 2, 10, QChar(u'0'));
    LaidOut l(html + QStringLiteral("</p></div></body>"), 400, 200);
    l.view->setScrollTop(l.byId("page"), 60);
    mirevo::test::ScratchDir dir;
    const QString pdf = dir.path() + QStringLiteral("/page.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(400, 200), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        PaintOptions opt;
        opt.printAspect = true;
        DocumentPainter(l.view->layout()).paint(&p, QRectF(0, 0, 400, 200), opt);
    }
    QProcess proc;
    proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(text.contains(QStringLiteral("line%1").arg(i, 2, 10, QChar(u'0'))), i >= 3 && i < 6)
            << i << text.toStdString();
}

TEST(PaintRender, RelativeInlineIsDrawnWhereItsRectanglesAre)
{
    LaidOut l(QStringLiteral("<body style='margin:0'><p style='margin:0'>"
                             "<span id=s style='position:relative;left:100px;top:40px;background:red;color:blue'>"
                             "mmmm</span></p></body>"));
    // The span moves 100 right and 40 down; its bounding rect must already include the shift, with
    // a third or more of it red background and some blue text.
    const QImage img = render(l);
    const QRect r = l.view->getBoundingClientRect(l.byId("s")).toAlignedRect();
    ASSERT_GE(r.left(), 100);
    EXPECT_GT(countPixels(img, r, isRed), r.width() * r.height() / 3);
    EXPECT_GT(countPixels(img, r, isBlue), 0);
    // nothing left where the text would stand unmoved
    EXPECT_EQ(countPixels(img, QRect(0, 0, 90, 20), [](QColor c) { return !isWhite(c); }), 0);

    // painting only the moved place draws it too
    QImage part(r.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::gray);
    QPainter p(&part);
    DocumentPainter(l.view->layout()).paint(&p, QRectF(r), {});
    p.end();
    EXPECT_GT(countPixels(part, part.rect(), isRed), r.width() * r.height() / 3);
}

// A list marker is set in its item's direction: "1." reads as ".1" beside a
// right-to-left item, the period on the far side of the number.
TEST(PaintRender, ListMarkerFollowsItsItemsDirection)
{
    // Runs once left to right and once right to left with the same list.
    for (const bool rtl : {false, true}) {
        LaidOut l(QStringLiteral("<body style='margin:0'><ol dir=%1 style='margin:0;padding:0 60px;font-size:40px'>"
                                 "<li><span style='color:white'>x</span></li></ol></body>")
                      .arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr")));
        const QImage img = render(l);
        // Only the marker draws dark ink: its blobs are the digit (largest)
        // and the period (smallest); compare their centres.
        std::vector<int> seen(size_t(img.width() * img.height()), 0);
        struct Blob { int area = 0; qreal sumX = 0; };
        std::vector<Blob> blobs;
        auto dark = [&](int x, int y) { return img.pixelColor(x, y).lightness() < 100; };
        for (int y0 = 0; y0 < img.height(); ++y0)
            for (int x0 = 0; x0 < img.width(); ++x0) {
                if (!dark(x0, y0) || seen[size_t(y0 * img.width() + x0)])
                    continue;
                Blob b;
                std::vector<QPoint> todo{QPoint(x0, y0)};
                seen[size_t(y0 * img.width() + x0)] = 1;
                while (!todo.empty()) {
                    const QPoint q = todo.back();
                    todo.pop_back();
                    ++b.area;
                    b.sumX += q.x();
                    for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint n = q + d;
                        if (n.x() < 0 || n.y() < 0 || n.x() >= img.width() || n.y() >= img.height())
                            continue;
                        int &s = seen[size_t(n.y() * img.width() + n.x())];
                        if (!s && dark(n.x(), n.y())) {
                            s = 1;
                            todo.push_back(n);
                        }
                    }
                }
                blobs.push_back(b);
            }
        ASSERT_EQ(blobs.size(), 2u) << rtl;
        std::sort(blobs.begin(), blobs.end(), [](const Blob &a, const Blob &b) { return a.area < b.area; });
        // Centre x is sumX / area; sorting by area puts the period first.
        const qreal dotX = blobs[0].sumX / blobs[0].area, digitX = blobs[1].sumX / blobs[1].area;
        // Right to left, the period stands left of the digit and the digit lies past 200, near the
        // right side; left to right, the period follows it and the digit sits in the 60px left
        // padding.
        if (rtl) {
            EXPECT_LT(dotX, digitX);
            EXPECT_GT(digitX, 200);  // beside the right edge
        } else {
            EXPECT_GT(dotX, digitX);
            EXPECT_LT(digitX, 60);
        }
    }
}

TEST(PaintRender, CellGuidesOutlineBorderlessCellsOnScreenOnly)
{
    LaidOut l(QStringLiteral("<body style='margin:10px'><table style='border-collapse: collapse'><tr>"
                             "<td style='width:60px;height:30px'></td><td style='width:60px;height:30px;border:1px solid red'></td>"
                             "</tr></table></body>"));
    // A neutral grey with every channel between 150 and 200; the first cell's area from (8, 8)
    // covers that cell inside the 10px body margin.
    auto grey = [](QColor c) { return c.red() > 150 && c.red() < 200 && c.red() == c.green() && c.green() == c.blue(); };
    const QRect first(8, 8, 70, 40);
    // Without options the borderless first cell draws no outline.
    EXPECT_EQ(countPixels(render(l), first, grey), 0);
    PaintOptions guides;
    guides.cellGuides = true;
    const QImage shown = render(l, QSize(400, 300), guides);
    EXPECT_GT(countPixels(shown, first, grey), 40);
    // A cell with borders of its own keeps them and gets no guide.
    EXPECT_EQ(countPixels(shown, QRect(78, 8, 80, 40), grey), 0);
    EXPECT_GT(countPixels(shown, QRect(78, 8, 80, 40), isRed), 40);
    // printAspect turns the guides off again even though cellGuides stays set.
    guides.printAspect = true;
    EXPECT_EQ(countPixels(render(l, QSize(400, 300), guides), first, grey), 0);
}

// The Layout page in the real program on a real X server (Xvfb): a
// generated multi-page English and Thaana document whose header shows the
// page number; Layout, page 2 by its thumbnail, page 3 by the go-to box,
// the ruler; back to Compose, an edit, save, reopen.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

// The ink of an area, cut to its box: pixels darker than halfway between
// the area's darkest pixel and white (pale and coloured text alike).
InkMask inkByContrast(const QImage &img, const QRect &area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    const int half = (darkest + 255) / 2;
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < half)
                box |= QRect(x, y, 1, 1);
    InkMask m;
    m.w = box.width();
    m.h = box.height();
    m.on.resize(m.w * m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.on[y * m.w + x] = qGray(img.pixel(box.left() + x, box.top() + y)) < half;
    return m;
}

// How exactly a glyph drawn in the font at some size covers the ink: the
// shared pixels over the pixels of either (small glyphs need this strict
// a measure).
double sameShape(const InkMask &screen, const QString &glyph, const QFont &base)
{
    const int dpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
    double best = 0;
    for (double px = 6; px <= 30; px += 0.25) {
        QFont f = base;
        f.setPointSizeF(px * 72.0 / dpi);
        const QImage ref = drawn(glyph, f);
        const InkMask m = inkByContrast(ref, ref.rect());
        if (qAbs(m.w - screen.w) > 1 || qAbs(m.h - screen.h) > 1)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int both = 0, either = 0;
                for (int y = -1; y <= std::max(m.h, screen.h); ++y)
                    for (int x = -1; x <= std::max(m.w, screen.w); ++x) {
                        const bool a = screen.at(x, y), b = m.at(x - dx, y - dy);
                        both += a && b;
                        either += a || b;
                    }
                if (either)
                    best = std::max(best, double(both) / either);
            }
    }
    return best;
}

// The digit drawn in an area that looks most like one of 1 to 9 (none when
// nothing does).
QChar digitIn(const QImage &img, const QRect &area)
{
    const InkMask ink = inkByContrast(img, area);
    if (ink.w == 0)
        return {};
    QChar best;
    double bestScore = 0.5;
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")})
        for (char16_t d = u'1'; d <= u'9'; ++d) {
            const double s = sameShape(ink, QString(QChar(d)), QFont(family));
            if (s > bestScore) {
                bestScore = s;
                best = QChar(d);
            }
        }
    return best;
}

// The page number of a header "Page N": its last word.
QChar headerNumber(const QImage &img, const QRect &header)
{
    const QImage dark = blackOn(img, 225);
    const QList<QRect> found = words(dark, header);
    return found.isEmpty() ? QChar() : digitIn(img, found.last());
}

} // namespace

TEST(LayoutViewEndToEnd, PagesThumbnailsGoToBoxRulerAndSaveInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("layout-view");
    run.tipSeen("layout");
    run.typeDelayMs = 150;
    const QString doc = run.home + QStringLiteral("/Pages.QWDoc");
    writeTestDocument(doc, QStringLiteral("Pages"), layoutParagraphs(150), [](DocumentWriteData &data) {
        data.content.topMarginNote = QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN></P>");
    });
    const QString started = run.launch({doc}, Thaana);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QFont thaanaFont(QStringLiteral("Mirevo Thaana"));

    const QImage start = run.shot("start");
    const QRect layoutTab = run.tab(start, QStringLiteral("Layout"));
    const QRect composeTab = run.tab(start, QStringLiteral("Compose"));
    ASSERT_FALSE(layoutTab.isNull() || composeTab.isNull()) << "no page tabs: " << run.failure(start, "start");
    ASSERT_TRUE(run.click(layoutTab.center()));

    // Page 1 on the desk: the page is the widest white run across the
    // screen's middle, its header the first line of ink in it.
    const QImage page1 = run.shot("page1");
    const QRect page = pageOn(page1);
    ASSERT_GT(page.width(), 600) << "no page on the desk: " << run.failure(page1, "page1");
    const QRect header(page.left() + 1, page.top() + 1, page.width() - 2, 60);
    EXPECT_EQ(headerNumber(page1, header), u'1') << run.failure(page1, "page1");
    double thaanaOnPage = 0;
    findWord(page1, page, Thaana, thaanaFont, &thaanaOnPage);
    EXPECT_GE(thaanaOnPage, 0.7) << "no Thaana letters on the page: " << run.failure(page1, "page1");

    // The navigator: one thumbnail per page down its column, the page count
    // at its foot.
    const QList<QRect> thumbs = thumbnails(page1, page.left());
    ASSERT_GE(thumbs.size(), 4) << run.failure(page1, "page1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(digitIn(page1, thumbs.at(i).adjusted(3, 3, -3, -3)), QChar(u'1' + i)) << run.failure(page1, "page1");

    // Page 2 by its thumbnail.
    ASSERT_TRUE(run.click(thumbs.at(1).center()));
    const QImage page2 = run.shot("page2");
    EXPECT_EQ(headerNumber(page2, header), u'2') << run.failure(page2, "page2");
    EXPECT_NE(page1.copy(page), page2.copy(page)) << run.failure(page2, "page2");

    // Page 3 by the go-to box: a click on the page count opens it.
    // (the navigator's column ends where the page's message list begins)
    int navBottom = page.top();
    while (navBottom < page2.height() && qGray(page2.pixel(page.left() - 20, navBottom)) < 250)
        ++navBottom;
    const QList<QRect> foot =
        words(page2, QRect(0, thumbs.last().bottom() + 1, thumbs.last().right() + 4, navBottom - thumbs.last().bottom() - 1));
    ASSERT_FALSE(foot.isEmpty()) << run.failure(page2, "page2");
    ASSERT_TRUE(run.click(foot.last().center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("3")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    const QImage page3 = run.shot("page3");
    EXPECT_EQ(headerNumber(page3, header), u'3') << run.failure(page3, "page3");

    // The ruler: a strip of ticks and numbers over the desk.
    const QRect rulerButton = findWord(page3, QRect(0, 25, 400, 40), QStringLiteral("Ruler"), run.uiFont);
    ASSERT_FALSE(rulerButton.isNull()) << run.failure(page3, "page3");
    ASSERT_TRUE(run.click(rulerButton.center()));
    run.x.xdotool({QStringLiteral("mousemove"), QString::number(page.right() + 100), QString::number(page.bottom() - 20)});
    const QImage ruler = run.shot("ruler");
    const QRect strip = changedArea(page3, ruler);
    EXPECT_GE(strip.width(), 150) << run.failure(ruler, "ruler");
    EXPECT_GE(words(ruler, strip, 2).size(), 5) << "no numbers on the ruler: " << run.failure(ruler, "ruler");
    ASSERT_TRUE(run.click(rulerButton.center()));

    // A Thaana word written on page 3 at the end of its first line.
    const QList<QRect> lines = words(page3, page.adjusted(0, header.height() + 30, 0, 0), 40);
    ASSERT_FALSE(lines.isEmpty()) << run.failure(page3, "page3");
    ASSERT_TRUE(run.click(lines.first().center()));
    ASSERT_TRUE(run.keys({QStringLiteral("End"), QStringLiteral("space")}));
    ASSERT_TRUE(run.type(Thaana));
    const QImage written = run.shot("written");
    double typed = 0;
    findWord(written, QRect(lines.first().left(), lines.first().top() - 6, page.right() - lines.first().left(),
                            lines.first().height() + 12),
             Thaana, thaanaFont, &typed);
    EXPECT_GE(typed, 0.7) << "the typed word does not show: " << run.failure(written, "written");

    // Back to Compose, and saved from there: both streams hold the word.
    ASSERT_TRUE(run.click(composeTab.center()));
    run.shot("compose");
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    QString compose, layout;
    const bool saved = pollUntil(60000, [&] {
        try {
            compose = ReadDocStreamText(doc, 1);
            layout = ReadDocStreamText(doc, 2);
        } catch (...) {
            return false;
        }
        return compose.contains(Thaana + QStringLiteral("</P>"), Qt::CaseInsensitive);
    });
    EXPECT_TRUE(saved) << compose.toStdString();
    EXPECT_TRUE(layout.contains(Thaana + QStringLiteral("</P>"), Qt::CaseInsensitive)) << layout.toStdString();
    EXPECT_FALSE(compose.contains(QStringLiteral("[pageno]")));

    // Reopened: the same document, its pages again with the word.
    run.quit();
    const QString again = run.start({doc}, 2);
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(ReadDocStreamText(doc, 1), compose) << "opening the document changed it";
    run.shot("reopened");
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage relaid = run.shot("reopened-layout");
    EXPECT_EQ(headerNumber(relaid, header), u'1') << run.failure(relaid, "reopened-layout");
    EXPECT_EQ(thumbnails(relaid, page.left()).size(), thumbs.size()) << run.failure(relaid, "reopened-layout");
}

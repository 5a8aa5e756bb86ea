// The Research page in the real program on a real X server (Xvfb), driven
// by xdotool, its search services pointed at a stub on 127.0.0.1 that
// answers each with a page of its own colour: a search shows WolframAlpha's
// page, then Google Scholar's; a sentence dragged from the page becomes an
// entry of the collection and Summarize condenses it; the addresses are
// saved with the document and loaded again when it is opened.

#include "shell/InkMatch.h"
#include "shell/LocalHttpService.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/ResearchAddressCodec.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QRgb WolframColour = qRgb(0x00, 0xd0, 0x00);
const QRgb ScholarColour = qRgb(0x30, 0x60, 0xff);

// /<browser name>?q=...: WolframAlpha's and Google Scholar's pages in a
// colour of their own, the others white.
HttpReply servicePage(const HttpRequest &r)
{
    QByteArray colour = "#ffffff";
    if (r.target.startsWith("/gwb"))
        colour = "#00d000";
    else if (r.target.startsWith("/gswb"))
        colour = "#3060ff";
    return {"text/html", "<html><body style=\"margin:0;background:" + colour
                             + "\"><p style=\"margin:0;padding:20px;font:28px 'DejaVu Sans'\">"
                               "Sunspots drive the solar wind</p><p style=\"height:2000px\"></p></body></html>"};
}

QStringList savedAddresses(const QString &doc) { return DecodeResearchAddresses(ReadDocStreamBytes(doc, 16)); }

} // namespace

TEST(ResearchViewInTheRealProgram, SearchCollectSummarizeAndTheAddressesSaved)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    LocalHttpService service(servicePage);
    ASSERT_TRUE(service.listen());

    RealProgram run("research");
    run.tipSeen("research");
    QString lines;
    for (const char *line : {"WolframAlpha\t%1\t/gwb?q=token", "Hakia\t%1\t/hwb?q=token", "Mendeley\t%1\t/mewb?q=token",
                             "Google Timeline\t%1\t/gtwb?q=token", "Factbites\t%1\t/fwb?q=token",
                             "iSeek\t%1\t/qwb?q=token", "Google Scholar\t%1\t/gswb?q=token",
                             "Microsoft Academic\t%1\t/mwb?q=token", "CiteULike\t%1\t/cwb?q=token",
                             "Yippy\t%1\t/vwb?q=token", "Freebase\t%1\t/fbbw?q=token"})
        lines += QString::fromLatin1(line).arg(service.base()) + u'\n';
    const QString table = run.home + QStringLiteral("/services.txt");
    writeFile(table, lines.toUtf8());
    const QString doc = run.home + QStringLiteral("/Sun.QWDoc");
    writeTestDocument(doc, QStringLiteral("Sun"), QStringLiteral("<P>Notes on the sun.</P>"));

    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    run.env.insert(QStringLiteral("MIREVO_SEARCH_SERVICES"), table);
    // The web view's renderer can't sandbox itself where tests run as root.
    run.env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    run.env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    ASSERT_TRUE(run.start({doc}).isEmpty()) << run.output().toStdString();

    const QFont &ui = run.uiFont;
    const QRect searchRow(0, 28, 1600, 32);
    std::string why;
    QImage shown = run.openTab(QStringLiteral("Research"), "research", &why);
    ASSERT_FALSE(shown.isNull()) << why;

    // Type a search into the box (left of the Search button), Enter.
    QRect search;
    ASSERT_TRUE(pollUntil(20000, [&] {
        shown = run.x.settledScreenshot();
        search = findWord(shown, searchRow, QStringLiteral("Search"), ui);
        return !search.isNull();
    })) << run.failure(shown, "search button");
    ASSERT_TRUE(run.click(QPoint(search.left() / 2, search.center().y())));
    ASSERT_TRUE(run.type(QStringLiteral("solar wind"), 60));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));

    // WolframAlpha's page.
    QImage page;
    ASSERT_TRUE(pollUntil(30000, [&] {
        page = run.x.settledScreenshot();
        return pixelsOf(page, page.rect(), WolframColour, 8) > 20000;
    })) << run.failure(page, "wolfram") << "\n" << run.output().toStdString();
    EXPECT_TRUE(service.targets().contains("GET /gwb?q=solar%20wind"));
    const QRect wolfram = colourBox(page, page.rect(), WolframColour);

    // Google Scholar's tab: its page.
    // (Tabs that don't fit come in with the tab bar's arrow at its end.)
    const QRect tabs(0, wolfram.top() - 40, wolfram.right(), 40);
    QRect scholarTab = findWord(page, tabs, QStringLiteral("Google Scholar"), ui);
    for (int i = 0; i < 10 && scholarTab.isNull(); ++i) {
        ASSERT_TRUE(run.click(QPoint(wolfram.right() - 6, wolfram.top() - 14)));
        page = run.x.settledScreenshot();
        scholarTab = findWord(page, tabs, QStringLiteral("Google Scholar"), ui);
    }
    ASSERT_FALSE(scholarTab.isNull()) << run.failure(page, "tabs");
    ASSERT_TRUE(run.click(scholarTab.center()));
    QImage scholar;
    ASSERT_TRUE(pollUntil(30000, [&] {
        scholar = run.x.settledScreenshot();
        return pixelsOf(scholar, wolfram, ScholarColour, 8) > 20000;
    })) << run.failure(scholar, "scholar");
    EXPECT_TRUE(service.targets().contains("GET /gswb?q=solar%20wind"));

    // Drag the sentence into the collection.
    const QRect collected = findWord(scholar, QRect(wolfram.right(), wolfram.top() - 40, 1600 - wolfram.right(), 40),
                                     QStringLiteral("Collected Information for Summarizing"), ui);
    ASSERT_FALSE(collected.isNull()) << run.failure(scholar, "collection tab");
    const QPoint sentence = wolfram.topLeft() + QPoint(60, 38);
    ASSERT_FALSE(run.x.xdotool({QStringLiteral("mousemove"), QString::number(sentence.x()), QString::number(sentence.y()),
                                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")})
                     .isNull());
    const QPoint into = collected.bottomLeft() + QPoint(40, 60);
    QStringList drag{QStringLiteral("mousemove"), QString::number(sentence.x()), QString::number(sentence.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 12; ++step) {
        const QPoint p = sentence + (into - sentence) * step / 12;
        drag << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove") << QString::number(p.x())
             << QString::number(p.y());
    }
    drag << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_FALSE(run.x.xdotool(drag).isNull());
    // The new entry is the chosen one: a click below it leaves it plain.
    const QRect tree(collected.left(), collected.bottom(), 1600 - collected.left(), 160);
    ASSERT_TRUE(run.click(QPoint(tree.center().x(), tree.bottom())));
    QImage dropped;
    ASSERT_TRUE(pollUntil(10000, [&] {
        dropped = run.x.settledScreenshot();
        return !findWord(dropped, tree, QStringLiteral("Sunspots drive the solar wind"), ui).isNull();
    })) << run.failure(dropped, "dropped");

    // Summarize: the summary shows the sentence. (The button's frame stands
    // close to its caption: a looser likeness.)
    const int right = wolfram.right() + (1600 - wolfram.right()) * 2 / 3;
    const QRect summarize = findWord(dropped, QRect(right, wolfram.top(), 1600 - right, wolfram.height()),
                                     QStringLiteral("Summarize"), ui, nullptr, WordSearch{6, 0.5});
    ASSERT_FALSE(summarize.isNull()) << run.failure(dropped, "summarize button");
    const QRect summary(wolfram.right() + 4, summarize.bottom() + 8, 1600 - wolfram.right() - 30,
                        wolfram.bottom() - summarize.bottom() - 16);
    // The summary's page is blank before; its text takes the place of some
    // of the background after.
    const QRgb paper = qRgb(0xfe, 0xff, 0xf2);
    const int blankBefore = pixelsOf(dropped, summary, paper, 2);
    ASSERT_TRUE(run.click(summarize.center()));
    QImage summed;
    ASSERT_TRUE(pollUntil(10000, [&] {
        summed = run.x.settledScreenshot();
        return pixelsOf(summed, summary, paper, 2) < blankBefore - 1000;
    })) << run.failure(summed, "summary");

    // Saved with the document; opened again, the page is loaded again.
    ASSERT_TRUE(run.save([&] {
        const QStringList a = savedAddresses(doc);
        return a.size() == 11 && a.at(0) == service.base() + QStringLiteral("/gwb?q=solar%20wind")
            && a.at(6) == service.base() + QStringLiteral("/gswb?q=solar%20wind");
    })) << savedAddresses(doc).join(u'\n').toStdString() << "\n" << run.failure(run.shot("saving"), "saving");
    run.quit();

    const int served = service.targets().count("GET /gwb?q=solar%20wind");
    ASSERT_TRUE(run.start({doc}, 2).isEmpty()) << run.output().toStdString();
    QImage reopened = run.openTab(QStringLiteral("Research"), "reopened", &why);
    ASSERT_FALSE(reopened.isNull()) << why;
    ASSERT_TRUE(pollUntil(30000, [&] {
        reopened = run.x.settledScreenshot();
        return pixelsOf(reopened, wolfram, WolframColour, 8) > 20000;
    })) << run.failure(reopened, "reopened");
    EXPECT_EQ(service.targets().count("GET /gwb?q=solar%20wind"), served + 1);
}

// The Plan page in the real program on a real X server (Xvfb), driven by
// xdotool: the outline lists the document's headings and a click on one
// brings its part of the text into view; two topics added to the mind map
// are saved with the document and are on the map when it is opened again.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "services/SqliteDb.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QString planData(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select content from docstreams where rectype=20;"));
    return q.step() ? q.text(0) : QString();
}

} // namespace

TEST(PlanViewInTheRealProgram, OutlineScrollsTheTextAndTheMapIsSavedWithTheDocument)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("plan");
    run.tipSeen("plan");
    QString body = QStringLiteral("<H1>Island Trip</H1><H2>Getting there</H2>");
    // Long paragraphs: the last chapter is far below, its node in view.
    const QString sentence = QStringLiteral("The boats leave the jetty every morning and come back at dusk. ");
    for (int i = 0; i < 8; ++i)
        body += QStringLiteral("<P>%1</P>").arg(sentence.repeated(10));
    // The last chapter's heading in a colour of its own, text after it.
    body += QStringLiteral("<H2 style=\"color:#ff00ff\">Zebras</H2>");
    for (int i = 0; i < 8; ++i)
        body += QStringLiteral("<P>%1</P>").arg(sentence.repeated(10));
    const QString doc = run.home + QStringLiteral("/Trip.QWDoc");
    writeTestDocument(doc, QStringLiteral("Island Trip"), body);

    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    // The web view's renderer can't sandbox itself where tests run as root.
    run.env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    run.env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    ASSERT_TRUE(run.start({doc}).isEmpty()) << run.output().toStdString();

    const QFont &ui = run.uiFont;
    const QFont text(QStringLiteral("DejaVu Sans")); // the map's
    QFont bold(QStringLiteral("Noto Serif"));         // the document's headings
    bold.setBold(true);
    const QRect side(0, 60, 330, 900);      // Headings pane, outline, messages
    const QRect toolbar(0, 25, 1600, 60);    // the map's buttons
    const QRect map(330, 90, 1270, 300);     // the map
    const QRect content(330, 420, 1270, 560); // the tabs with the text

    std::string why;
    QImage shown = run.openTab(QStringLiteral("Plan"), "plan", &why);
    ASSERT_FALSE(shown.isNull()) << why;

    // The outline lists the headings; the last chapter is out of view.
    QRect zebras;
    ASSERT_TRUE(pollUntil(30000, [&] {
        shown = run.x.settledScreenshot();
        zebras = findWord(shown, side, QStringLiteral("Zebras"), ui);
        return !zebras.isNull();
    })) << run.failure(shown, "outline");
    EXPECT_FALSE(findWord(shown, side, QStringLiteral("Getting"), ui).isNull()) << run.failure(shown, "outline");

    // A click on it scrolls the text to it: the heading comes to the top.
    const QRgb magenta = qRgb(0xff, 0x00, 0xff);
    EXPECT_EQ(pixelsOf(shown, content, magenta, 40), 0) << run.failure(shown, "before");
    ASSERT_TRUE(run.click(zebras.center()));
    QImage scrolled;
    ASSERT_TRUE(pollUntil(10000, [&] {
        scrolled = run.x.settledScreenshot();
        return pixelsOf(scrolled, QRect(content.left(), content.top(), content.width(), 120), magenta, 40) > 50;
    })) << run.failure(scrolled, "scrolled");

    // Two topics: the central one chosen, Add, a name, Enter; Add again.
    QImage drawn;
    ASSERT_TRUE(pollUntil(30000, [&] {
        drawn = run.x.settledScreenshot();
        return pixelsOf(drawn, map, qRgb(0x4c, 0x4f, 0x69), 40) > 500; // the central topic
    })) << run.failure(drawn, "map");
    const QRect central = colourBox(drawn, map, qRgb(0x4c, 0x4f, 0x69));
    const QRect add = findWord(drawn, toolbar, QStringLiteral("Add"), ui);
    const QRect save = findWord(drawn, toolbar, QStringLiteral("Save"), ui);
    ASSERT_FALSE(add.isNull() || save.isNull()) << run.failure(drawn, "toolbar");
    ASSERT_TRUE(run.click(central.center()));
    for (const QString &name : {QStringLiteral("Boats"), QStringLiteral("Guest houses")}) {
        ASSERT_TRUE(run.click(add.center()));
        ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(run.type(name, 60));
        ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    }
    const QImage added = run.shot("added");
    ASSERT_TRUE(run.click(save.center()));
    ASSERT_TRUE(pollUntil(20000, [&] {
        const QString data = planData(doc);
        return data.contains(QStringLiteral("text=\"Boats\"")) && data.contains(QStringLiteral("text=\"Guest houses\""));
    })) << planData(doc).toStdString() << "\n" << run.failure(added, "added");
    run.quit();

    // Opened again: both topics are on the map.
    ASSERT_TRUE(run.start({doc}, 2).isEmpty()) << run.output().toStdString();
    QImage reopened = run.openTab(QStringLiteral("Plan"), "reopened", &why);
    ASSERT_FALSE(reopened.isNull()) << why;
    ASSERT_TRUE(pollUntil(30000, [&] {
        reopened = run.x.settledScreenshot();
        return !findWord(reopened, map, QStringLiteral("Boats"), text).isNull()
            && !findWord(reopened, map, QStringLiteral("houses"), text).isNull();
    })) << run.failure(reopened, "reopened");
    run.shot("reopened");
}

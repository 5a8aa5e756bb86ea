// The Information pane in the real program on a real X server (Xvfb),
// driven by xdotool, with a stub of the text-analysis service and of the
// online dictionary on 127.0.0.1: the word list fills and a click
// highlights the word; Analyze shows the report above the editor and
// releasing it takes it away; Lookup shows the dictionary's page, from
// the web views module that the program loads only then.

#include "shell/InkMatch.h"
#include "shell/LocalHttpService.h"
#include "shell/RealProgram.h"

#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The libraries of Qt WebEngine and Qt Multimedia the process has mapped,
// and those of the GL driver that only web pages need.
QStringList webAndMediaLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("WebEngine") || line.contains("Multimedia") || line.contains("libmirevo_")
            || line.contains("/dri/") || line.contains("libLLVM"))
            found << QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1));
    found.removeDuplicates();
    return found;
}

// The services: the topic analysis (a POST) and the dictionary page.
HttpReply answer(const HttpRequest &r)
{
    if (r.method == "POST")
        return {"text/xml", "<AmplifyResponse><Topics><TopTopics><TopicResult><Topic>Tea 0.9</Topic>"
                            "<Polarity><Mean>Positive 0.4</Mean></Polarity></TopicResult></TopTopics></Topics>"
                            "</AmplifyResponse>"};
    return {"text/html", "<html><body style=\"margin:0;background:#00ff00\"><p>Lexicon</p></body></html>"};
}

} // namespace

TEST(InformationPaneInTheRealProgram, WordListReportAndDictionary)
{
    if (const QString tool = RealProgram::missingTool({"php8.2"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    LocalHttpService service(answer);
    ASSERT_TRUE(service.listen());
    const QString base = service.base();

    RealProgram run("information");
    const QString &data = run.dataFolder;
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("qwdefault.set"), data + QStringLiteral("qwdefault.set")));
    QFile::setPermissions(data + QStringLiteral("qwdefault.set"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        SqliteDatabase db(data + QStringLiteral("qwdefault.set"), SqliteDatabase::ReadWrite);
        SqliteStatement set(db, QStringLiteral("insert or replace into settings (name, value) values (?, ?);"));
        const QList<QPair<int, QString>> rows = {{122, service.hostAndPort()},
                                                 {125, base},
                                                 {127, base + QStringLiteral("/dictionary")}};
        for (const auto &row : rows) {
            set.bind(1, row.first).bind(2, row.second).exec();
            set.reset();
        }
    }
    const QString doc = run.home + QStringLiteral("/Words.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    // The web view's renderer can't sandbox itself where tests run as root.
    run.env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    run.env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    const QString started = run.start({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    const QFont &ui = run.uiFont;
    QFont report(QStringLiteral("DejaVu Sans"));
    report.setBold(true);
    auto click = [&](const QRect &r) { return run.click(r.center()); };
    const QRect side(1600 * 7 / 10, 100, 1600 * 3 / 10 - 1, 800);
    const QRect editor(0, 60, 1340, 880);

    // Some words, all selected; the pane opened.
    ASSERT_TRUE(click(QRect(500, 500, 1, 1)));
    ASSERT_TRUE(run.type(QStringLiteral("tea tea milk tea milk water tea bread milk rice salt sugar"), 60));
    const QImage start = run.x.settledScreenshot();
    const QRect information = findWord(start, side, QStringLiteral("Information"), ui);
    ASSERT_FALSE(information.isNull()) << run.failure(start, "start");
    ASSERT_TRUE(click(information));

    // The word list fills once typing pauses; a click highlights the word.
    QRect tea;
    QImage listed;
    ASSERT_TRUE(pollUntil(30000, [&] {
        listed = run.x.settledScreenshot();
        tea = findWord(listed, QRect(side.left(), information.bottom(), side.width(), 500), QStringLiteral("tea"), ui);
        return !tea.isNull();
    })) << run.failure(listed, "list");
    EXPECT_EQ(pixelsOf(listed, editor, qRgb(255, 255, 0), 59), 0);
    ASSERT_TRUE(click(tea));
    const QImage lit = run.x.settledScreenshot();
    EXPECT_GT(pixelsOf(lit, editor, qRgb(255, 255, 0), 59), 200) << run.failure(lit, "highlighted");

    // Analyze the selection: the report stands above the editor.
    ASSERT_TRUE(click(QRect(500, 500, 1, 1)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a")}));
    const QRect analyze = findWord(lit, side, QStringLiteral("Analyze"), ui);
    const QRect lookup = findWord(lit, side, QStringLiteral("Lookup"), ui);
    ASSERT_FALSE(analyze.isNull() || lookup.isNull()) << run.failure(lit, "buttons");
    ASSERT_TRUE(click(analyze));
    QImage shown;
    QRect topics;
    ASSERT_TRUE(pollUntil(30000, [&] {
        shown = run.x.settledScreenshot();
        topics = findWord(shown, editor, QStringLiteral("Topics"), report);
        return !topics.isNull();
    })) << run.failure(shown, "report") << "\n" << run.output().toStdString();
    run.failure(shown, "report");
    EXPECT_EQ(service.targets().count("POST /AmplifyWeb_v20/AmplifyThis"), 1);
    const QRect tea2 = findWord(shown, QRect(editor.left(), topics.bottom(), editor.width(), 200), QStringLiteral("Tea"),
                                QFont(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(tea2.isNull()) << run.failure(shown, "report");

    // Released: the report goes.
    ASSERT_TRUE(click(analyze));
    const QImage released = run.x.settledScreenshot();
    const QRect topicsRow(editor.left(), topics.top() - 4, editor.width(), topics.height() + 8);
    EXPECT_TRUE(findWord(released, topicsRow, QStringLiteral("Topics"), report).isNull()) << run.failure(released, "released");

    // Nothing of the web views is mapped until a web page is first shown.
    const qint64 pid = run.x.mirevo.processId();
    EXPECT_EQ(webAndMediaLibraries(pid), QStringList());

    // Lookup: the dictionary's page above the editor, gone when released.
    ASSERT_TRUE(click(lookup));
    QImage page;
    ASSERT_TRUE(pollUntil(30000, [&] {
        page = run.x.settledScreenshot();
        return pixelsOf(page, editor, qRgb(0, 255, 0), 59) > 10000;
    })) << run.failure(page, "lookup") << "\n" << run.output().toStdString();
    run.failure(page, "lookup");
    EXPECT_TRUE(service.targets().contains("GET /dictionary"));
    const QStringList mapped = webAndMediaLibraries(pid);
    EXPECT_TRUE(mapped.join(u' ').contains(QStringLiteral("libmirevo_webviews.so"))) << mapped.join(u' ').toStdString();
    EXPECT_FALSE(mapped.join(u' ').contains(QStringLiteral("Multimedia"))) << mapped.join(u' ').toStdString();
    ASSERT_TRUE(click(lookup));
    const QImage closed = run.x.settledScreenshot();
    EXPECT_EQ(pixelsOf(closed, editor, qRgb(0, 255, 0), 59), 0) << run.failure(closed, "lookup-released");
}

// The transcription player in the real program on a real X server (Xvfb),
// playing through an audio server of the test's own with a null output:
// Research, then its Transcription Player tab; Add File through the open
// dialog, Play, words typed into the compose editor while it plays, the
// position label moving; the Compose page and back (the position moves on
// once the page is back); the document closed while it plays: no crash,
// and the sound stream is gone.
//
// It needs the Research page: until the program has one, it is skipped.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "research/player/PlayerTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

TEST(TranscriptionPlayerInTheRealProgram, PlayAndTypeTheTranscriptThenCloseWhilePlaying)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    MIREVO_NEED_AUDIO();

    RealProgram run("player");
    run.tipSeen("research");
    const QString doc = run.home + QStringLiteral("/Interview.QWDoc");
    writeTestDocument(doc, QStringLiteral("Interview"), QStringLiteral("<p>Transcript</p>"));
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    // The program plays on the test's audio server; the Research page's
    // web views can't sandbox themselves where tests run as root.
    run.env.insert(QStringLiteral("PULSE_SERVER"), qEnvironmentVariable("PULSE_SERVER"));
    run.env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), qEnvironmentVariable("PULSE_CLIENTCONFIG"));
    run.env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    run.env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    ASSERT_EQ(run.start({doc}), QString());
    const QFont &ui = run.uiFont;
    const QRect screen(0, 0, 1600, 1000);

    // The caret stands in the compose text; it goes with the editor into
    // the Research view.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    QImage shot = run.x.settledScreenshot();
    // (Where there is none, the word likest "Research" is another tab's.)
    const QRect research = run.tab(shot, QStringLiteral("Research"));
    if (research.isNull() || research == run.tab(shot, QStringLiteral("Compose"))
        || research == run.tab(shot, QStringLiteral("Layout")) || research == run.tab(shot, QStringLiteral("File")))
        GTEST_SKIP() << "the program has no Research page yet";
    std::string why;
    shot = run.openTab(QStringLiteral("Research"), "research", &why);
    ASSERT_FALSE(shot.isNull()) << why;
    const QRect playerTab = findWord(shot, screen, QStringLiteral("Transcription Player"), ui);
    ASSERT_FALSE(playerTab.isNull()) << run.failure(shot, "research");
    ASSERT_TRUE(run.click(playerTab.center()));
    shot = run.x.settledScreenshot();
    // The writer clicks into the transcript and goes to its end: the
    // compose view lies under the part's "Content" tab, low on the page.
    const QRect content = findWord(shot, QRect(240, 640, 700, 80), QStringLiteral("Content"), ui);
    ASSERT_FALSE(content.isNull()) << run.failure(shot, "player-tab");
    ASSERT_TRUE(run.click(content.center()));
    ASSERT_TRUE(run.click(QPoint(content.center().x() + 300, content.bottom() + 120)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));

    // Add File: the dialog takes the recording's path.
    const QString recording = recordings().file("sixty.wav");
    const QRect add = findWord(shot, screen, QStringLiteral("Add File"), ui);
    ASSERT_FALSE(add.isNull()) << run.failure(shot, "player-tab");
    ASSERT_TRUE(run.click(add.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(recording));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    shot = run.x.settledScreenshot();
    const QRect listed = findWord(shot, screen, recording, ui);
    ASSERT_FALSE(listed.isNull()) << run.failure(shot, "added");

    // Picked and played: the sound reaches the server.
    ASSERT_TRUE(run.click(listed.center()));
    shot = run.x.settledScreenshot();
    const QRect play = findWord(shot, screen, QStringLiteral("Play"), ui);
    const QRect of = findWord(shot, screen, QStringLiteral("of"), ui);
    ASSERT_FALSE(play.isNull() || of.isNull()) << run.failure(shot, "picked");
    ASSERT_TRUE(run.click(play.center()));
    ASSERT_TRUE(pollUntil(20000, [] { return audioServer().streams().size() == 1; }))
        << audioServer().streams().join(u'\n').toStdString() << run.output().toStdString();

    // The position label, left of "of", moves while the writer types.
    // (While it moves the screen never settles: plain screenshots from here.)
    const QRect position(of.left() - 200, of.top() - 4, 196, of.height() + 8);
    const QImage before = run.x.screenshot();
    ASSERT_TRUE(run.type(QStringLiteral(" the first words heard")));
    QImage after;
    ASSERT_TRUE(pollUntil(10000, [&] {
        after = run.x.screenshot();
        return !changedArea(before.copy(position), after.copy(position)).isNull();
    })) << run.failure(after, "position");

    // Compose and back: the position goes on moving once Research is back.
    const QRect compose = run.tab(after, QStringLiteral("Compose"));
    ASSERT_FALSE(compose.isNull()) << run.failure(after, "compose-tab");
    ASSERT_TRUE(run.click(compose.center()));
    run.shot("compose");
    ASSERT_TRUE(run.click(research.center()));
    ASSERT_TRUE(pollUntil(10000, [&] {
        shot = run.x.screenshot();
        return findWord(shot, screen, QStringLiteral("of"), ui) == of;
    })) << run.failure(shot, "research-again");
    ASSERT_TRUE(pollUntil(10000, [&] {
        after = run.x.screenshot();
        return !changedArea(shot.copy(position), after.copy(position)).isNull();
    })) << run.failure(after, "position-again");
    EXPECT_EQ(audioServer().streams().size(), 1);

    // The typing went into the document.
    ASSERT_TRUE(run.save([&] { return composeParagraph(doc).contains(QStringLiteral("the first words heard")); }))
        << composeParagraph(doc).toStdString();

    // Closed while it plays: the program lives on, the sound is gone.
    // The document's tab is at the foot of the window; its red close
    // button stands right of its caption.
    shot = run.x.screenshot();
    const QRect title = findWord(shot, QRect(0, 940, 800, 60), QStringLiteral("Interview.QWDoc"), ui);
    ASSERT_FALSE(title.isNull()) << run.failure(shot, "document-tab");
    QPoint closeBox;
    for (int x = title.right(); x < title.right() + 120 && closeBox.isNull(); ++x) {
        const QRgb c = shot.pixel(x, title.center().y());
        if (qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110)
            closeBox = QPoint(x + 3, title.center().y());
    }
    ASSERT_FALSE(closeBox.isNull()) << run.failure(shot, "close-box");
    ASSERT_TRUE(run.click(closeBox));
    EXPECT_TRUE(pollUntil(20000, [] { return audioServer().streams().isEmpty(); }))
        << audioServer().streams().join(u'\n').toStdString() << run.failure(run.x.screenshot(), "closed");
    EXPECT_EQ(run.x.mirevo.state(), QProcess::Running) << run.output().toStdString();
}

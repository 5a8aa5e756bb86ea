// The Research view's player tab: its time text, the controls' rules, and
// the writer's work on real recordings through a real audio server with a
// null output: add files, play, pause, jump back, play on a few seconds,
// slow down, remove the file playing, a file that can't be played, the
// page left and shown again, the tab freed while playing.

#include "research/player/PlayerTestSupport.h"
#include "research/player/TranscriptionPlayerTab.h"

#include "docframe/TQWDocFrm.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr qint64 Second = 10000000;

double seconds(qint64 t) { return double(t) / Second; }

bool waitFor(int ms, const std::function<bool()> &done) { return QTest::qWaitFor(done, ms); }

// The tab with its files added through "Add File", its messages kept.
struct Tab {
    std::unique_ptr<TranscriptionPlayerTab> tab = std::make_unique<TranscriptionPlayerTab>(nullptr);
    QStringList messages;
    QStringList chosen;

    Tab()
    {
        tab->SetMessageSink([this](const QString &text) { messages << text; });
        tab->SetOpenFilesDialog([this] { return chosen; });
    }
    void add(const QStringList &files)
    {
        chosen = files;
        tab->AAddtpfiles->click();
    }
    void select(int row)
    {
        tab->tpfilelist->clearSelection();
        tab->tpfilelist->setCurrentRow(row);
    }
    TcbAudioPlay *player() const { return tab->AudioPlayer; }
    qint64 position() const { return player() ? player()->GetPosition() : -1; }
    // Playing, its duration known.
    bool playing()
    {
        tab->btnPlay->click();
        return waitFor(15000, [&] {
            return !player() || (player()->State() == TcbAudioPlay::Running && player()->Duration() > 0
                                 && player()->GetPosition() > 0);
        }) && player();
    }
    bool enabled() const
    {
        const QWidget *controls[] = {tab->btnPlay,         tab->btnPause,        tab->btnStop,
                                     tab->durationedit,    tab->backdurationbtn, tab->playdurationbtn};
        int on = 0;
        for (const QWidget *w : controls)
            on += w->isEnabled();
        EXPECT_TRUE(on == 0 || on == 6) << on << " of the six playing controls enabled";
        return on == 6;
    }
};

} // namespace

TEST(TranscriptionPlayerTab, FormatMediaTime)
{
    const struct {
        qint64 time;
        bool clock;
        const char *text;
    } cases[] = {
        {155000000, true, "00:00:15:500"},
        {0, true, "00:00:00:000"},
        {(3600 + 2 * 60 + 3) * Second + 45 * 10000, true, "01:02:03:045"},
        {(26 * 3600 + 59 * 60 + 59) * Second + 999 * 10000, true, "26:59:59:999"},
        {9999, true, "00:00:00:001"}, // to the nearest millisecond
        {4999, true, "00:00:00:000"},
        {155000000, false, "155000000"},
        {0, false, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranscriptionPlayerTab::FormatMediaTime(c.time, c.clock), QString::fromLatin1(c.text)) << c.time;
}

TEST(TranscriptionPlayerTab, FormAsItStarts)
{
    Tab t;
    EXPECT_FALSE(t.enabled());
    EXPECT_EQ(t.tab->tbarposition->minimum(), 0);
    EXPECT_EQ(t.tab->tbarposition->maximum(), 100);
    EXPECT_EQ(t.tab->tbarVolume->minimum(), -10000);
    EXPECT_EQ(t.tab->tbarVolume->maximum(), 0);
    EXPECT_EQ(t.tab->sspeedbar->minimum(), 1);
    EXPECT_EQ(t.tab->sspeedbar->maximum(), 250);
    EXPECT_EQ(t.tab->sspeedbar->value(), 100);
    EXPECT_EQ(t.tab->durationedit->minimum(), 1);
    EXPECT_EQ(t.tab->durationedit->maximum(), 1000);
    EXPECT_EQ(t.tab->durationedit->value(), 10);
    EXPECT_EQ(t.tab->Timer1->interval(), 50);
    EXPECT_EQ(t.tab->lblPosition->text(), QStringLiteral("00:00:00:000"));
    EXPECT_EQ(t.tab->lblDuration->text(), QStringLiteral("00:00:00:000"));
    EXPECT_TRUE(t.tab->ClockTimeFormat);
    EXPECT_STREQ(TranscriptionPlayerTab::AddFileFilter,
                 "Mp3 Files (*.mp3);;Wav Files (*.wav);;Windows Media Files (*.wma);;All Files (*)");
    EXPECT_STREQ(TranscriptionPlayerTab::AddFileTitle, "Select files to add to player");

    t.tab->durationedit->setValue(25);
    EXPECT_EQ(t.tab->backdurationbtn->text(), QStringLiteral("Back 25 Seconds"));
    EXPECT_EQ(t.tab->playdurationbtn->text(), QStringLiteral("Play 25 Seconds"));
}

// Which controls a refresh enables, and what the list's buttons do
// without a player.
TEST(TranscriptionPlayerTab, ControlsFollowTheList)
{
    Tab t;
    t.add({});
    EXPECT_FALSE(t.enabled()) << "a cancelled dialog";
    t.add({QStringLiteral("/recordings/a.wav"), QStringLiteral("/recordings/b.mp3")});
    EXPECT_EQ(t.tab->tpfilelist->count(), 2);
    EXPECT_TRUE(t.enabled()) << "files, none selected";
    t.select(1);
    EXPECT_TRUE(t.enabled());
    t.tab->Removetpfiles->click();
    EXPECT_EQ(t.tab->tpfilelist->count(), 1);
    EXPECT_EQ(t.tab->tpfilelist->item(0)->text(), QStringLiteral("/recordings/a.wav"));
    EXPECT_TRUE(t.enabled());
    t.tab->tpfilelist->clearSelection();
    t.tab->Removetpfiles->click();
    EXPECT_EQ(t.tab->tpfilelist->count(), 1) << "nothing selected, nothing removed";
    t.tab->removeallbtn->click();
    EXPECT_EQ(t.tab->tpfilelist->count(), 0);
    EXPECT_FALSE(t.enabled());
    EXPECT_EQ(t.tab->lblDuration->text(), QStringLiteral("00:00:00:000"));

    // Play with nothing selected does nothing; a file that is gone says so.
    t.add({QStringLiteral("/recordings/gone.wav")});
    t.tab->tpfilelist->clearSelection();
    t.tab->btnPlay->click();
    EXPECT_TRUE(t.messages.isEmpty());
    t.select(0);
    t.tab->btnPlay->click();
    EXPECT_EQ(t.messages, QStringList{QStringLiteral("Cannot find that file")});
    EXPECT_EQ(t.player(), nullptr);
    EXPECT_FALSE(t.tab->Timer1->isActive());
    EXPECT_TRUE(t.enabled());
}

// A writer's session: play, pause, back 25 seconds, play on 10 seconds,
// slower, the volume, the position shown as it goes.
TEST(TranscriptionPlayerTab, PlayPauseJumpBackPlayOnAndSlowDown)
{
    MIREVO_NEED_AUDIO();
    Tab t;
    t.add({recordings().file("twenty.wav"), recordings().file("sixty.wav")});
    t.select(1);
    ASSERT_TRUE(t.playing()) << t.messages.join(u'\n').toStdString();
    EXPECT_EQ(t.tab->CurrentTrack, recordings().file("sixty.wav"));
    EXPECT_TRUE(t.tab->Timer1->isActive());
    EXPECT_TRUE(t.tab->PlayerCanSeek);
    ASSERT_TRUE(waitFor(5000, [&] { return t.tab->lblDuration->text() == QStringLiteral("00:01:00:000"); }))
        << t.tab->lblDuration->text().toStdString();
    // The timer moves the label and the bar.
    const QString shown = t.tab->lblPosition->text();
    EXPECT_TRUE(waitFor(5000, [&] { return t.tab->lblPosition->text() != shown; }));
    t.tab->tbarposition->setValue(50);
    EXPECT_TRUE(waitFor(5000, [&] { return std::abs(seconds(t.position()) - 30) < 1; })) << seconds(t.position());
    EXPECT_TRUE(waitFor(5000, [&] { return t.tab->tbarposition->value() == 50; }));

    // Pause holds the position.
    t.tab->btnPause->click();
    EXPECT_EQ(t.player()->State(), TcbAudioPlay::Paused);
    const qint64 held = t.position();
    QElapsedTimer clock;
    clock.start();
    waitFor(800, [&] { return clock.elapsed() >= 400 || t.position() != held; });
    EXPECT_EQ(t.position(), held);

    // Back 25 seconds from 40 goes to 15; from 10 to the start.
    t.tab->durationedit->setValue(25);
    t.player()->SetPosition(40 * Second, TcbAudioPlay::AbsolutePositioning);
    ASSERT_TRUE(waitFor(5000, [&] { return std::abs(seconds(t.position()) - 40) < 0.05; }));
    t.tab->backdurationbtn->click();
    EXPECT_TRUE(waitFor(5000, [&] { return std::abs(seconds(t.position()) - 15) < 0.05; })) << seconds(t.position());
    EXPECT_TRUE(waitFor(5000, [&] { return t.tab->lblPosition->text() == QStringLiteral("00:00:15:000"); }))
        << t.tab->lblPosition->text().toStdString();
    t.player()->SetPosition(10 * Second, TcbAudioPlay::AbsolutePositioning);
    t.tab->backdurationbtn->click();
    EXPECT_TRUE(waitFor(5000, [&] { return t.position() == 0; })) << seconds(t.position());

    // Play 10 seconds from where it stands: playing stops 10 seconds of the
    // recording later; the list is left alone.
    t.tab->durationedit->setValue(10);
    t.tab->playdurationbtn->click();
    EXPECT_EQ(t.player()->State(), TcbAudioPlay::Running);
    ASSERT_TRUE(waitFor(40000, [&] { return t.player()->State() == TcbAudioPlay::Stopped; }));
    // Within 0.3 s (on a loaded machine a timer can be late).
    EXPECT_NEAR(seconds(t.position()), 10.0, 0.3);
    EXPECT_EQ(t.tab->tpfilelist->count(), 2);
    EXPECT_EQ(t.tab->tpfilelist->currentRow(), 1);
    // And again from there, 2 seconds.
    t.tab->durationedit->setValue(2);
    const qint64 stopped = t.position();
    t.tab->playdurationbtn->click();
    ASSERT_TRUE(waitFor(40000, [&] { return t.player()->State() == TcbAudioPlay::Stopped; }));
    EXPECT_NEAR(seconds(t.position() - stopped), 2.0, 0.3);
    // Play plays on to the end from there.
    t.tab->btnPlay->click();
    EXPECT_EQ(t.player()->StopPosition(), -1);

    // Speed 50 halves the pace of the position. (Debian's PulseAudio 16.1
    // can freeze GStreamer after changes of speed and seeks: the test
    // changes the speed once.)
    const auto position = [&] { return t.position(); };
    const double normal = paceOf(position, 2000);
    t.tab->sspeedbar->setValue(50);
    EXPECT_DOUBLE_EQ(t.player()->Rate(), 0.5);
    const double slow = paceOf(position, 2000);
    EXPECT_NEAR(slow / normal, 0.5, 0.12) << slow << " vs " << normal;

    // The volume bar sets the player's volume; a refresh puts the bar back
    // to full while the player keeps its volume.
    t.tab->tbarVolume->setValue(-3000);
    EXPECT_EQ(t.player()->Volume(), -3000);
    t.tab->UpdatePlayerControls();
    EXPECT_EQ(t.tab->tbarVolume->value(), 0);
    EXPECT_EQ(t.player()->Volume(), -3000);
    EXPECT_TRUE(t.messages.isEmpty()) << t.messages.join(u'\n').toStdString();

    // Stop frees the player; the position shows the start again.
    t.tab->btnStop->click();
    EXPECT_EQ(t.player(), nullptr);
    EXPECT_EQ(t.tab->lblPosition->text(), QStringLiteral("00:00:00:000"));
    EXPECT_EQ(t.tab->tbarposition->value(), 0);
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().isEmpty(); }));
}

// Removing the file that plays stops it; removing another does not. The
// next Play then plays another file.
TEST(TranscriptionPlayerTab, RemovingTheFilePlayingStopsIt)
{
    MIREVO_NEED_AUDIO();
    Tab t;
    t.add({recordings().file("twenty.wav"), recordings().file("twenty.ogg"), recordings().file("twenty.mp3")});
    t.select(1);
    ASSERT_TRUE(t.playing());
    t.select(0);
    t.tab->Removetpfiles->click();
    ASSERT_NE(t.player(), nullptr);
    EXPECT_EQ(t.player()->State(), TcbAudioPlay::Running);
    EXPECT_EQ(t.player()->FileName(), recordings().file("twenty.ogg"));

    t.select(0); // the ogg, playing
    t.tab->Removetpfiles->click();
    EXPECT_EQ(t.player(), nullptr);
    EXPECT_EQ(t.tab->tpfilelist->count(), 1);
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().isEmpty(); }));
    t.select(0);
    ASSERT_TRUE(t.playing());
    EXPECT_EQ(t.player()->FileName(), recordings().file("twenty.mp3"));

    // Remove All stops it too.
    t.tab->removeallbtn->click();
    EXPECT_EQ(t.player(), nullptr);
    EXPECT_FALSE(t.enabled());
}

// A file that can't be played leaves no player: the reason is in the
// messages, the controls stay usable, and the next Play tries again.
TEST(TranscriptionPlayerTab, AFileThatFailsLeavesTheControlsUsable)
{
    MIREVO_NEED_AUDIO();
    Tab t;
    t.add({recordings().file("cut.wav"), recordings().file("picture.png"), recordings().file("twenty.wav")});
    const struct {
        int row;
        const char *reason;
    } cases[] = {{0, "Media playback failed: "}, {1, "Specified file doesn't have any audio stream."}};
    for (const auto &c : cases) {
        t.messages.clear();
        t.select(c.row);
        t.tab->btnPlay->click();
        ASSERT_TRUE(waitFor(15000, [&] { return !t.messages.isEmpty(); }));
        const QString file = t.tab->tpfilelist->item(c.row)->text();
        EXPECT_TRUE(t.messages[0].startsWith(QStringLiteral("Cannot play %1: %2").arg(file, QString::fromLatin1(c.reason))))
            << t.messages[0].toStdString();
        EXPECT_EQ(t.player(), nullptr);
        EXPECT_FALSE(t.tab->Timer1->isActive());
        EXPECT_TRUE(t.enabled());
        EXPECT_EQ(t.tab->lblPosition->text(), QStringLiteral("00:00:00:000"));
    }
    // The failed player is gone once events have run.
    QTest::qWait(0);
    EXPECT_TRUE(t.tab->findChildren<TcbAudioPlay *>().isEmpty());
    t.select(2);
    ASSERT_TRUE(t.playing());
    // Again on the broken file: the player plays on as it is.
    t.select(0);
    t.tab->btnPlay->click();
    EXPECT_EQ(t.player()->FileName(), recordings().file("twenty.wav"));
}

// Leaving the Research page stops the timer; coming back starts it again
// while a player exists. Freeing the player, or the tab, ends the sound.
TEST(TranscriptionPlayerTab, PageChangesAndReleaseOfTheDocument)
{
    MIREVO_NEED_AUDIO();
    Tab t;
    t.tab->PageShown();
    EXPECT_FALSE(t.tab->Timer1->isActive()) << "no player, no timer";
    t.add({recordings().file("twenty.mp3")});
    t.select(0);
    ASSERT_TRUE(t.playing());
    t.tab->PageLeft();
    EXPECT_FALSE(t.tab->Timer1->isActive());
    const QString left = t.tab->lblPosition->text();
    const qint64 leftAt = t.position();
    EXPECT_TRUE(waitFor(5000, [&] { return t.position() > leftAt + Second / 2; }));
    EXPECT_EQ(t.tab->lblPosition->text(), left);
    t.tab->PageShown();
    EXPECT_TRUE(t.tab->Timer1->isActive());
    EXPECT_NE(t.tab->lblPosition->text(), left);
    EXPECT_EQ(audioServer().streams().size(), 1);

    t.tab->FreeAudioPlayer();
    EXPECT_EQ(t.player(), nullptr);
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().isEmpty(); }));

    ASSERT_TRUE(t.playing());
    t.tab.reset();
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().isEmpty(); }));
}

// Clicking the tab's controls leaves the keyboard where the writer types.
TEST(TranscriptionPlayerTab, ClicksLeaveTheKeyboardWithTheEditor)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *editor = new QLineEdit(&window);
    Tab t;
    t.tab->setParent(&window);
    row->addWidget(t.tab.get());
    row->addWidget(editor);
    t.add({QStringLiteral("/recordings/a.wav")});
    window.show();
    window.activateWindow();
    editor->setFocus();
    ASSERT_TRUE(waitFor(5000, [&] { return editor->hasFocus(); }));
    const QRect first = t.tab->tpfilelist->visualItemRect(t.tab->tpfilelist->item(0));
    QTest::mouseClick(t.tab->tpfilelist->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(editor->hasFocus()) << "the file list";
    EXPECT_EQ(t.tab->tpfilelist->currentRow(), 0) << "the click picked the file";
    for (QWidget *w : std::initializer_list<QWidget *>{t.tab->btnPause, t.tab->backdurationbtn, t.tab->playdurationbtn,
                                                       t.tab->btnStop, t.tab->tbarposition, t.tab->tbarVolume,
                                                       t.tab->sspeedbar}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
        EXPECT_TRUE(editor->hasFocus()) << w->objectName().toStdString();
    }
    t.tab->setParent(nullptr);
}

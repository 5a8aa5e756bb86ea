// The player on real recordings played through a real audio server with a
// null output: the kinds of file it plays (sound only for a video), the
// files it refuses and why, seeking, the stop position, the rate, the end
// of the media, and no output at all.

#include "research/player/PlayerTestSupport.h"
#include "research/player/TcbAudioPlay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr qint64 Second = 10000000; // media time: 100 ns units

double seconds(qint64 t) { return double(t) / Second; }

// Runs events until done() or ms have passed.
bool waitFor(int ms, const std::function<bool()> &done) { return QTest::qWaitFor(done, ms); }

struct Failure {
    int code = 0;
    QString text;
};

// A player on a recording with what it reported.
struct Playing {
    std::unique_ptr<TcbAudioPlay> player;
    std::vector<Failure> failures;
    std::vector<int> states;

    explicit Playing(const QString &file) : player(std::make_unique<TcbAudioPlay>(nullptr, 0, file))
    {
        QObject::connect(player.get(), &TcbAudioPlay::Failed, player.get(),
                         [this](int code, const QString &text) { failures.push_back({code, text}); });
        QObject::connect(player.get(), &TcbAudioPlay::StateChanged, player.get(),
                         [this](int state) { states.push_back(state); });
    }
    // Playing and its duration known.
    bool started()
    {
        player->Play();
        return waitFor(15000, [&] {
            return !failures.empty()
                || ((player->Capabilities() & TcbAudioPlay::CanGetDuration) && player->GetPosition() > 0);
        }) && failures.empty();
    }
    // Holds still while events run for ms.
    bool holdsFor(int ms)
    {
        const qint64 at = player->GetPosition();
        QElapsedTimer clock;
        clock.start();
        waitFor(ms * 2, [&] { return clock.elapsed() >= ms || player->GetPosition() != at; });
        return player->GetPosition() == at;
    }
};

} // namespace

TEST(AudioPlayer, EachKindOfRecordingPlaysItsSoundOnTheServer)
{
    MIREVO_NEED_AUDIO();
    const QStringList outputs = AudioDevices();
    ASSERT_FALSE(outputs.isEmpty());
    EXPECT_EQ(outputs.first(), QStringLiteral("Null Output"));

    for (const char *name : {"twenty.wav", "twenty.mp3", "twenty.ogg", "video.mp4"}) {
        SCOPED_TRACE(name);
        Playing p(recordings().file(name));
        EXPECT_EQ(p.player->DeviceName(), outputs.first());
        EXPECT_EQ(p.player->GetTimeFormat(), QUuid(QStringLiteral("{7B785574-8C82-11CF-BC0C-00AA00AC74F6}")));
        ASSERT_TRUE(p.started()) << (p.failures.empty() ? std::string() : p.failures[0].text.toStdString());
        EXPECT_EQ(p.player->State(), TcbAudioPlay::Running);
        EXPECT_TRUE(p.player->WaitForState(TcbAudioPlay::Running));
        // A video's frames may run a little longer than its sound.
        EXPECT_NEAR(seconds(p.player->Duration()), 20.0, 1.2);
        EXPECT_TRUE(waitFor(5000, [&] { return p.player->Capabilities() & TcbAudioPlay::CanSeekAbsolute; }));
        // The sound reaches the server.
        EXPECT_EQ(audioServer().streams().size(), 1) << audioServer().streams().join(u'\n').toStdString();
        const qint64 early = p.player->GetPosition();
        ASSERT_TRUE(waitFor(5000, [&] { return p.player->GetPosition() > early + Second / 2; }));

        p.player->Pause();
        EXPECT_EQ(p.player->State(), TcbAudioPlay::Paused);
        EXPECT_TRUE(p.holdsFor(400));
        p.player->Play();
        const qint64 paused = p.player->GetPosition();
        EXPECT_TRUE(waitFor(5000, [&] { return p.player->GetPosition() > paused + Second / 5; }));
        EXPECT_TRUE(p.failures.empty());
        EXPECT_EQ(p.states, (std::vector<int>{TcbAudioPlay::Running, TcbAudioPlay::Paused, TcbAudioPlay::Running}));
    }
    // Freed players leave no stream behind.
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().isEmpty(); }))
        << audioServer().streams().join(u'\n').toStdString();
}

TEST(AudioPlayer, FilesWithoutSoundAreRefusedWithCode1000)
{
    MIREVO_NEED_AUDIO();
    for (const char *name : {"picture.png", "notes.txt", "silent.mp4"}) {
        SCOPED_TRACE(name);
        Playing p(recordings().file(name));
        p.player->Play();
        ASSERT_TRUE(waitFor(15000, [&] { return !p.failures.empty(); }));
        ASSERT_EQ(p.failures.size(), 1u);
        EXPECT_EQ(p.failures[0].code, 1000);
        EXPECT_EQ(p.failures[0].text, QStringLiteral("Specified file doesn't have any audio stream."));
        EXPECT_TRUE(p.player->HasFailed());
        EXPECT_EQ(p.player->State(), TcbAudioPlay::Stopped);
        // A failed player plays no more.
        p.player->Play();
        EXPECT_EQ(p.player->State(), TcbAudioPlay::Stopped);
    }
}

TEST(AudioPlayer, AFileTheBackEndCannotReadFailsWithItsMessage)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("cut.wav"));
    p.player->Play();
    ASSERT_TRUE(waitFor(15000, [&] { return !p.failures.empty(); }));
    ASSERT_EQ(p.failures.size(), 1u);
    EXPECT_NE(p.failures[0].code, 1000);
    EXPECT_NE(p.failures[0].code, 0);
    EXPECT_TRUE(p.failures[0].text.startsWith(QStringLiteral("Media playback failed: ")));
    EXPECT_GT(p.failures[0].text.size(), QStringLiteral("Media playback failed: ").size());
    EXPECT_EQ(p.player->State(), TcbAudioPlay::Stopped);
}

// Positions are kept within the recording; relative moves count from
// where it stands.
TEST(AudioPlayer, SeeksStayWithinTheRecording)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("sixty.wav"));
    ASSERT_TRUE(p.started());
    p.player->Pause();
    struct Case {
        qint64 to;
        int flags;
        double expected;
    };
    const Case cases[] = {
        {40 * Second, TcbAudioPlay::AbsolutePositioning, 40.0},
        {-25 * Second, TcbAudioPlay::RelativePositioning, 15.0},
        {-100 * Second, TcbAudioPlay::RelativePositioning, 0.0},
        {-3 * Second, TcbAudioPlay::AbsolutePositioning, 0.0},
        {500 * Second, TcbAudioPlay::AbsolutePositioning, 60.0},
        {30 * Second + 5000, TcbAudioPlay::AbsolutePositioning, 30.001},
    };
    for (const Case &c : cases) {
        p.player->SetPosition(c.to, c.flags);
        EXPECT_TRUE(waitFor(5000, [&] { return std::abs(seconds(p.player->GetPosition()) - c.expected) < 0.05; }))
            << c.to << " -> " << seconds(p.player->GetPosition()) << ", not " << c.expected;
    }
}

// The stop position stops the player where it is and keeps the place: the
// next Play goes on from there. Played fast, to keep the test short.
TEST(AudioPlayer, TheStopPositionStopsThePlayerAndKeepsThePlace)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("sixty.wav"));
    ASSERT_TRUE(p.started());
    EXPECT_DOUBLE_EQ(p.player->SetRate(2.5), 2.5);
    p.player->SetPosition(10 * Second, TcbAudioPlay::AbsolutePositioning);
    p.player->SetStopPosition(16 * Second, TcbAudioPlay::AbsolutePositioning);
    EXPECT_EQ(p.player->StopPosition(), 16 * Second);
    p.states.clear();
    ASSERT_TRUE(waitFor(40000, [&] { return p.player->State() == TcbAudioPlay::Stopped; }));
    EXPECT_EQ(p.states, std::vector<int>{TcbAudioPlay::Stopped});
    // Within 0.3 s of playing (on a loaded machine a timer can be late).
    EXPECT_NEAR(seconds(p.player->GetPosition()), 16.0, 0.3 * 2.5);
    EXPECT_TRUE(p.holdsFor(300));
    p.player->Play();
    EXPECT_TRUE(waitFor(5000, [&] { return seconds(p.player->GetPosition()) > 16.5; }));
    EXPECT_TRUE(p.failures.empty());

    // A stop position past the end, or not after the start, plays to the end.
    for (qint64 stop : {90 * Second, 60 * Second, qint64(0), -Second}) {
        p.player->SetStopPosition(stop, TcbAudioPlay::AbsolutePositioning);
        EXPECT_EQ(p.player->StopPosition(), -1) << stop;
    }
}

TEST(AudioPlayer, TheEndOfTheRecordingStopsThePlayerAndPlayStartsAgain)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("twenty.ogg"));
    ASSERT_TRUE(p.started());
    p.player->SetRate(2.5);
    p.player->SetPosition(17 * Second, TcbAudioPlay::AbsolutePositioning);
    ASSERT_TRUE(waitFor(40000, [&] { return p.player->State() == TcbAudioPlay::Stopped; }));
    EXPECT_TRUE(p.failures.empty());
    EXPECT_FALSE(p.player->HasFailed());
    p.player->Play();
    EXPECT_EQ(p.player->State(), TcbAudioPlay::Running);
    EXPECT_TRUE(waitFor(5000, [&] { return seconds(p.player->GetPosition()) < 5 && p.player->GetPosition() > 0; }))
        << seconds(p.player->GetPosition()) << " state " << p.player->State() << " states " << ::testing::PrintToString(p.states);
}

TEST(AudioPlayer, TheRateSetsThePaceOfThePosition)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("sixty.wav"));
    // Asked for before the media is open, taken once it is.
    EXPECT_DOUBLE_EQ(p.player->SetRate(0.5), 0.5);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(waitFor(5000, [&] { return p.player->Rate() == 0.5; }));
    const double slow = paceOf([&] { return p.player->GetPosition(); }, 2000);
    EXPECT_DOUBLE_EQ(p.player->SetRate(1.0), 1.0);
    const double normal = paceOf([&] { return p.player->GetPosition(); }, 2000);
    EXPECT_NEAR(slow / normal, 0.5, 0.12) << slow << " vs " << normal;
    // Rates outside the speed bar's are brought into it.
    EXPECT_DOUBLE_EQ(p.player->SetRate(7.0), TcbAudioPlay::MaxRate);
    EXPECT_DOUBLE_EQ(p.player->SetRate(0.0001), TcbAudioPlay::MinRate);
    EXPECT_DOUBLE_EQ(p.player->SetRate(std::nan("")), 1.0);
}

// A back end made anew (as the player does when its sound output is stuck)
// goes on where the old one stood: position, rate, volume and state, and
// what is asked of the player meanwhile.
TEST(AudioPlayer, ARestartedBackEndGoesOnWhereItStood)
{
    MIREVO_NEED_AUDIO();
    Playing p(recordings().file("sixty.wav"));
    ASSERT_TRUE(p.started());
    p.player->SetPosition(30 * Second, TcbAudioPlay::AbsolutePositioning);
    p.player->SetRate(0.5);
    p.player->SetVolume(-2000);
    ASSERT_TRUE(waitFor(5000, [&] { return seconds(p.player->GetPosition()) > 30.1; }));
    const qint64 at = p.player->GetPosition();
    p.states.clear();
    p.player->RestartBackEnd();
    EXPECT_EQ(p.player->Restarts(), 1);
    EXPECT_EQ(p.player->State(), TcbAudioPlay::Running);
    EXPECT_NEAR(seconds(p.player->GetPosition()), seconds(at), 0.01);
    EXPECT_NEAR(seconds(p.player->Duration()), 60.0, 0.1);
    EXPECT_TRUE(p.player->Capabilities() & TcbAudioPlay::CanSeekAbsolute);
    ASSERT_TRUE(waitFor(15000, [&] { return p.player->GetPosition() > at + Second / 2; }))
        << seconds(p.player->GetPosition()) << " from " << seconds(at);
    EXPECT_LT(seconds(p.player->GetPosition()), seconds(at) + 5);
    EXPECT_DOUBLE_EQ(p.player->Rate(), 0.5);
    EXPECT_EQ(p.player->Volume(), -2000);
    EXPECT_TRUE(p.states.empty()) << ::testing::PrintToString(p.states);
    EXPECT_TRUE(waitFor(5000, [] { return audioServer().streams().size() == 1; }))
        << audioServer().streams().join(u'\n').toStdString();

    // Paused and moved while the new back end opens the file: it stays
    // paused where it was moved to.
    p.player->RestartBackEnd();
    p.player->Pause();
    p.player->SetPosition(12 * Second, TcbAudioPlay::AbsolutePositioning);
    EXPECT_EQ(p.player->State(), TcbAudioPlay::Paused);
    EXPECT_EQ(p.player->GetPosition(), 12 * Second);
    ASSERT_TRUE(waitFor(15000, [&] { return p.player->Capabilities() & TcbAudioPlay::CanSeekAbsolute
                                             && p.player->Rate() == 0.5; }));
    EXPECT_TRUE(waitFor(5000, [&] { return std::abs(seconds(p.player->GetPosition()) - 12) < 0.05; }))
        << seconds(p.player->GetPosition());
    EXPECT_TRUE(p.holdsFor(300));
    EXPECT_EQ(p.player->State(), TcbAudioPlay::Paused);
    p.player->Play();
    EXPECT_TRUE(waitFor(5000, [&] { return seconds(p.player->GetPosition()) > 12.2; }));
    EXPECT_TRUE(p.failures.empty());
}

TEST(AudioPlayer, VolumeInHundredthsOfADecibel)
{
    const struct {
        int volume;
        float linear;
    } cases[] = {{0, 1.0f}, {-2000, 0.1f}, {-4000, 0.01f}, {-1000, 0.316228f}, {-10000, 0.0f},
                 {-20000, 0.0f}, {300, 1.0f}};
    for (const auto &c : cases)
        EXPECT_NEAR(TcbAudioPlay::LinearVolume(c.volume), c.linear, 1e-5) << c.volume;
}

// Without any audio output the player can't be made. Qt reads the outputs
// once per process, so this runs in a child with no audio server.
TEST(AudioPlayer, NoOutputDeviceAtAllIsError1001)
{
    if (qEnvironmentVariableIsSet("MIREVO_TEST_NO_AUDIO")) {
        ASSERT_TRUE(AudioDevices().isEmpty());
        try {
            TcbAudioPlay player(nullptr, 0, QStringLiteral("/nowhere.wav"));
            FAIL() << "made a player without an output";
        } catch (const EcbAudioPlayError &e) {
            EXPECT_EQ(e.Code, 1001);
            EXPECT_EQ(e.Text, QStringLiteral("Selected audio device not connected"));
        }
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIREVO_TEST_NO_AUDIO"), QStringLiteral("1"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/mirevo-no-audio"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AudioPlayer.NoOutputDeviceAtAllIsError1001")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

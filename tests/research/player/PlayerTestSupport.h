#pragma once
// What the player's tests play on and what they play: an audio server of
// the test program's own with a null output (no sound card needed), and
// recordings made by the test (speech from espeak-ng, sox and ffmpeg).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <vector>

#include <csignal>
#include <initializer_list>

#include <sys/prctl.h>

namespace mirevo::test {

// Runs a program to its end; false unless it ran and exited with 0.
inline bool runTool(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(program), args);
    const bool done = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first of the programs that is not installed, or an empty string.
inline QString missingProgram(std::initializer_list<const char *> programs)
{
    for (const char *p : programs)
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            return QString::fromLatin1(p);
    return {};
}

// A PulseAudio server with one null sink, in a runtime folder of its own,
// that this process's audio goes to. Qt reads the outputs once per
// process, so it must be running before the first player is made; tests
// share one per process (audioServer()).
class NullAudioServer {
public:
    NullAudioServer()
    {
        const QString runtime = m_dir.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_socket = runtime + QStringLiteral("/native");
        // The client never starts a server of its own.
        const QString clientConf = m_dir.path() + QStringLiteral("/client.conf");
        QFile conf(clientConf);
        if (conf.open(QIODevice::WriteOnly))
            conf.write("autospawn = no\n");
        conf.close();
        qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConf));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // As root it runs with a warning; -n: no default script, only the
        // null sink and the socket we name.
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-module-loading=no"),
                        QStringLiteral("--log-target=stderr"),
                        QStringLiteral("--load=module-null-sink sink_name=nullout"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        if (!m_server.waitForStarted(10000)) {
            m_error = QStringLiteral("pulseaudio did not start");
            return;
        }
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + m_socket));
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
            if (QFileInfo::exists(m_socket) && runTool(QStringLiteral("pactl"), {QStringLiteral("info")}))
                return;
            QThread::msleep(20);
        }
        m_error = QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(m_server.readAll());
    }
    ~NullAudioServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    NullAudioServer(const NullAudioServer &) = delete;
    NullAudioServer &operator=(const NullAudioServer &) = delete;

    // Empty when the server runs.
    QString error() const { return m_error; }

    // The streams playing into the server now, one line each.
    QStringList streams() const
    {
        QString out;
        if (!runTool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
                     &out))
            return {QStringLiteral("pactl failed: ") + out};
        return out.split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/mirevo-audio-XXXXXX")};
    QString m_socket;
    QString m_error;
    QProcess m_server;
};

// One T for the test program, made on first use and freed when the
// application goes.
template <class T> T &processFixture()
{
    static T *made = nullptr;
    if (!made) {
        made = new T;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

// The test program's audio server.
inline NullAudioServer &audioServer() { return processFixture<NullAudioServer>(); }

// The recordings, made once per test program in a folder of their own:
// speech of 20 and 60 seconds as WAV, the 20 seconds as MP3 and OGG, a
// video of a still picture with the 20 seconds as its sound, the same
// video without sound, a picture, a text file and a WAV cut off inside
// its header.
class Recordings {
public:
    Recordings()
    {
        const QString speech = file("speech.wav");
        if (!runTool(QStringLiteral("espeak-ng"),
                     {QStringLiteral("-w"), speech,
                      QStringLiteral("Every word of this recording is typed again by the writer, slowly.")},
                     &m_error))
            return;
        const QString picture = file("picture.png");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        if (!image.save(picture)) {
            m_error = QStringLiteral("no picture");
            return;
        }
        QFile text(file("notes.txt"));
        if (!text.open(QIODevice::WriteOnly) || text.write("Notes, not sound.\n") < 0) {
            m_error = QStringLiteral("no text file");
            return;
        }
        text.close();
        const auto sox = [&](const QStringList &args) { return runTool(QStringLiteral("sox"), args, &m_error); };
        const auto ffmpeg = [&](const QStringList &args) {
            return runTool(QStringLiteral("ffmpeg"),
                           QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + args,
                           &m_error);
        };
        if (!sox({speech, file("twenty.wav"), QStringLiteral("repeat"), QStringLiteral("15"), QStringLiteral("trim"),
                  QStringLiteral("0"), QStringLiteral("20")})
            || !sox({speech, file("sixty.wav"), QStringLiteral("repeat"), QStringLiteral("40"), QStringLiteral("trim"),
                     QStringLiteral("0"), QStringLiteral("60")})
            || !sox({file("twenty.wav"), file("twenty.mp3")}) || !sox({file("twenty.wav"), file("twenty.ogg")})
            || !ffmpeg({QStringLiteral("-framerate"), QStringLiteral("1"), QStringLiteral("-loop"), QStringLiteral("1"),
                        QStringLiteral("-i"), picture, QStringLiteral("-i"), file("twenty.wav"), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"), QStringLiteral("-r"), QStringLiteral("1"), QStringLiteral("-c:a"),
                        QStringLiteral("aac"), QStringLiteral("-shortest"), file("video.mp4")})
            || !ffmpeg({QStringLiteral("-framerate"), QStringLiteral("1"), QStringLiteral("-loop"), QStringLiteral("1"),
                        QStringLiteral("-i"), picture, QStringLiteral("-t"), QStringLiteral("3"), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"), QStringLiteral("-r"), QStringLiteral("1"), file("silent.mp4")}))
            return;
        QFile whole(file("twenty.wav"));
        QFile cut(file("cut.wav"));
        if (!whole.open(QIODevice::ReadOnly) || !cut.open(QIODevice::WriteOnly) || cut.write(whole.read(20)) != 20) {
            m_error = QStringLiteral("no cut file");
            return;
        }
        m_error.clear();
        m_made = true;
    }

    // Empty when every recording was made.
    QString error() const { return m_made ? QString() : (m_error.isEmpty() ? QStringLiteral("not made") : m_error); }
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/mirevo-recordings-XXXXXX")};
    QString m_error;
    bool m_made = false;
};

inline const Recordings &recordings() { return processFixture<Recordings>(); }

// The pace of a position in 100 ns units (media seconds per second) over
// about ms of playing. After a change the back end seeks anew and holds a
// moment, then may jump: the pace is taken once the position has moved on
// 0.4 s, as the median of its steps a tenth of a second apart.
inline double paceOf(const std::function<qint64()> &position, int ms)
{
    const qint64 changed = position();
    if (!QTest::qWaitFor([&] { return position() > changed + 4000000; }, 10000))
        return 0.0;
    std::vector<double> steps;
    QElapsedTimer clock;
    clock.start();
    qint64 at = position();
    qint64 then = 0;
    while (clock.elapsed() < ms) {
        const qint64 next = then + 100;
        while (clock.elapsed() < next)
            QTest::qWait(int(next - clock.elapsed()));
        const qint64 now = clock.elapsed();
        const qint64 p = position();
        steps.push_back(double(p - at) / 10000.0 / double(now - then));
        at = p;
        then = now;
    }
    std::sort(steps.begin(), steps.end());
    return steps.empty() ? 0.0 : steps[steps.size() / 2];
}

// Skips a test that can't run here: a program missing, the server or the
// recordings not made.
#define MIREVO_NEED_AUDIO()                                                                                            \
    do {                                                                                                               \
        if (const QString missing = ::mirevo::test::missingProgram({"pulseaudio", "pactl", "espeak-ng", "sox", "ffmpeg"}); \
            !missing.isEmpty())                                                                                        \
            GTEST_SKIP() << missing.toStdString() << " is not installed";                                              \
        ASSERT_TRUE(::mirevo::test::audioServer().error().isEmpty()) << ::mirevo::test::audioServer().error().toStdString(); \
        ASSERT_TRUE(::mirevo::test::recordings().error().isEmpty()) << ::mirevo::test::recordings().error().toStdString(); \
    } while (false)

} // namespace mirevo::test

// Start-up of the real program beside AbiWord, driven from outside: each
// program starts under an Xvfb of its own with the generated 200-page
// document on its command line (Mirevo the .QWDoc, AbiWord the same HTML),
// the two alternating, for --rounds rounds after one warm-up run of each.
//
// Per run: window_ms, from the start until the program's main window is
// mapped; shown_ms, until the window shows the document's text (text ink
// on the screen as a page of text has it);
// settled_ms, until the screen last changed by more than a caret's
// blink before it stayed still for 1.5 s with the program idle (the
// document shown and laid out); peak_MB, the program's peak resident memory (VmHWM)
// once settled. Mirevo is also started with no document, with three copies
// of the document, and with --version (its peak memory only).
//
// Not run by the test suite: start it by hand from the build's bin folder,
//   bin/program_start_bench [--rounds 5] [--display :69] [--only mirevo]
//                           [--mirevo other/bin/mirevo] [--shots folder]
// (--display: the first of two X display numbers to use; without it Xvfb
// picks free ones; --mirevo: another build's program, its shared data
// beside it; --shots: a folder to keep each run's settled screen in, as
// an XWD file).
#include "common/BenchDocument.h"
#include "common/BenchLayoutFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int ScreenWidth = 1600;
constexpr int ScreenHeight = 1000;
// More changed pixels than a blinking caret or a tooltip's shadow.
constexpr qsizetype SignificantPixels = 600;
// Text ink (Screen::textInk) of a window that shows the document's text.
constexpr qsizetype DocumentInk = 5000;
constexpr int StillMs = 1500;
constexpr int LimitMs = 120000;

struct Run {
    double windowMs = -1;
    double shownMs = -1;
    double settledMs = -1;
    double peakMB = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// CPU time (ms) the process has used so far.
double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double peakResidentMB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// An X server of its own whose screen is a file the driver reads.
class Screen {
public:
    Screen(const QString &folder, int display) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // -noreset: the framebuffer file must outlive xdotool's connections.
        QStringList args{QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight), QStringLiteral("-fbdir"), folder};
        if (display >= 0)
            args.prepend(QStringLiteral(":%1").arg(display));
        else
            args << QStringLiteral("-displayfd") << QStringLiteral("1");
        m_xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")), args);
        m_xvfb.waitForStarted();
        if (display >= 0) {
            m_display = QStringLiteral(":%1").arg(display);

        } else {
            QByteArray out;
            QDeadlineTimer limit(10000);
            while (!out.contains('\n') && !limit.hasExpired()) {
                m_xvfb.waitForReadyRead(100);
                out += m_xvfb.readAllStandardOutput();
            }
            m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        }
        const QByteArray file = QFile::encodeName(folder + QStringLiteral("/Xvfb_screen0"));
        // The framebuffer file is there once the server has made it whole.
        QDeadlineTimer limit(20000);
        struct stat st {};
        while (!limit.hasExpired() && (::stat(file.constData(), &st) != 0 || st.st_size < ScreenWidth * ScreenHeight * 4))
            QThread::msleep(10);
        m_fd = ::open(file.constData(), O_RDONLY);
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > 0) {
            m_size = size_t(st.st_size);
            m_map = static_cast<const quint32 *>(::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0));
        }
        if (!m_map || m_map == MAP_FAILED)
            qFatal("no framebuffer for the X server in %s: %s", qPrintable(folder), m_xvfb.readAllStandardError().constData());
        m_last.assign(m_map, m_map + m_size / 4);
    }
    ~Screen()
    {
        ::munmap(const_cast<quint32 *>(m_map), m_size);
        ::close(m_fd);
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
        QDir(m_folder).removeRecursively();
    }
    const QString &display() const { return m_display; }

    // Pixels changed since the last call.
    qsizetype changed()
    {
        qsizetype n = 0;
        const size_t words = m_size / 4;
        for (size_t i = 0; i < words; ++i) {
            if (m_map[i] != m_last[i]) {
                ++n;
                m_last[i] = m_map[i];
            }
        }
        return n;
    }

    // Whether a visible window named like `name` (a regular expression) is up.
    bool windowShown(const QString &name) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
        p.waitForFinished(5000);
        return !p.readAllStandardOutput().trimmed().isEmpty();
    }

    // Pixels of text on the screen: dark ones whose right neighbour is
    // light, as at the edges of letters on paper (none on the black root
    // window, few on a start page or a toolbar).
    qsizetype textInk() const
    {
        const quint32 *pixels = m_map + (m_size / 4 - size_t(ScreenWidth) * ScreenHeight);
        auto luma = [](quint32 c) { return (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10; };
        qsizetype n = 0;
        for (int y = 0; y < ScreenHeight; ++y) {
            const quint32 *line = pixels + size_t(y) * ScreenWidth;
            for (int x = 0; x + 1 < ScreenWidth; ++x)
                if (luma(line[x]) < 100 && luma(line[x + 1]) > 200)
                    ++n;
        }
        return n;
    }

private:
    QString m_folder;
    QProcess m_xvfb;
    QString m_display;
    int m_fd = -1;
    size_t m_size = 0;
    const quint32 *m_map = nullptr;
    std::vector<quint32> m_last;
};

struct Program {
    QString name;
    QString path;
    QStringList args;
    QString windowName; // a regular expression for xdotool
    QProcessEnvironment env;
};

// Where the settled screen of each run is kept (--shots), if anywhere.
QString shotFolder;
// Whether each change of the screen is told (--trace).
bool trace = false;

Run runOnce(const Program &program, const QString &scratch, int display)
{
    Screen screen(scratch + QStringLiteral("/fb-") + program.name, display);
    QProcessEnvironment env = program.env;
    env.insert(QStringLiteral("DISPLAY"), screen.display());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Run run;
    QElapsedTimer t;
    t.start();
    p.start(program.path, program.args);
    if (!p.waitForStarted(10000))
        qFatal("%s did not start", qPrintable(program.path));
    double lastChange = -1;
    int polls = 0;
    // The program's CPU time at each poll, to tell it busy from idle.
    std::vector<std::pair<double, double>> cpu;
    while (t.elapsed() < LimitMs && p.state() == QProcess::Running) {
        const double now = t.nsecsElapsed() / 1e6;
        cpu.emplace_back(now, cpuMs(p.processId()));
        const qsizetype changed = screen.changed();
        if (changed > SignificantPixels)
            lastChange = now;
        if (changed > SignificantPixels) {
            const qsizetype ink = screen.textInk();
            if (run.windowMs >= 0 && run.shownMs < 0 && ink >= DocumentInk)
                run.shownMs = now;
            if (trace)
                std::printf("  %s %8.0f ms: %lld pixels changed, text ink %lld\n", qPrintable(program.name), now,
                            qlonglong(changed), qlonglong(ink));
        }
        // Still: no change on the screen and under 5 % of a core used for
        // StillMs.
        auto since = std::lower_bound(cpu.begin(), cpu.end(), std::pair<double, double>(now - StillMs, 0));
        const bool idle = since != cpu.begin() && cpu.back().second - since->second < StillMs * 0.05;
        // xdotool takes a few ms: asked every fourth poll until the window is up.
        if (run.windowMs < 0 && polls++ % 4 == 0 && screen.windowShown(program.windowName))
            run.windowMs = t.nsecsElapsed() / 1e6;
        if (run.windowMs >= 0 && now - std::max(lastChange, run.windowMs) >= StillMs && idle)
            break;
        QThread::msleep(5);
    }
    run.settledMs = lastChange;
    run.peakMB = peakResidentMB(p.processId());
    if (!shotFolder.isEmpty()) {
        static int shots = 0;
        QFile::copy(scratch + QStringLiteral("/fb-") + program.name + QStringLiteral("/Xvfb_screen0"),
                    shotFolder + QStringLiteral("/%1-%2.xwd").arg(program.name).arg(++shots));
    }
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return run;
}

// Peak resident memory (MB) of a program that ends by itself.
double peakOfShortRun(const QString &path, const QStringList &args)
{
    std::vector<QByteArray> store{QFile::encodeName(path)};
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Series {
    std::vector<double> window, shown, settled, peak;
    void add(const Run &r)
    {
        window.push_back(r.windowMs);
        shown.push_back(r.shownMs);
        settled.push_back(r.settledMs);
        peak.push_back(r.peakMB);
    }
};

QString list(const std::vector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'f', 0);
    return out.join(u' ');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int rounds = a.contains(QStringLiteral("--rounds")) ? a.value(a.indexOf(QStringLiteral("--rounds")) + 1).toInt() : 5;
    const int firstDisplay = a.contains(QStringLiteral("--display"))
                                 ? a.value(a.indexOf(QStringLiteral("--display")) + 1).mid(1).toInt()
                                 : -1;
    const QString only = a.contains(QStringLiteral("--only")) ? a.value(a.indexOf(QStringLiteral("--only")) + 1) : QString();
    trace = a.contains(QStringLiteral("--trace"));
    if (a.contains(QStringLiteral("--shots")))
        shotFolder = a.value(a.indexOf(QStringLiteral("--shots")) + 1);
    const QString abiword = QStandardPaths::findExecutable(QStringLiteral("abiword"));
    const bool withPeer = only != QStringLiteral("mirevo") && !abiword.isEmpty();

    QTemporaryDir scratch;
    const QString folder = scratch.path();
    const QString bin = QCoreApplication::applicationDirPath();
    const QString mirevoPath = a.contains(QStringLiteral("--mirevo"))
                                   ? QFileInfo(a.value(a.indexOf(QStringLiteral("--mirevo")) + 1)).absoluteFilePath()
                                   : bin + QStringLiteral("/mirevo");
    const QString share = QDir::cleanPath(QFileInfo(mirevoPath).absolutePath() + QStringLiteral("/../share/mirevo"));

    // The document: the same HTML for both programs.
    const QString docPath = mirevo::bench::BigLayoutDocument(mirevo::bench::BigLayoutParts::BodyOnly);
    QStringList copies;
    for (int i = 1; i <= 3; ++i) {
        copies << folder + QStringLiteral("/Pages%1.QWDoc").arg(i);
        QFile::copy(docPath, copies.back());
    }
    const QString htmlPath = folder + QStringLiteral("/Pages.html");
    {
        QFile f(htmlPath);
        f.open(QIODevice::WriteOnly);
        // AbiWord reads HTML without a declared encoding as Latin-1.
        QString html = mirevo::bench::bigDocument();
        html.replace(QStringLiteral("<head>"), QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
        f.write(html.toUtf8());
    }

    auto environment = [&](const QString &home) {
        QDir().mkpath(home + QStringLiteral("/.local/share/Tarvol/Mirevo"));
        QDir().mkpath(home + QStringLiteral("/.run"));
        QFile::setPermissions(home + QStringLiteral("/.run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile wc(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"));
        wc.open(QIODevice::WriteOnly);
        wc.write("WC off\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.run"));
        env.insert(QStringLiteral("MIREVO_SHARE_DIR"), share);
        env.remove(QStringLiteral("MIREVO_VERIFY"));
        return env;
    };
    const QString mirevoHome = folder + QStringLiteral("/mirevo-home");
    const QString peerHome = folder + QStringLiteral("/abiword-home");
    const Program mirevo1{QStringLiteral("mirevo"), mirevoPath, {docPath}, QStringLiteral("^Tarvol Mirevo 2011$"), environment(mirevoHome)};
    Program mirevo0 = mirevo1;
    mirevo0.args.clear();
    Program mirevo3 = mirevo1;
    mirevo3.args = copies;
    const Program peer{QStringLiteral("abiword"), abiword, {htmlPath}, QStringLiteral("Pages"), environment(peerHome)};

    // Each start finds the program's folders as the last one left them,
    // but no recovered copies of killed runs.
    auto clean = [&] { QDir(mirevoHome + QStringLiteral("/Documents")).removeRecursively(); };

    int display = firstDisplay;
    auto nextDisplay = [&] {
        if (firstDisplay < 0)
            return -1;
        display = display == firstDisplay ? firstDisplay + 1 : firstDisplay;
        return display;
    };
    std::printf("warming up\n");
    std::fflush(stdout);
    clean();
    runOnce(mirevo1, folder, nextDisplay());
    if (withPeer)
        runOnce(peer, folder, nextDisplay());

    Series m1, m0, m3, ab;
    for (int r = 0; r < rounds; ++r) {
        // Alternating which goes first.
        auto mirevoRuns = [&] {
            clean();
            m1.add(runOnce(mirevo1, folder, nextDisplay()));
            clean();
            m0.add(runOnce(mirevo0, folder, nextDisplay()));
            clean();
            m3.add(runOnce(mirevo3, folder, nextDisplay()));
        };
        if (withPeer && r % 2)
            ab.add(runOnce(peer, folder, nextDisplay()));
        mirevoRuns();
        if (withPeer && r % 2 == 0)
            ab.add(runOnce(peer, folder, nextDisplay()));
        std::printf("round %d: mirevo shown %.0f settled %.0f peak %.0f MB | abiword shown %.0f settled %.0f peak %.0f MB\n",
                    r + 1, m1.shown.back(), m1.settled.back(), m1.peak.back(), ab.shown.empty() ? 0 : ab.shown.back(),
                    ab.settled.empty() ? 0 : ab.settled.back(), ab.peak.empty() ? 0 : ab.peak.back());
        std::fflush(stdout);
    }
    std::vector<double> version;
    for (int r = 0; r < rounds; ++r)
        version.push_back(peakOfShortRun(mirevoPath, {QStringLiteral("--version")}));

    auto show = [](const char *what, const Series &s) {
        std::printf("%-22s window_ms %6.0f  shown_ms %6.0f  settled_ms %6.0f  peak_MB %5.0f   (shown: %s; peak: %s)\n",
                    what, median(s.window), median(s.shown), median(s.settled), median(s.peak), qPrintable(list(s.shown)),
                    qPrintable(list(s.peak)));
    };
    std::printf("\nmedians of %d rounds\n", rounds);
    show("mirevo, the document", m1);
    show("mirevo, no document", m0);
    show("mirevo, three copies", m3);
    if (withPeer)
        show("abiword, the document", ab);
    std::printf("mirevo --version        peak_MB %5.0f\n", median(version));
    std::printf("further document        +%.0f MB each (goal <= 30)\n", (median(m3.peak) - median(m1.peak)) / 2);
    if (withPeer) {
        std::printf("ratio window  mirevo/abiword %.2f\n", median(m1.window) / median(ab.window));
        std::printf("ratio shown   mirevo/abiword %.2f (goal <= 1)\n", median(m1.shown) / median(ab.shown));
        std::printf("ratio settled mirevo/abiword %.2f\n", median(m1.settled) / median(ab.settled));
        std::printf("ratio peak    mirevo/abiword %.2f (goal <= 0.75)\n", median(m1.peak) / median(ab.peak));
    }
    return 0;
}

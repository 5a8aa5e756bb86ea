#pragma once
// The real program on a real X server of its own (Xvfb), driven by xdotool,
// for the tests that need a real window: keys as a keyboard sends them,
// screenshots of what was drawn.

#include "common/TestSupport.h"
#include "docframe/docdb/DocumentFileReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <functional>

#include <sys/prctl.h>

namespace mirevo::test {

// Children die with the test, whatever happens to it.
inline void dieWithParent(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

inline void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

inline bool pollUntil(int ms, const std::function<bool()> &done)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

// An Xvfb of its own (a free display number, its frame buffer kept in a
// file we read for screenshots) and the programs run on it.
class XSession {
public:
    explicit XSession(const QString &fbDir, int width = 1600, int height = 1000)
        : m_fbDir(fbDir), m_width(width), m_height(height)
    {
    }
    ~XSession()
    {
        stop(mirevo);
        stop(m_xvfb);
    }

    bool start(QString *why)
    {
        QDir().mkpath(m_fbDir);
        dieWithParent(m_xvfb);
        // -noreset: the key map must outlive the programs' connections.
        const QStringList args = QStringLiteral("-displayfd 1 -noreset -nolisten tcp -screen 0 %1x%2x24")
                                     .arg(m_width)
                                     .arg(m_height)
                                     .split(u' ');
        m_xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")), args + QStringList{QStringLiteral("-fbdir"), m_fbDir});
        QByteArray out;
        const bool ready = pollUntil(60000, [&] {
            m_xvfb.waitForReadyRead(100);
            out += m_xvfb.readAllStandardOutput();
            return out.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        });
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ready || !ok) {
            *why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
            return false;
        }
        display = QStringLiteral(":%1").arg(number);
        return true;
    }

    // Puts the characters on spare keys before any program starts: xdotool
    // otherwise remaps a key for each one while typing, and a program can
    // read the key before it has seen the new map (the character is lost).
    bool mapKeys(const QString &chars)
    {
        const QString table = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
        static const QRegularExpression spare(QStringLiteral(R"(^keycode\s+(\d+)\s*=\s*$)"),
                                              QRegularExpression::MultilineOption);
        QStringList args, keysyms;
        auto it = spare.globalMatch(table);
        for (const QChar c : chars) {
            const QString keysym = QStringLiteral("U%1").arg(QString::number(c.unicode(), 16).toUpper());
            if (keysyms.contains(keysym))
                continue;
            keysyms << keysym;
            QString keycode; // not 8, the lowest, which XKB leaves unused
            while (keycode.isEmpty() && it.hasNext()) {
                keycode = it.next().captured(1);
                if (keycode == QStringLiteral("8"))
                    keycode.clear();
            }
            if (keycode.isEmpty())
                return false;
            args << QStringLiteral("-e") << QStringLiteral("keycode %1 = %2 %2").arg(keycode, keysym);
        }
        return !run(QStringLiteral("xmodmap"), args).isNull();
    }

    // Runs an X client; its output, or a null string when it failed.
    QString run(const QString &program, const QStringList &args, int ms = 60000)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStandardPaths::findExecutable(program), args);
        if (!p.waitForFinished(ms)) {
            stop(p);
            return {};
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {};
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return out.isNull() ? QStringLiteral("") : out;
    }

    QString xdotool(const QStringList &args) { return run(QStringLiteral("xdotool"), args); }

    // The environment of a program on this display with its own home (its
    // data, settings and runtime folders inside it); the documents it opens
    // are listed in openLog.
    QProcessEnvironment programEnvironment(const QString &home, const QString &openLog) const
    {
        const QString runtime = home + QStringLiteral("/.run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("MIREVO_SHARE_DIR"), mirevo::test::shareDir());
        env.insert(QStringLiteral("MIREVO_TEST_OPEN_LOG"), openLog);
        return env;
    }

    // Starts mirevo with args and waits until opened() says it has opened
    // what it should and its window shows, with the keyboard focus. Empty
    // when it did, else what went wrong.
    QString startMirevo(const QProcessEnvironment &env, const QString &folder, const QStringList &args,
                        const std::function<bool()> &opened)
    {
        mirevo.setProcessEnvironment(env);
        mirevo.setWorkingDirectory(folder);
        dieWithParent(mirevo);
        mirevo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo"), args);
        if (!mirevo.waitForStarted(60000))
            return QStringLiteral("mirevo did not start");
        if (!pollUntil(120000, opened))
            return QStringLiteral("mirevo did not open the document");
        QString window;
        pollUntil(120000, [&] {
            window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("^Tarvol Mirevo 2011$")})
                         .section(u'\n', 0, 0);
            return !window.isEmpty() || mirevo.state() == QProcess::NotRunning;
        });
        if (window.isEmpty())
            return QStringLiteral("no window appeared");
        // Keys go to the main window, not to whatever is under the pointer.
        if (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isNull())
            return QStringLiteral("the window did not take the focus");
        // The opened tab places its caret by a queued call.
        settledScreenshot();
        return {};
    }

    // The screen as the X server holds it (the frame buffer file is XWD).
    QImage screenshot() const
    {
        QFile f(m_fbDir + QStringLiteral("/Xvfb_screen0"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        auto field = [&](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
        if (data.size() < 100)
            return {};
        const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                      bitsPerPixel = field(11), bytesPerLine = field(12), ncolors = field(19);
        const qsizetype start = headerSize + 12 * qsizetype(ncolors);
        if (bitsPerPixel != 32 || data.size() < start + qsizetype(bytesPerLine) * height)
            return {};
        QImage img(int(width), int(height), QImage::Format_RGB32);
        for (quint32 y = 0; y < height; ++y) {
            const char *row = data.constData() + start + qsizetype(bytesPerLine) * y;
            auto *out = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
            for (quint32 x = 0; x < width; ++x)
                out[x] = (byteOrder == 0 ? qFromLittleEndian<quint32>(row + 4 * x) : qFromBigEndian<quint32>(row + 4 * x))
                         | 0xff000000u;
        }
        return img;
    }

    // The screen without the blinking caret: the lightest value of each
    // pixel over a few blink periods.
    QImage steadyScreenshot() const
    {
        QImage steady = screenshot();
        for (int i = 0; i < 10 && !steady.isNull(); ++i) {
            QThread::msleep(200);
            const QImage next = screenshot();
            if (next.size() != steady.size())
                return {};
            for (int y = 0; y < steady.height(); ++y) {
                auto *s = reinterpret_cast<QRgb *>(steady.scanLine(y));
                const auto *n = reinterpret_cast<const QRgb *>(next.constScanLine(y));
                for (int x = 0; x < steady.width(); ++x)
                    if (qGray(n[x]) > qGray(s[x]))
                        s[x] = n[x];
            }
        }
        return steady;
    }

    // A steady screenshot once the screen has stopped changing: what the
    // program drew for the keys sent so far.
    QImage settledScreenshot() const
    {
        QImage last = steadyScreenshot();
        QDeadlineTimer deadline(120000);
        for (;;) {
            const QImage next = steadyScreenshot();
            if (next == last || deadline.hasExpired())
                return next;
            last = next;
        }
    }

    QProcess mirevo;
    QString display;

private:
    QString m_fbDir;
    int m_width, m_height;
    QProcess m_xvfb;
};

// The compose text of a saved document: the template paragraph's content.
inline QString composeParagraph(const QString &path)
{
    QString html;
    try {
        html = ReadDocStreamText(path, 1);
    } catch (...) {
        return QStringLiteral("<unreadable>");
    }
    static const QRegularExpression para(
        QStringLiteral(R"(<div id="qwd_comtmplt"[^>]*>\s*<p[^>]*>(.*)</p>\s*</div>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = para.match(html);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no paragraph in: %1>").arg(html);
}

} // namespace mirevo::test

// The writer's whole path in the real program on a real X server (Xvfb):
// open a document from the command line, type English and Thaana, undo,
// redo, save, reopen; the screen shows Thaana letters, not boxes.

#include "services/FoundationFixture.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <functional>

#include <sys/prctl.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Caption = QStringLiteral("Tarvol Mirevo 2011");
const QString English = QStringLiteral("Hello world");
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi
const int ScreenW = 1600, ScreenH = 1000;

// Children die with the test, whatever happens to it.
void dieWithParent(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

bool pollUntil(int ms, const std::function<bool()> &done)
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
    explicit XSession(const QString &fbDir) : m_fbDir(fbDir) {}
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
                                     .arg(ScreenW)
                                     .arg(ScreenH)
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
    QProcess m_xvfb;
};

// The compose text of a saved document: the template paragraph's content.
QString composeParagraph(const QString &path)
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

bool dark(QRgb c) { return qGray(c) < 150; }

// Where two screenshots differ (a null rectangle when they don't).
QRect changedArea(const QImage &a, const QImage &b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                r |= QRect(x, y, 1, 1);
    return r;
}

int inkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += dark(img.pixel(x, y));
    return n;
}

QRect inkBox(const QImage &img, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The dark pixels of an image, cut to their bounding box.
struct InkMask {
    int w = 0, h = 0;
    QVector<bool> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
    int count() const { return int(std::count(on.begin(), on.end(), true)); }
};

InkMask inkMask(const QImage &img, QRect area)
{
    const QRect box = inkBox(img, area);
    InkMask m;
    m.w = box.width();
    m.h = box.height();
    m.on.resize(m.w * m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.on[y * m.w + x] = dark(img.pixel(box.left() + x, box.top() + y));
    return m;
}

// Share of a's ink lying within a pixel of b's ink, b moved by (dx, dy).
double covered(const InkMask &a, const InkMask &b, int dx, int dy)
{
    int hit = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if (!a.at(x, y))
                continue;
            bool near = false;
            for (int ny = -1; ny <= 1 && !near; ++ny)
                for (int nx = -1; nx <= 1 && !near; ++nx)
                    near = b.at(x - dx + nx, y - dy + ny);
            hit += near;
        }
    return a.count() ? double(hit) / a.count() : 0;
}

// The word drawn black on white.
QImage drawn(const QString &word, const QFont &font)
{
    QImage img(400, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, word);
    return img;
}

// How well the ink on screen matches the word drawn in the given font at
// the best size and offset: 1 = the same shapes.
double likeness(const InkMask &screen, const QString &word, const QFont &base)
{
    const int dpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
    double best = 0;
    for (double px = 9; px <= 30; px += 0.5) {
        QFont f = base;
        f.setPointSizeF(px * 72.0 / dpi);
        const QImage ref = drawn(word, f);
        const InkMask m = inkMask(ref, ref.rect());
        if (m.w == 0 || qAbs(m.w - screen.w) > 3 || qAbs(m.h - screen.h) > 3)
            continue;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::max(best, std::min(covered(screen, m, dx, dy), covered(m, screen, -dx, -dy)));
    }
    return best;
}

} // namespace

TEST(WriterPath, TypeEnglishAndThaanaUndoRedoSaveAndReopenInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "xmodmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString runtime = scratch.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No welcome centre over the window.
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Notes.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ASSERT_TRUE(x.mapKeys(Thaana)) << "no spare keys for the Thaana letters";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("MIREVO_SHARE_DIR"), shareDir());
    env.insert(QStringLiteral("MIREVO_TEST_OPEN_LOG"), openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };

    // Starts the program on the document and waits until it shows it.
    auto startProgram = [&](int opened) -> QString {
        x.mirevo.setProcessEnvironment(env);
        x.mirevo.setWorkingDirectory(home);
        dieWithParent(x.mirevo);
        x.mirevo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo"), {doc});
        if (!x.mirevo.waitForStarted(60000))
            return QStringLiteral("mirevo did not start");
        if (!pollUntil(120000, [&] { return readFile(openLog).count('\n') == opened; }))
            return QStringLiteral("mirevo did not open the document");
        QString window;
        pollUntil(120000, [&] {
            window = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^%1$").arg(Caption)}).section(u'\n', 0, 0);
            return !window.isEmpty() || x.mirevo.state() == QProcess::NotRunning;
        });
        if (window.isEmpty())
            return QStringLiteral("no window appeared");
        // Keys go to the main window, not to whatever is under the pointer.
        if (x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isNull())
            return QStringLiteral("the window did not take the focus");
        // The opened tab places its caret by a queued call.
        x.settledScreenshot();
        return {};
    };
    auto type = [&](const QString &text, int delayMs) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text}).isNull();
    };
    auto key = [&](const QString &k) { return !x.xdotool({QStringLiteral("key"), k}).isNull(); };
    auto savedAs = [&](const QString &expected) {
        pollUntil(120000, [&] { return composeParagraph(doc) == expected; });
        return composeParagraph(doc);
    };

    const QString started = startProgram(1);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    // English, a pause that closes the typing step, then Thaana (typed
    // slowly: xdotool drops fast non-Latin keys).
    ASSERT_TRUE(type(English, 80));
    const QImage englishOnly = x.settledScreenshot();
    ASSERT_TRUE(type(QStringLiteral(" ") + Thaana, 200));
    const QImage withThaana = x.settledScreenshot();
    ASSERT_FALSE(englishOnly.isNull());
    ASSERT_FALSE(withThaana.isNull());

    // Undo takes back the Thaana step only; saving shows what is left.
    ASSERT_TRUE(key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    EXPECT_EQ(savedAs(English), English) << programOutput();
    const QImage undone = x.settledScreenshot();

    // Redo brings it back, and the save holds both languages.
    ASSERT_TRUE(key(QStringLiteral("ctrl+y")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    const QString both = English + u' ' + Thaana;
    EXPECT_EQ(savedAs(both), both) << programOutput();
    const QImage redone = x.settledScreenshot();

    // The Thaana word on screen: where typing it changed the picture, right
    // of the English (which moves a little as the line grows taller).
    const QRect line = changedArea(englishOnly, withThaana);
    ASSERT_FALSE(line.isNull()) << "typing Thaana changed nothing on the screen";
    EXPECT_LT(line.width(), 400);
    EXPECT_LT(line.height(), 80);
    const QRect english = inkBox(englishOnly, line);
    ASSERT_FALSE(english.isNull()) << "the English text is not drawn";
    const QRect word = inkBox(withThaana, QRect(QPoint(english.right() + 3, line.top()), line.bottomRight()));
    ASSERT_FALSE(word.isNull()) << "nothing is drawn after the English text";
    const QRect around = word.adjusted(-3, -3, 3, 3) & withThaana.rect();
    const int ink = inkIn(withThaana, around);
    EXPECT_GE(ink, 40) << "too little ink where the Thaana word is drawn";
    EXPECT_LT(inkIn(undone, around), ink / 5) << "the undone word is still drawn";
    EXPECT_EQ(inkIn(redone, around), ink) << "the redone word is drawn differently";
    EXPECT_EQ(inkIn(englishOnly, around), inkIn(undone, around));

    // Letters, not boxes: the ink has the shapes of the Thaana font's
    // glyphs. (The same check refuses the missing-glyph boxes.)
    const QFont thaanaFont(QStringLiteral("Mirevo Thaana"));
    const double asThaana = likeness(inkMask(withThaana, around), Thaana, thaanaFont);
    EXPECT_GE(asThaana, 0.8) << "the Thaana word on screen doesn't look like Thaana letters";
    QFont boxes(QStringLiteral("DejaVu Sans"));
    boxes.setStyleStrategy(QFont::NoFontMerging);
    boxes.setPixelSize(word.height());
    const double boxesAsThaana = likeness(inkMask(drawn(Thaana, boxes), QRect(0, 0, 400, 120)), Thaana, thaanaFont);
    EXPECT_LT(boxesAsThaana, 0.5);
    if (::testing::Test::HasFailure()) {
        const QString shot = QDir::tempPath() + QStringLiteral("/writer-path-failure.png");
        withThaana.save(shot);
        ADD_FAILURE() << "the screen with the Thaana word: " << shot.toStdString();
    }

    // Reopened, the document shows the same text in the same place.
    stop(x.mirevo);
    const QString html = ReadDocStreamText(doc, 1);
    const QString restarted = startProgram(2);
    ASSERT_TRUE(restarted.isEmpty()) << restarted.toStdString() << "\n" << programOutput();
    const QImage reopened = x.settledScreenshot();
    EXPECT_EQ(inkIn(reopened, around), ink);
    EXPECT_EQ(reopened.copy(around), withThaana.copy(around));
    EXPECT_EQ(ReadDocStreamText(doc, 1), html) << "opening the document changed it";
    EXPECT_EQ(composeParagraph(doc), both);
}

// The writer's whole path in the real program on a real X server (Xvfb):
// open a document from the command line, type English and Thaana, undo,
// redo, save, reopen; the screen shows Thaana letters, not boxes.

#include "services/FoundationFixture.h"
#include "shell/XSession.h"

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

const QString English = QStringLiteral("Hello world");
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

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

    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };

    // Starts the program on the document and waits until it shows it.
    auto startProgram = [&](int opened) {
        return x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == opened; });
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

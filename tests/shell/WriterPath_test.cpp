// The writer's whole path in the real program on a real X server (Xvfb):
// open a document from the command line, type English and Thaana, undo,
// redo, save, reopen; the screen shows Thaana letters, not boxes.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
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
    // Only the text area: the footer's word count changes too.
    const QRect textArea(0, 0, englishOnly.width(), englishOnly.height() / 2);
    const QRect line = changedArea(englishOnly.copy(textArea), withThaana.copy(textArea));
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

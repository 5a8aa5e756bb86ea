// Type assist in the real program on a real X server (Xvfb): press "Type",
// write sentences, save; begin one of them again and the box by the caret
// offers its continuation, picked with a digit; a word is completed. In a
// Dhivehi document typed on the Dhivehi keyboard, Thaana completions of
// the shipped word list show right-aligned with their numbers on the right.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "language/typeassist/TypeAssistFiles.h"
#include "language/typeassist/TypeAssistSuggester.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1400, ScreenH = 900;
// The grid's cell colours: the number column, and the even rows of the
// text column.
constexpr QRgb NumberCell = qRgb(0xEC, 0xF0, 0xFF), EvenTextCell = qRgb(0xFE, 0xFD, 0xE2);

// Where the grid shows: the boxes of its number column and of its text
// column's even rows (null while it is hidden).
struct ShownGrid
{
    QRect numbers, text;
    bool shown() const { return !numbers.isNull() && !text.isNull(); }
};

ShownGrid shownGrid(const QImage &img)
{
    return {colourBox(img, img.rect(), NumberCell), colourBox(img, img.rect(), EvenTextCell)};
}

// Which file stands at path and when it was last written: a save replaces
// the file, so this changes with every save.
QByteArray fileStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qlonglong(st.st_size));
}

} // namespace

TEST(TypeAssistEndToEnd, EnglishAndDhivehiSuggestionsInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString blanks = shareDir() + QStringLiteral("Templates/Blank Documents/");
    const QString notes = home + QStringLiteral("/Notes.QWDoc"), thaana = home + QStringLiteral("/Thaana.QWDoc");
    ASSERT_TRUE(QFile::copy(blanks + QStringLiteral("Left to Right.QWPlate"), notes));
    ASSERT_TRUE(QFile::copy(blanks + QStringLiteral("Right to Left.QWPlate"), thaana));
    for (const QString &doc : {notes, thaana})
        QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"), ScreenW, ScreenH);
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ASSERT_FALSE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("us,mv")}).isNull());

    const QProcessEnvironment env = x.programEnvironment(home, openLog);
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    const QString started = x.startMirevo(env, home, {notes}, [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << "\n" << programOutput();

    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text}).isNull();
    };
    auto keys = [&](const QStringList &ks) {
        const QStringList args = ks.value(0) == QLatin1String("keydown")
                                     ? ks
                                     : QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + ks;
        return !x.xdotool(args).isNull();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/type-assist-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };
    // The grid once the program has answered the last key: shown, or
    // (after the answer's time) not.
    auto gridAfterKeys = [&](bool wanted, QImage *shot) {
        ShownGrid g;
        pollUntil(30000, [&] {
            *shot = x.settledScreenshot();
            g = shownGrid(*shot);
            return g.shown() == wanted;
        });
        return g;
    };
    // Saves with the keys given and waits for the program to write the
    // file anew (a save replaces it); then its paragraph.
    auto saved = [&](const QString &doc, const QStringList &saveKeys) {
        const QByteArray before = fileStamp(doc);
        if (!keys(saveKeys))
            return QStringLiteral("<the keys were not sent>");
        if (!pollUntil(60000, [&] { return fileStamp(doc) != before; }))
            return QStringLiteral("<not saved>");
        return composeParagraph(doc);
    };
    const QStringList ctrlS{QStringLiteral("ctrl+s")};
    // Ctrl on the key of S (X key codes 37 and 39): on the Dhivehi keyboard
    // alone "s" is on no key, and xdotool would map it onto a spare key for
    // the moment of the press, which the program may read too late.
    const QStringList ctrlOnKeyOfS{QStringLiteral("keydown"), QStringLiteral("37"), QStringLiteral("key"),
                                   QStringLiteral("39"), QStringLiteral("keyup"), QStringLiteral("37")};
    const QFont uiFont = QApplication::font();

    // "Type" on the toolbar, found by its caption.
    const QImage start = x.settledScreenshot();
    const QRect typeButton = findWord(start, QRect(0, 35, ScreenW * 2 / 3, 30), QStringLiteral("Type"), uiFont);
    ASSERT_FALSE(typeButton.isNull()) << "no Type button: " << failureShot(start, "start");
    ASSERT_TRUE(click(typeButton.center()));
    ASSERT_TRUE(click(QPoint(400, 400)));  // into the text

    // Sentences written and saved are learnt.
    const QString sentences =
        QStringLiteral("The quick brown fox jumps over the lazy dog. The weather is fine on the 30th.");
    ASSERT_TRUE(type(sentences));
    ASSERT_EQ(saved(notes, ctrlS), sentences) << programOutput();

    // One of them begun again: its continuation below the caret's line,
    // right of the caret.
    QImage shot;
    ASSERT_TRUE(type(QStringLiteral(" The quick ")));
    ShownGrid g = gridAfterKeys(true, &shot);
    ASSERT_TRUE(g.shown()) << "no suggestions after a blank: " << failureShot(shot, "phrase");
    const QRect line = inkBox(shot, QRect(0, 110, ScreenW * 3 / 4, g.numbers.top() - 112));
    EXPECT_GT(g.numbers.top(), line.bottom()) << failureShot(shot, "phrase");
    EXPECT_GT(g.numbers.left(), line.right() + 20) << "the box is not by the caret: " << failureShot(shot, "phrase");
    EXPECT_LT(g.numbers.right(), g.text.left() + 2) << "numbers not on the left: " << failureShot(shot, "phrase");
    EXPECT_GE(likeness(inkMask(shot, g.text), QStringLiteral("brown fox"), uiFont), 0.6)
        << failureShot(shot, "phrase");
    // At a word's start digits are text, though phrases are on offer: a
    // number can be written.
    ASSERT_TRUE(type(QStringLiteral("12 ")));
    // A phrase is picked with the mouse.
    ASSERT_TRUE(type(QStringLiteral("The quick ")));
    g = gridAfterKeys(true, &shot);
    ASSERT_TRUE(g.shown()) << "no suggestions after a blank: " << failureShot(shot, "phrase-again");
    ASSERT_TRUE(click(g.text.center()));
    ASSERT_FALSE(gridAfterKeys(false, &shot).shown()) << "the box stayed: " << failureShot(shot, "picked");
    // A word completed with its digit.
    ASSERT_TRUE(type(QStringLiteral(" jumps ov")));
    g = gridAfterKeys(true, &shot);
    ASSERT_TRUE(g.shown()) << "no completions: " << failureShot(shot, "word");
    EXPECT_GE(likeness(inkMask(shot, g.text), QStringLiteral("over"), uiFont), 0.7) << failureShot(shot, "word");
    ASSERT_TRUE(type(QStringLiteral("1")));
    ASSERT_FALSE(gridAfterKeys(false, &shot).shown()) << "the box stayed: " << failureShot(shot, "completed");
    // Right after a digit a digit is text, though the number's
    // completions are on offer.
    ASSERT_TRUE(type(QStringLiteral(" 3")));
    g = gridAfterKeys(true, &shot);
    ASSERT_TRUE(g.shown()) << "no completions of 3: " << failureShot(shot, "number");
    ASSERT_TRUE(type(QStringLiteral("0!")));
    const QString english = sentences + QStringLiteral(" The quick 12 The quick brown fox jumps over 30!");
    EXPECT_EQ(saved(notes, ctrlS), english) << programOutput();

    // A Dhivehi document, handed over by a second start, typed on the
    // Dhivehi keyboard alone: the keys of d, i, v and e write the start of
    // "dhivehi".
    QProcess second;
    second.setProcessEnvironment(env);
    dieWithParent(second);
    second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mirevo"), {thaana});
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_TRUE(pollUntil(60000, [&] { return readFile(openLog).count('\n') == 2; }));
    ASSERT_FALSE(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("mv")}).isNull());
    x.settledScreenshot();
    ASSERT_TRUE(click(typeButton.center()));
    ASSERT_TRUE(click(QPoint(400, 400)));
    const QString prefix = QStringLiteral(u"\u078B\u07A8\u0788\u07AC");
    // X key codes of a pc105 keyboard (evdev): d, i, v, e.
    ASSERT_TRUE(keys({QStringLiteral("40"), QStringLiteral("31"), QStringLiteral("55"), QStringLiteral("26")}));
    g = gridAfterKeys(true, &shot);
    ASSERT_TRUE(g.shown()) << "no Thaana completions: " << failureShot(shot, "thaana");
    // What the shipped word list gives for these letters.
    const QString folder = shareDir() + QStringLiteral("typeassist/");
    const QString iso = QStringLiteral("div");
    const QStringList expected = patengsugwordthrdExecute(
        {TypeAssistFiles::NgramsPath(folder, iso), TypeAssistFiles::WordsPath(folder, iso),
         TypeAssistFiles::WordsEnciphered(iso), true},
        prefix, nullptr);
    ASSERT_FALSE(expected.isEmpty());
    // Numbers on the right, the first word right-aligned in its cell and in
    // the Thaana font.
    EXPECT_GT(g.numbers.left(), g.text.right() - 2) << "numbers not on the right: " << failureShot(shot, "thaana");
    const QRect firstRow(g.text.left(), g.text.top(), g.text.width(), 30);
    const QRect ink = inkBox(shot, firstRow);
    ASSERT_FALSE(ink.isNull()) << failureShot(shot, "thaana");
    EXPECT_GT(ink.right(), firstRow.right() - 12) << "not right-aligned: " << failureShot(shot, "thaana");
    EXPECT_GT(ink.left(), firstRow.left() + 12) << failureShot(shot, "thaana");
    EXPECT_GE(likeness(inkMask(shot, ink), expected.first(), QFont(QStringLiteral("Mirevo Thaana"))), 0.7)
        << "not the first completion in Thaana: " << failureShot(shot, "thaana");
    // Picked with the 1 key of the Dhivehi keyboard.
    ASSERT_TRUE(keys({QStringLiteral("10")}));
    ASSERT_FALSE(gridAfterKeys(false, &shot).shown()) << "the box stayed: " << failureShot(shot, "thaana-picked");
    EXPECT_EQ(saved(thaana, ctrlOnKeyOfS), expected.first()) << programOutput();
    // A number after a blank, on the keys of 1 and 2 and again of 3 and 0:
    // text, whatever the box offers.
    ASSERT_TRUE(keys({QStringLiteral("space"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("space"),
                      QStringLiteral("12"), QStringLiteral("19")}));
    x.settledScreenshot();
    EXPECT_EQ(saved(thaana, ctrlOnKeyOfS), expected.first() + QStringLiteral(" 12 30")) << programOutput();
}

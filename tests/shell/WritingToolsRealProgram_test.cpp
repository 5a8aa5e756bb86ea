// The compose page's smaller tools in the real program on a real X server
// (Xvfb): the footer's word count and frequent words, "cr" and Enter in
// the help box playing the list tour with the help character, Full Screen
// and Esc back with the editor's undo history, Split View on and off, and
// "Word Count" from the message list's menu.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1600, ScreenH = 1000; // XSession's screen
// Whole phrases: words part only at wide gaps.
const WordSearch PhraseSearch{.gap = 12};
const QString Sentence = QStringLiteral("The cat and the dog. The cat sat on the mat with the dog, and the cat ran.");

} // namespace

TEST(WordCountEndToEnd, HelpTourFullScreenSplitViewAndWordCountInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Words.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    const QString started = x.startMirevo(x.programEnvironment(home, openLog), home, {doc},
                                          [&] { return readFile(openLog).count('\n') == 1; });
    ASSERT_TRUE(started.isEmpty()) << started.toStdString()
                                   << QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString();

    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}).isNull();
    };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + ks)
                    .isNull();
    };
    auto click = [&](const QPoint &p, int button = 1) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QString::number(button)})
                    .isNull();
    };
    auto awayMouse = [&] { x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")}); };
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/writing-tools-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };
    // Polls screenshots until `seen` holds for one; that screenshot (or the
    // last one taken) in *img.
    auto waitForScreen = [&](QImage *img, const std::function<bool(const QImage &)> &seen, int ms = 60000) {
        return pollUntil(ms, [&] {
            *img = x.screenshot();
            return !img->isNull() && seen(*img);
        });
    };
    auto savedParagraph = [&](const QString &wanted) {
        QString saved;
        pollUntil(60000, [&] {
            saved = composeParagraph(doc);
            return saved == wanted;
        });
        return saved;
    };
    const QFont uiFont = QApplication::font();
    const QRect toolbar(0, 30, ScreenW / 2, 40);
    const QRect footer(0, ScreenH - 75, ScreenW / 2, 42);
    QImage img;

    // The footer counts the text and lists its frequent words once typing
    // pauses: "cat" and "dog", not "The" (a summary word in any case).
    ASSERT_TRUE(type(Sentence));
    awayMouse();
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) {
        return !findWord(s, footer, QStringLiteral("Word Count: 18 words"), uiFont, nullptr, PhraseSearch).isNull()
            && !findWord(s, footer, QStringLiteral("Frequent words: cat, dog"), uiFont, nullptr, PhraseSearch).isNull();
    })) << "footer: " << failureShot(img, "footer");

    // The help box completes "cr" to "create a list"; Enter plays the list
    // tour: the character near the screen's lower right says "Hello", then
    // stands by the List button and names it.
    const QImage start = x.settledScreenshot();
    const QRect lowerRight(ScreenW - 300, ScreenH - 100, 300, 100);
    const QRect prompt = findWord(start, lowerRight, QStringLiteral("How do I ... ?"), uiFont, nullptr, PhraseSearch);
    ASSERT_FALSE(prompt.isNull()) << "no help box: " << failureShot(start, "start");
    ASSERT_TRUE(click(prompt.center()));
    awayMouse();
    // "cr" alone names no tour: only the completed "create a list" plays
    // the list tour.
    ASSERT_TRUE(type(QStringLiteral("cr")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    const QRgb balloon = qRgb(255, 255, 225), figure = qRgb(52, 120, 200);
    // The character and its balloon saying `line` in an area of the screen.
    auto says = [&](const QImage &s, const QRect &area, const QString &line) {
        const QRect inside = colourBox(s, area, balloon).adjusted(3, 3, -3, -3);
        return pixelsOf(s, area, figure) > 300 && inside.width() > 20
            && !findWord(s, inside, line, uiFont, nullptr, PhraseSearch).isNull();
    };
    const QRect corner(ScreenW - 400, ScreenH - 400, 400, 400);
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) { return says(s, corner, QStringLiteral("Hello")); }))
        << "no character saying Hello: " << failureShot(img, "hello");
    const QRect top(0, 0, ScreenW, 200);
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) {
        return says(s, top, QStringLiteral("Insert lists using the list button"));
    })) << "the character did not show the List button: " << failureShot(img, "list-button");
    // The tour ends by itself and gives the editor the focus.
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) { return pixelsOf(s, s.rect(), figure) == 0; }, 120000))
        << "the character stayed: " << failureShot(img, "tour-end");

    // Full Screen: the editor fills the screen; "x" typed there, Esc brings
    // it home, and its undo history came with it.
    const QImage beforeFull = x.settledScreenshot();
    const QRect fullButton = findWord(beforeFull, toolbar, QStringLiteral("Full Screen"), uiFont);
    ASSERT_FALSE(fullButton.isNull()) << "no Full Screen button: " << failureShot(beforeFull, "toolbar");
    ASSERT_TRUE(click(fullButton.center()));
    awayMouse();
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) {
        return findWord(s, toolbar, QStringLiteral("Full Screen"), uiFont).isNull()
            && !findWord(s, QRect(ScreenW - 400, ScreenH - 150, 400, 150), QStringLiteral("Press ESCape to return to normal"),
                         uiFont, nullptr, PhraseSearch)
                    .isNull();
    })) << "not full screen: " << failureShot(img, "full-screen");
    ASSERT_TRUE(type(QStringLiteral("x")));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) {
        return !findWord(s, toolbar, QStringLiteral("Full Screen"), uiFont).isNull();
    })) << "the editor did not come home: " << failureShot(img, "home");
    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    EXPECT_EQ(savedParagraph(QStringLiteral("x") + Sentence), QStringLiteral("x") + Sentence);
    ASSERT_TRUE(keys({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")}));
    EXPECT_EQ(savedParagraph(Sentence), Sentence);

    // Split View: a frozen copy above the editor on #FEFFF2; what is typed
    // later shows only in the editor; the copy goes when released.
    // Split View is the button after Full Screen.
    QRect splitButton;
    for (const QRect &w : words(x.settledScreenshot(), toolbar))
        if (w.left() > fullButton.right() && (splitButton.isNull() || w.left() < splitButton.left()))
            splitButton = w;
    ASSERT_FALSE(splitButton.isNull());
    ASSERT_TRUE(click(splitButton.center()));
    awayMouse();
    const QRgb copyBackground = qRgb(254, 255, 242);
    const QRect compose(0, 70, ScreenW - 250, ScreenH - 150);
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) { return pixelsOf(s, compose, copyBackground) > 100000; }))
        << "no copy: " << failureShot(img, "split");
    ASSERT_TRUE(type(QStringLiteral("zebra ")));
    const QImage split = x.settledScreenshot();
    // The copy: the rows of its background colour.
    int copyTop = -1, copyBottom = -1;
    for (int y = compose.top(); y <= compose.bottom(); ++y)
        if ((split.pixel(ScreenW / 2, y) & 0xffffff) == (copyBackground & 0xffffff)) {
            copyTop = copyTop < 0 ? y : copyTop;
            copyBottom = y;
        }
    ASSERT_GE(copyBottom - copyTop, 150) << failureShot(split, "split");
    // The first word of the copy and of the editor below it.
    auto firstWord = [&](const QRect &area) {
        QRect first;
        for (const QRect &w : words(split, area))
            if (w.height() >= 6 && (first.isNull() || w.top() < first.top() - 4
                                    || (qAbs(w.top() - first.top()) <= 4 && w.left() < first.left())))
                first = w;
        return first;
    };
    const QFont textFont(QStringLiteral("DejaVu Sans"));
    const QRect copied = firstWord(QRect(48, copyTop, 1000, copyBottom - copyTop - 4));
    const QRect edited = firstWord(QRect(48, copyBottom + 8, 1000, 120));
    EXPECT_GE(likeness(inkMask(split, copied), QStringLiteral("The"), textFont), 0.7)
        << "the copy does not hold the text as it was: " << failureShot(split, "split");
    EXPECT_GE(likeness(inkMask(split, edited), QStringLiteral("zebra"), textFont), 0.7)
        << "not typed into the editor: " << failureShot(split, "split");
    ASSERT_TRUE(click(splitButton.center()));
    awayMouse();
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) { return pixelsOf(s, compose, copyBackground) == 0; }))
        << "the copy stayed: " << failureShot(img, "split-off");

    // "Word Count" in the message list's menu reports the count there.
    const QPoint messages(prompt.center().x(), prompt.top() - 70);
    // Its only item, chosen with the keys.
    ASSERT_TRUE(click(messages, 3));
    x.settledScreenshot();
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    awayMouse();
    const QRect list(ScreenW - 260, messages.y() - 80, 260, 160);
    EXPECT_TRUE(waitForScreen(&img, [&](const QImage &s) {
        return !findWord(s, list, QStringLiteral("19 words"), uiFont).isNull()
            || !findWord(s, list, QStringLiteral(u"\u25CF 19 words"), uiFont).isNull();
    })) << "no count reported: " << failureShot(img, "word-count");
}

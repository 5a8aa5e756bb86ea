// Lists in the real program on a real X server (Xvfb): in an English
// document the Lists button, "1, 2, 3..", three items typed, the second
// nested with Tab, the list ended with Enter twice; in a Dhivehi document a
// Thaana numbering typed with Thaana keys. The markers show on the Compose
// page, save with the document and come back when it is reopened.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>


using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1600; // XSession's screen
const QString Dhivehi = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bas = QStringLiteral(u"\u0784\u07A6\u0790\u07B0");

// The first word of each line of an area (the rightmost in right-to-left
// text), top to bottom.
QList<QRect> lineStarts(const QImage &img, const QRect &area, bool rtl)
{
    QList<QRect> out;
    for (const QRect &w : words(img, area)) {
        // Words under 4 pixels high are dropped, so specks and stray dots cannot become a line of
        // their own.
        if (w.height() < 4)
            continue;
        // Two words are on the same line when their vertical centres are less than 6 pixels apart:
        // centres at 100 and 104 share a line, centres at 100 and 106 do not.
        auto same = std::find_if(out.begin(), out.end(), [&](const QRect &r) {
            return qAbs(r.center().y() - w.center().y()) < 6;
        });
        // A line keeps only its first word: the leftmost one, or the rightmost one when `rtl` is
        // set. A later word replaces the kept one when it lies further towards the line's start.
        if (same == out.end())
            out << w;
        else if (rtl ? w.right() > same->right() : w.left() < same->left())
            *same = w;
    }
    // The lines are sorted by their top edge, so index 0 is the topmost line whatever order
    // words() gave.
    std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return out;
}

} // namespace

TEST(ListsEndToEnd, NumberedNestedAndThaanaListsInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("lists");
    run.typeDelayMs = 80;
    const QString english = run.home + QStringLiteral("/List.QWDoc");
    const QString dhivehi = run.home + QStringLiteral("/Dhivehi.QWDoc");
    const QString plates = shareDir() + QStringLiteral("Templates/Blank Documents/");
    // Both documents start as copies of the blank templates. The permissions are then set to owner
    // read and write, so the program can save over the copies whatever mode the templates have.
    ASSERT_TRUE(QFile::copy(plates + QStringLiteral("Left to Right.QWPlate"), english));
    ASSERT_TRUE(QFile::copy(plates + QStringLiteral("Right to Left.QWPlate"), dhivehi));
    for (const QString &f : {english, dhivehi})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString display = run.startDisplay(Dhivehi + Bas);
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    // Polls stream 1 of the document for up to 60 seconds until it holds `wanted`. A read that
    // throws, as with a file still being written, counts as not yet. The last text read is
    // returned even on timeout, so a failing EXPECT prints what was actually saved.
    auto savedStream = [&](const QString &doc, const QString &wanted) {
        QString saved;
        pollUntil(60000, [&] {
            try {
                saved = ReadDocStreamText(doc, 1);
            } catch (...) {
                return false;
            }
            return saved.contains(wanted);
        });
        return saved;
    };
    const QFont textFont(QStringLiteral("DejaVu Sans"));
    const QFont thaanaFont(QStringLiteral("Mirevo Thaana"));
    // The strip from y 30 to 70 across the left half of the screen (800 pixels), where the List
    // button is searched.
    const QRect toolbar(0, 30, ScreenW / 2, 40);
    // Opens the picker under the Lists button and clicks row `row` of its
    // numberings.
    auto chooseNumbering = [&](int row, const char *shotName) -> std::string {
        const QImage start = run.x.settledScreenshot();
        const QRect button = findWord(start, toolbar, QStringLiteral("List"), run.uiFont);
        if (button.isNull())
            return "no List button: " + run.failure(start, shotName);
        if (!run.click(button.center()))
            return "xdotool failed";
        const QImage open = run.x.settledScreenshot();
        // The picker's caption is looked for just under the button, in a 300 by 60 box starting 80
        // pixels left of it.
        const QRect label = findWord(open, QRect(button.left() - 80, button.bottom(), 300, 60),
                                     QStringLiteral("Numberings"), run.uiFont);
        if (label.isNull())
            return "no picker: " + run.failure(open, shotName);
        // Cells of 41 pixels below the column captions.
        if (!run.click(QPoint(label.center().x(), label.bottom() + 30 + 41 * row)))
            return "xdotool failed";
        return {};
    };

    // English: 1. first / a. second / 2. third, then an ordinary paragraph.
    ASSERT_TRUE(run.start({english}, 1).isEmpty()) << run.output().toStdString();
    ASSERT_EQ(chooseNumbering(0, "english-picker"), "");
    ASSERT_TRUE(run.type(QStringLiteral("first")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(run.type(QStringLiteral("second")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(run.type(QStringLiteral("third")));
    // Up, Home and Tab indent the second item one level. Down and End go back to the end of the
    // third item. The first Return makes an empty item and the second Return ends the list, so
    // "after" becomes an ordinary paragraph.
    ASSERT_TRUE(run.keys({QStringLiteral("Up"), QStringLiteral("Home"), QStringLiteral("Tab"), QStringLiteral("Down"),
                      QStringLiteral("End"), QStringLiteral("Return"), QStringLiteral("Return")}));
    ASSERT_TRUE(run.type(QStringLiteral("after")));
    // The pointer is moved to the screen's corner, away from the compose area, before each
    // screenshot that is read.
    run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage typed = run.x.settledScreenshot();
    // The compose view below the toolbar, inside its border.
    const QRect compose(50, 72, ScreenW / 2, 220);
    const QList<QRect> lines = lineStarts(typed, compose, false);
    ASSERT_GE(lines.size(), 4) << "lines: " << run.failure(typed, "english");
    const char *const markers[] = {"1.", "a.", "2."};
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(likeness(inkMask(typed, lines[i]), QString::fromLatin1(markers[i]), textFont), 0.7)
            << markers[i] << ": " << run.failure(typed, "english");
    // The nested item's marker must start more than 10 pixels right of the first marker. The third
    // item must be back within 4 pixels of the first, and "after" must start left of the first
    // marker, having no list indent.
    EXPECT_GT(lines[1].left(), lines[0].left() + 10) << "the second item is not nested";
    EXPECT_LT(qAbs(lines[2].left() - lines[0].left()), 4);
    EXPECT_LT(lines[3].left(), lines[0].left()) << "the list did not end";

    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    // ">after" appears only once the text typed last has been saved.
    const QString saved = savedStream(english, QStringLiteral(">after"));
    EXPECT_TRUE(saved.contains(QStringLiteral(
        "<div id=\"listcover\" dir=\"ltr\" olist=\"1\" lvl=\"1\" lstart=\"1\" ltype=\"1\" lseperator=\".\">"
        "<p bval=\"1.\" listitem=\"1\">first</p>"
        "<div id=\"listcover\" dir=\"ltr\" olist=\"1\" lvl=\"2\" lstart=\"1\" ltype=\"2\" lseperator=\".\">"
        "<p bval=\"a.\" listitem=\"1\">second</p></div><p bval=\"2.\" listitem=\"1\">third</p></div>"
        "<p dir=\"ltr\" name=\"parablock\">after")))
        << saved.toStdString();
    run.quit();
    ASSERT_TRUE(run.start({english}, 2).isEmpty()) << run.output().toStdString();
    run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage reopened = run.x.settledScreenshot();
    const QList<QRect> again = lineStarts(reopened, compose, false);
    ASSERT_GE(again.size(), 2) << run.failure(reopened, "english-reopened");
    EXPECT_GE(likeness(inkMask(reopened, again[1]), QStringLiteral("a."), textFont), 0.7)
        << run.failure(reopened, "english-reopened");
    // Opening and showing the document must leave stream 1 exactly as the save wrote it.
    EXPECT_EQ(ReadDocStreamText(english, 1), saved) << "opening the document changed it";
    run.quit();

    // Dhivehi: a Thaana numbering.
    ASSERT_TRUE(run.start({dhivehi}, 3).isEmpty()) << run.output().toStdString();
    // Row 1 of the picker is the Thaana numbering checked below.
    ASSERT_EQ(chooseNumbering(1, "dhivehi-picker"), "");
    ASSERT_TRUE(run.type(Dhivehi, 200));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(run.type(Bas, 200));
    run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage thaana = run.x.settledScreenshot();
    // The right-hand part of the compose area (x from 533 to 1333, y from 72 to 222), where
    // right-to-left lines begin.
    const QRect right(ScreenW / 3, 72, ScreenW / 2, 150);
    const QList<QRect> thaanaLines = lineStarts(thaana, right, true);
    ASSERT_GE(thaanaLines.size(), 2) << "lines: " << run.failure(thaana, "dhivehi");
    // In right-to-left text the marker is the rightmost word, which lineStarts keeps for each
    // line.
    EXPECT_GE(likeness(inkMask(thaana, thaanaLines[0]), QStringLiteral(u"\u0780."), thaanaFont), 0.7)
        << "no Thaana marker: " << run.failure(thaana, "dhivehi");
    EXPECT_GE(likeness(inkMask(thaana, thaanaLines[1]), QStringLiteral(u"\u0781."), thaanaFont), 0.7)
        << "no Thaana marker: " << run.failure(thaana, "dhivehi");
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    // The second Thaana item was typed last, so its presence in stream 1 marks a finished save.
    const QString savedDv = savedStream(dhivehi, Bas);
    EXPECT_TRUE(savedDv.contains(QStringLiteral(u"<p bval=\"\u0780.\" listitem=\"1\">") + Dhivehi))
        << savedDv.toStdString();
    EXPECT_TRUE(savedDv.contains(QStringLiteral(u"<p bval=\"\u0781.\" listitem=\"1\">") + Bas))
        << savedDv.toStdString();
    run.quit();
    ASSERT_TRUE(run.start({dhivehi}, 4).isEmpty()) << run.output().toStdString();
    EXPECT_EQ(ReadDocStreamText(dhivehi, 1), savedDv) << "opening the document changed it";
}

// Lists in the real program on a real X server (Xvfb): in an English
// document the Lists button, "1, 2, 3..", three items typed, the second
// nested with Tab, the list ended with Enter twice; in a Dhivehi document a
// Thaana numbering typed with Thaana keys. The markers show on the Compose
// page, save with the document and come back when it is reopened.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Caption = QStringLiteral("Tarvol Mirevo 2011");
constexpr int ScreenW = 1600; // XSession's screen
const QString Dhivehi = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bas = QStringLiteral(u"\u0784\u07A6\u0790\u07B0");

// The first word of each line of an area (the rightmost in right-to-left
// text), top to bottom.
QList<QRect> lineStarts(const QImage &img, const QRect &area, bool rtl)
{
    QList<QRect> out;
    for (const QRect &w : words(img, area)) {
        if (w.height() < 4)
            continue;
        auto same = std::find_if(out.begin(), out.end(), [&](const QRect &r) {
            return qAbs(r.center().y() - w.center().y()) < 6;
        });
        if (same == out.end())
            out << w;
        else if (rtl ? w.right() > same->right() : w.left() < same->left())
            *same = w;
    }
    std::sort(out.begin(), out.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return out;
}

} // namespace

TEST(ListsEndToEnd, NumberedNestedAndThaanaListsInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool", "xmodmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString runtime = scratch.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString english = home + QStringLiteral("/List.QWDoc");
    const QString dhivehi = home + QStringLiteral("/Dhivehi.QWDoc");
    const QString plates = shareDir() + QStringLiteral("Templates/Blank Documents/");
    ASSERT_TRUE(QFile::copy(plates + QStringLiteral("Left to Right.QWPlate"), english));
    ASSERT_TRUE(QFile::copy(plates + QStringLiteral("Right to Left.QWPlate"), dhivehi));
    for (const QString &f : {english, dhivehi})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ASSERT_TRUE(x.mapKeys(Dhivehi + Bas)) << "no spare keys for the Thaana letters";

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
    auto startProgram = [&](const QString &doc, int opened) -> QString {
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
        if (x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isNull())
            return QStringLiteral("the window did not take the focus");
        x.settledScreenshot();
        return {};
    };
    auto type = [&](const QString &text, int delayMs = 80) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text}).isNull();
    };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + ks).isNull();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/lists-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };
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
    const QFont uiFont = QApplication::font();
    const QFont textFont(QStringLiteral("DejaVu Sans"));
    const QFont thaanaFont(QStringLiteral("Mirevo Thaana"));
    const QRect toolbar(0, 30, ScreenW / 2, 40);
    // Opens the picker under the Lists button and clicks row `row` of its
    // numberings.
    auto chooseNumbering = [&](int row, const char *shotName) -> std::string {
        const QImage start = x.settledScreenshot();
        const QRect button = findWord(start, toolbar, QStringLiteral("List"), uiFont);
        if (button.isNull())
            return "no List button: " + failureShot(start, shotName);
        if (!click(button.center()))
            return "xdotool failed";
        const QImage open = x.settledScreenshot();
        const QRect label = findWord(open, QRect(button.left() - 80, button.bottom(), 300, 60),
                                     QStringLiteral("Numberings"), uiFont);
        if (label.isNull())
            return "no picker: " + failureShot(open, shotName);
        // Cells of 41 pixels below the column captions.
        if (!click(QPoint(label.center().x(), label.bottom() + 30 + 41 * row)))
            return "xdotool failed";
        return {};
    };

    // English: 1. first / a. second / 2. third, then an ordinary paragraph.
    ASSERT_TRUE(startProgram(english, 1).isEmpty()) << programOutput();
    ASSERT_EQ(chooseNumbering(0, "english-picker"), "");
    ASSERT_TRUE(type(QStringLiteral("first")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(type(QStringLiteral("second")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(type(QStringLiteral("third")));
    ASSERT_TRUE(keys({QStringLiteral("Up"), QStringLiteral("Home"), QStringLiteral("Tab"), QStringLiteral("Down"),
                      QStringLiteral("End"), QStringLiteral("Return"), QStringLiteral("Return")}));
    ASSERT_TRUE(type(QStringLiteral("after")));
    x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage typed = x.settledScreenshot();
    // The compose view below the toolbar, inside its border.
    const QRect compose(50, 72, ScreenW / 2, 220);
    const QList<QRect> lines = lineStarts(typed, compose, false);
    ASSERT_GE(lines.size(), 4) << "lines: " << failureShot(typed, "english");
    const char *const markers[] = {"1.", "a.", "2."};
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(likeness(inkMask(typed, lines[i]), QString::fromLatin1(markers[i]), textFont), 0.7)
            << markers[i] << ": " << failureShot(typed, "english");
    EXPECT_GT(lines[1].left(), lines[0].left() + 10) << "the second item is not nested";
    EXPECT_LT(qAbs(lines[2].left() - lines[0].left()), 4);
    EXPECT_LT(lines[3].left(), lines[0].left()) << "the list did not end";

    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    const QString saved = savedStream(english, QStringLiteral(">after"));
    EXPECT_TRUE(saved.contains(QStringLiteral(
        "<div id=\"listcover\" dir=\"ltr\" olist=\"1\" lvl=\"1\" lstart=\"1\" ltype=\"1\" lseperator=\".\">"
        "<p bval=\"1.\" listitem=\"1\">first</p>"
        "<div id=\"listcover\" dir=\"ltr\" olist=\"1\" lvl=\"2\" lstart=\"1\" ltype=\"2\" lseperator=\".\">"
        "<p bval=\"a.\" listitem=\"1\">second</p></div><p bval=\"2.\" listitem=\"1\">third</p></div>"
        "<p dir=\"ltr\" name=\"parablock\">after")))
        << saved.toStdString();
    stop(x.mirevo);
    ASSERT_TRUE(startProgram(english, 2).isEmpty()) << programOutput();
    x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage reopened = x.settledScreenshot();
    const QList<QRect> again = lineStarts(reopened, compose, false);
    ASSERT_GE(again.size(), 2) << failureShot(reopened, "english-reopened");
    EXPECT_GE(likeness(inkMask(reopened, again[1]), QStringLiteral("a."), textFont), 0.7)
        << failureShot(reopened, "english-reopened");
    EXPECT_EQ(ReadDocStreamText(english, 1), saved) << "opening the document changed it";
    stop(x.mirevo);

    // Dhivehi: a Thaana numbering.
    ASSERT_TRUE(startProgram(dhivehi, 3).isEmpty()) << programOutput();
    ASSERT_EQ(chooseNumbering(1, "dhivehi-picker"), "");
    ASSERT_TRUE(type(Dhivehi, 200));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(type(Bas, 200));
    x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage thaana = x.settledScreenshot();
    const QRect right(ScreenW / 3, 72, ScreenW / 2, 150);
    const QList<QRect> thaanaLines = lineStarts(thaana, right, true);
    ASSERT_GE(thaanaLines.size(), 2) << "lines: " << failureShot(thaana, "dhivehi");
    EXPECT_GE(likeness(inkMask(thaana, thaanaLines[0]), QStringLiteral(u"\u0780."), thaanaFont), 0.7)
        << "no Thaana marker: " << failureShot(thaana, "dhivehi");
    EXPECT_GE(likeness(inkMask(thaana, thaanaLines[1]), QStringLiteral(u"\u0781."), thaanaFont), 0.7)
        << "no Thaana marker: " << failureShot(thaana, "dhivehi");
    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    const QString savedDv = savedStream(dhivehi, Bas);
    EXPECT_TRUE(savedDv.contains(QStringLiteral(u"<p bval=\"\u0780.\" listitem=\"1\">") + Dhivehi))
        << savedDv.toStdString();
    EXPECT_TRUE(savedDv.contains(QStringLiteral(u"<p bval=\"\u0781.\" listitem=\"1\">") + Bas))
        << savedDv.toStdString();
    stop(x.mirevo);
    ASSERT_TRUE(startProgram(dhivehi, 4).isEmpty()) << programOutput();
    EXPECT_EQ(ReadDocStreamText(dhivehi, 1), savedDv) << "opening the document changed it";
}

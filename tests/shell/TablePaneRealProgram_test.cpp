// The Table pane in the real program on a real X server (Xvfb): open the
// Table item, type numbers, a Thaana word and a formula, Sum, Update; click
// into the inserted table, change a number, Update; save, reopen. The grid
// and the document show Thaana letters, and the saved table keeps its
// formulas.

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
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

} // namespace

TEST(TablePaneEndToEnd, BuildUpdateReloadSaveAndReopenInTheRealProgram)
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
    const QString doc = home + QStringLiteral("/Table.QWDoc");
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
        if (x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isNull())
            return QStringLiteral("the window did not take the focus");
        x.settledScreenshot();
        return {};
    };
    auto type = [&](const QString &text, int delayMs = 80) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text}).isNull();
    };
    auto key = [&](const QString &k) { return !x.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), k}).isNull(); };
    auto keys = [&](const QStringList &ks) {
        return !x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + ks).isNull();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    const QFont uiFont = QApplication::font();
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/table-pane-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };

    ASSERT_TRUE(startProgram(1).isEmpty()) << programOutput();
    const QImage start = x.settledScreenshot();

    // The Table item of the side bar, found by its caption.
    const QRect side(ScreenW * 6 / 10, 40, ScreenW * 4 / 10 - 1, 400);
    const QRect header = findWord(start, side, QStringLiteral("Table"), uiFont);
    ASSERT_FALSE(header.isNull()) << "no Table item in the side bar: " << failureShot(start, "start");
    ASSERT_TRUE(click(header.center()));
    const QImage opened = x.settledScreenshot();
    const QRect pane(ScreenW / 3, header.bottom(), ScreenW * 2 / 3 - 1, 420);
    const QRect update = findWord(opened, pane, QStringLiteral("Update"), uiFont);
    const QRect sum = findWord(opened, pane, QStringLiteral("Sum"), uiFont);
    ASSERT_FALSE(update.isNull() || sum.isNull()) << "the pane's buttons: " << failureShot(opened, "opened");

    // The grid has the keys: A1 10, A2 20, B1 the Thaana word, C1 =A1*2;
    // then A1:A2 selected and summed into A3.
    ASSERT_TRUE(type(QStringLiteral("10")));
    ASSERT_TRUE(keys({QStringLiteral("Return"), QStringLiteral("Down")}));
    ASSERT_TRUE(type(QStringLiteral("20")));
    ASSERT_TRUE(keys({QStringLiteral("Return"), QStringLiteral("Up"), QStringLiteral("Right")}));
    ASSERT_TRUE(type(Thaana, 200));
    ASSERT_TRUE(keys({QStringLiteral("Return"), QStringLiteral("Right")}));
    ASSERT_TRUE(type(QStringLiteral("=A1*2")));
    ASSERT_TRUE(keys({QStringLiteral("Return"), QStringLiteral("Left"), QStringLiteral("Left"),
                      QStringLiteral("shift+Down")}));
    ASSERT_TRUE(click(sum.center()));
    const QImage grid = x.settledScreenshot();
    const QRect gridArea(pane.left(), sum.bottom() + 25, pane.width(), 120);
    double thaanaInGrid = 0;
    findWord(grid, gridArea, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaInGrid);
    EXPECT_GE(thaanaInGrid, 0.7) << "no Thaana letters in the grid: " << failureShot(grid, "grid");
    EXPECT_FALSE(findWord(grid, gridArea, QStringLiteral("30.00"), uiFont).isNull())
        << "no sum in the grid: " << failureShot(grid, "grid");

    ASSERT_TRUE(click(update.center()));
    const QImage inserted = x.settledScreenshot();
    // The compose view, left of the widened side panel.
    const QRect compose(0, 60, update.left() - 100, 500);
    const QRect table = changedArea(grid.copy(compose), inserted.copy(compose)).translated(compose.topLeft());
    ASSERT_FALSE(table.isNull()) << "Update inserted nothing: " << failureShot(inserted, "inserted");
    double thaanaInDocument = 0;
    findWord(inserted, table, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaInDocument);
    EXPECT_GE(thaanaInDocument, 0.7) << "no Thaana letters in the document: " << failureShot(inserted, "inserted");
    const QRect twenty = findWord(inserted, table, QStringLiteral("20"), uiFont);
    ASSERT_FALSE(twenty.isNull()) << failureShot(inserted, "inserted");

    // Into the table: the pane takes it; A1 becomes 15 through the formula
    // bar (right of the address box, above the buttons), and Update.
    ASSERT_TRUE(click(twenty.center()));
    x.settledScreenshot();
    ASSERT_TRUE(click(QPoint(update.right() + 300, update.top() - 14)));
    ASSERT_TRUE(key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(type(QStringLiteral("15")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(click(update.center()));
    auto pointerAway = [&] { x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")}); };
    pointerAway();
    const QImage updated = x.settledScreenshot();
    EXPECT_FALSE(findWord(updated, table.adjusted(-40, -10, 40, 10), QStringLiteral("35.00"), uiFont).isNull())
        << "the document table was not updated: " << failureShot(updated, "updated");

    // Save from the document; the saved table keeps its formulas.
    ASSERT_TRUE(click(twenty.center()));
    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, 1);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("35.00"));
    });
    EXPECT_TRUE(saved.contains(QStringLiteral("formula=\"=SUM(A1:A2)\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("formula=\"=A1*2\">30.00<"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(Thaana)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("id=\"testtable\""))) << saved.toStdString();

    // Reopened: the same docstream, the table on the screen with its Thaana.
    stop(x.mirevo);
    ASSERT_TRUE(startProgram(2).isEmpty()) << programOutput();
    pointerAway();
    const QImage reopened = x.settledScreenshot();
    EXPECT_FALSE(findWord(reopened, table, QStringLiteral("35.00"), uiFont).isNull()) << failureShot(reopened, "reopened");
    EXPECT_EQ(ReadDocStreamText(doc, 1), saved) << "opening the document changed it";
    double thaanaReopened = 0;
    findWord(reopened, table, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaReopened);
    EXPECT_GE(thaanaReopened, 0.7) << failureShot(reopened, "reopened");
}

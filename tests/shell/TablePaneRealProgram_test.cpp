// The Table pane in the real program on a real X server (Xvfb): open the
// Table item, type numbers, a Thaana word and a formula, Sum, Update; click
// into the inserted table, change a number, Update; save, reopen. The grid
// and the document show Thaana letters, and the saved table keeps its
// formulas.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1600; // XSession's screen
const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

} // namespace

TEST(TablePaneEndToEnd, BuildUpdateReloadSaveAndReopenInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("table-pane");
    run.typeDelayMs = 80;
    const QString doc = run.home + QStringLiteral("/Table.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString started = run.launch({doc}, Thaana);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QImage start = run.x.settledScreenshot();

    // The Table item of the side bar, found by its caption.
    const QRect side(ScreenW * 6 / 10, 40, ScreenW * 4 / 10 - 1, 400);
    const QRect header = findWord(start, side, QStringLiteral("Table"), run.uiFont);
    ASSERT_FALSE(header.isNull()) << "no Table item in the side bar: " << run.failure(start, "start");
    ASSERT_TRUE(run.click(header.center()));
    const QImage opened = run.x.settledScreenshot();
    const QRect pane(ScreenW / 3, header.bottom(), ScreenW * 2 / 3 - 1, 420);
    const QRect update = findWord(opened, pane, QStringLiteral("Update"), run.uiFont);
    const QRect sum = findWord(opened, pane, QStringLiteral("Sum"), run.uiFont);
    ASSERT_FALSE(update.isNull() || sum.isNull()) << "the pane's buttons: " << run.failure(opened, "opened");

    // The grid has the keys: A1 10, A2 20, B1 the Thaana word, C1 =A1*2;
    // then A1:A2 selected and summed into A3.
    ASSERT_TRUE(run.type(QStringLiteral("10")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return"), QStringLiteral("Down")}));
    ASSERT_TRUE(run.type(QStringLiteral("20")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return"), QStringLiteral("Up"), QStringLiteral("Right")}));
    ASSERT_TRUE(run.type(Thaana, 200));
    ASSERT_TRUE(run.keys({QStringLiteral("Return"), QStringLiteral("Right")}));
    ASSERT_TRUE(run.type(QStringLiteral("=A1*2")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return"), QStringLiteral("Left"), QStringLiteral("Left"),
                      QStringLiteral("shift+Down")}));
    ASSERT_TRUE(run.click(sum.center()));
    const QImage grid = run.x.settledScreenshot();
    const QRect gridArea(pane.left(), sum.bottom() + 25, pane.width(), 120);
    double thaanaInGrid = 0;
    findWord(grid, gridArea, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaInGrid);
    EXPECT_GE(thaanaInGrid, 0.7) << "no Thaana letters in the grid: " << run.failure(grid, "grid");
    EXPECT_FALSE(findWord(grid, gridArea, QStringLiteral("30.00"), run.uiFont).isNull())
        << "no sum in the grid: " << run.failure(grid, "grid");

    ASSERT_TRUE(run.click(update.center()));
    const QImage inserted = run.x.settledScreenshot();
    // The compose view, left of the widened side panel.
    const QRect compose(0, 60, update.left() - 100, 500);
    const QRect table = changedArea(grid.copy(compose), inserted.copy(compose)).translated(compose.topLeft());
    ASSERT_FALSE(table.isNull()) << "Update inserted nothing: " << run.failure(inserted, "inserted");
    double thaanaInDocument = 0;
    findWord(inserted, table, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaInDocument);
    EXPECT_GE(thaanaInDocument, 0.7) << "no Thaana letters in the document: " << run.failure(inserted, "inserted");
    const QRect twenty = findWord(inserted, table, QStringLiteral("20"), run.uiFont);
    ASSERT_FALSE(twenty.isNull()) << run.failure(inserted, "inserted");

    // Into the table: the pane takes it; A1 becomes 15 through the formula
    // bar (right of the address box, above the buttons), and Update.
    ASSERT_TRUE(run.click(twenty.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.click(QPoint(update.right() + 300, update.top() - 14)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(run.type(QStringLiteral("15")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(run.click(update.center()));
    auto pointerAway = [&] { run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")}); };
    pointerAway();
    const QImage updated = run.x.settledScreenshot();
    EXPECT_FALSE(findWord(updated, table.adjusted(-40, -10, 40, 10), QStringLiteral("35.00"), run.uiFont).isNull())
        << "the document table was not updated: " << run.failure(updated, "updated");

    // Save from the document; the saved table keeps its formulas.
    ASSERT_TRUE(run.click(twenty.center()));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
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
    run.quit();
    ASSERT_TRUE(run.start({doc}, 2).isEmpty()) << run.output().toStdString();
    pointerAway();
    const QImage reopened = run.x.settledScreenshot();
    EXPECT_FALSE(findWord(reopened, table, QStringLiteral("35.00"), run.uiFont).isNull()) << run.failure(reopened, "reopened");
    EXPECT_EQ(ReadDocStreamText(doc, 1), saved) << "opening the document changed it";
    double thaanaReopened = 0;
    findWord(reopened, table, Thaana, QFont(QStringLiteral("Mirevo Thaana")), &thaanaReopened);
    EXPECT_GE(thaanaReopened, 0.7) << run.failure(reopened, "reopened");
}

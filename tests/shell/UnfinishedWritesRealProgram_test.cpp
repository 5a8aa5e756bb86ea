// What a killed write leaves, in the real program on a real X server
// (Xvfb): a PDF export to a folder of no document is killed just before its
// new file would take the target's name; the hidden new file stays behind,
// and the next start of the program removes it, wherever it is.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QStringList hiddenIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*~save-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(UnfinishedWritesEndToEnd, AKilledPdfExportLeavesNothingAfterTheNextStart)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("unfinished");
    const QString doc = run.home + QStringLiteral("/Newsletter.QWDoc");
    writeTestDocument(doc, QStringLiteral("Newsletter"), QStringLiteral("<P dir=ltr>Issue one</P>"));
    const QString desktop = run.home + QStringLiteral("/Desktop");
    ASSERT_TRUE(QDir().mkpath(desktop));
    const QString pdf = desktop + QStringLiteral("/newsletter.pdf");
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    const QProcessEnvironment plain = run.env;
    run.env.insert(QStringLiteral("MIREVO_TEST_KILL_AT"), QStringLiteral("synced"));
    run.env.insert(QStringLiteral("MIREVO_TEST_KILL_FOR"), QStringLiteral("/newsletter.pdf"));
    ASSERT_EQ(run.start({doc}), QString());

    // File, Export, PDF; the name typed into the save dialog.
    QImage shot = run.shot("start");
    const QRect fileTab = run.tab(shot, QStringLiteral("File"));
    ASSERT_FALSE(fileTab.isNull()) << run.failure(shot, "tabs");
    ASSERT_TRUE(run.click(fileTab.center()));
    shot = run.shot("filepage");
    const QRect exportButton = findWord(shot, shot.rect(), QStringLiteral("Export"), run.uiFont);
    ASSERT_FALSE(exportButton.isNull()) << run.failure(shot, "filepage");
    ASSERT_TRUE(run.click(exportButton.center()));
    shot = run.shot("sheet");
    const QRect pdfButton = findWord(shot, shot.rect(), QStringLiteral("PDF"), run.uiFont);
    ASSERT_FALSE(pdfButton.isNull()) << run.failure(shot, "sheet");
    ASSERT_TRUE(run.click(pdfButton.center()));
    run.shot("dialog");
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(run.type(pdf, 20));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));

    // Killed with its new file written and synced, before the rename.
    ASSERT_TRUE(run.x.mirevo.waitForFinished(60000)) << run.failure(run.x.screenshot(), "not-killed");
    EXPECT_EQ(run.x.mirevo.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    const QStringList left = hiddenIn(desktop);
    ASSERT_EQ(left.size(), 1) << left.join(u',').toStdString();
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".newsletter.pdf.~save-")));
    EXPECT_GT(QFileInfo(desktop + u'/' + left.first()).size(), 0);

    // Started again: the start-up sweep removes it.
    run.env = plain;
    ASSERT_EQ(run.x.startMirevo(run.env, run.home, {}, [] { return true; }), QString()) << run.output().toStdString();
    EXPECT_TRUE(pollUntil(30000, [&] { return hiddenIn(desktop).isEmpty(); }))
        << hiddenIn(desktop).join(u',').toStdString() << run.failure(run.x.screenshot(), "restarted");
    EXPECT_EQ(readFile(run.dataFolder + QStringLiteral("unfinished-writes.txt")), QByteArray());
    run.quit();
}

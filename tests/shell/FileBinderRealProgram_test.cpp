// The file binder and the recovery options in the real program on a real X
// server (Xvfb): on the File page of a saved document a file is added
// through the open dialog, commented, saved out under a new name and
// removed; then, after an autosave, the program is killed, started again,
// the unsaved file is opened from the start page and "Delete This" closes
// its tab and leaves no recovery file.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocBinderStore.h"
#include "docframe/lifecycle/RecoveryList.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QList<BinderFile> binderOf(const QString &doc)
{
    try {
        return ReadBinderFiles(doc);
    } catch (...) {
        return {};
    }
}

} // namespace

TEST(FileBinderEndToEnd, AddCommentSaveOutRemoveThenDeleteARecoveredCopyInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("binder");
    run.typeDelayMs = 40;
    const QString doc = run.home + QStringLiteral("/Binder.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray notesBytes("attached notes\n");
    const QString notes = run.home + QStringLiteral("/notes.txt");
    writeFile(notes, notesBytes);
    const QString recovered = run.home + QStringLiteral("/Documents/Mirevo Recovered Documents/");
    const QString display = run.startDisplay();
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    run.env.insert(QStringLiteral("MIREVO_AUTOSAVE_SECONDS"), QStringLiteral("2"));
    const QRect pageTabs(0, 0, 300, 30);

    ASSERT_EQ(run.start({doc}), QString());

    // The File page and its binder.
    QImage shot = run.x.settledScreenshot();
    const QRect fileTab = findWord(shot, pageTabs, QStringLiteral("File"), run.uiFont);
    ASSERT_FALSE(fileTab.isNull()) << run.failure(shot, "tabs");
    ASSERT_TRUE(run.click(fileTab.center()));
    shot = run.x.settledScreenshot();
    const QRect comment = findWord(shot, QRect(800, 400, 800, 200), QStringLiteral("Comment"), run.uiFont);
    ASSERT_FALSE(comment.isNull()) << run.failure(shot, "binder");
    // The binder's buttons stand in a row above its grid.
    const QRect buttons(800, comment.top() - 45, 800, 40);
    const QRect add = findWord(shot, buttons, QStringLiteral("Add File"), run.uiFont);
    ASSERT_FALSE(add.isNull()) << run.failure(shot, "binder");
    const QPoint firstRow(comment.center().x(), comment.center().y() + 25);

    // Add File through the open dialog.
    ASSERT_TRUE(run.click(add.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(notes));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(pollUntil(20000, [&] { return binderOf(doc).size() == 1; })) << run.failure(run.x.screenshot(), "added");
    EXPECT_EQ(binderOf(doc).at(0).filename, QStringLiteral("notes.txt"));
    EXPECT_EQ(binderOf(doc).at(0).data, notesBytes);

    // A comment.
    ASSERT_TRUE(run.doubleClick(firstRow));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("Quarterly figures")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(pollUntil(20000, [&] {
        const QList<BinderFile> files = binderOf(doc);
        return files.size() == 1 && files.at(0).comment == QStringLiteral("Quarterly figures");
    })) << run.failure(run.x.screenshot(), "comment");

    // Save Out under a new name.
    shot = run.x.settledScreenshot();
    const QRect saveOut = findWord(shot, buttons, QStringLiteral("Save Out"), run.uiFont);
    ASSERT_FALSE(saveOut.isNull()) << run.failure(shot, "save-out");
    ASSERT_TRUE(run.click(firstRow));
    ASSERT_TRUE(run.click(saveOut.center()));
    run.x.settledScreenshot();
    // The dialog proposes the stored name, selected: typing replaces it.
    ASSERT_TRUE(run.type(QStringLiteral("copy of notes.txt")));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    const QString out = run.home + QStringLiteral("/Documents/copy of notes.txt");
    ASSERT_TRUE(pollUntil(20000, [&] { return readFile(out) == notesBytes; })) << run.failure(run.x.screenshot(), "saved-out");

    // Remove File.
    shot = run.x.settledScreenshot();
    const QRect remove = findWord(shot, buttons, QStringLiteral("Remove File"), run.uiFont);
    ASSERT_FALSE(remove.isNull()) << run.failure(shot, "remove");
    ASSERT_TRUE(run.click(firstRow));
    ASSERT_TRUE(run.click(remove.center()));
    ASSERT_TRUE(pollUntil(20000, [&] { return binderOf(doc).isEmpty(); })) << run.failure(run.x.screenshot(), "removed");

    // Unsaved work, autosaved, then the program is killed.
    shot = run.x.settledScreenshot();
    const QRect composeTab = findWord(shot, pageTabs, QStringLiteral("Compose"), run.uiFont);
    ASSERT_FALSE(composeTab.isNull()) << run.failure(shot, "compose-tab");
    ASSERT_TRUE(run.click(composeTab.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.click(QPoint(400, 140)));
    ASSERT_TRUE(run.type(QStringLiteral("Work after the last save")));
    QString copy;
    ASSERT_TRUE(pollUntil(30000, [&] {
        for (const QString &f : QDir(recovered).entryList({QStringLiteral("Auto saved version of *.QWDoc")}, QDir::Files)) {
            try {
                if (ReadDocStreamText(recovered + f, 1).contains(QStringLiteral("Work after the last save"))) {
                    copy = recovered + f;
                    return true;
                }
            } catch (...) {
            }
        }
        return false;
    })) << "no autosave";
    run.x.mirevo.kill();
    run.x.mirevo.waitForFinished(10000);
    ASSERT_TRUE(QFileInfo::exists(copy));

    // Started again: the unsaved file is offered and opens with its options.
    ASSERT_EQ(run.x.startMirevo(run.env, run.home, {}, [] { return true; }), QString()) << run.output().toStdString();
    shot = run.x.settledScreenshot();
    const QRect unsaved = findWord(shot, QRect(0, 0, 400, 40), QStringLiteral("Unsaved Files"), run.uiFont);
    ASSERT_FALSE(unsaved.isNull()) << run.failure(shot, "start-page");
    // Its first item's page picture.
    ASSERT_TRUE(run.doubleClick(QPoint(unsaved.left() + 100, unsaved.bottom() + 200)));
    const QRect options(0, 60, 1600, 50);
    QRect deleteThis;
    ASSERT_TRUE(pollUntil(30000, [&] {
        shot = run.x.settledScreenshot();
        deleteThis = findWord(shot, options, QStringLiteral("Delete This"), run.uiFont);
        return !deleteThis.isNull();
    })) << run.failure(shot, "options");
    ASSERT_TRUE(run.click(deleteThis.center()));

    // The copy and its line are gone, and so is the tab.
    ASSERT_TRUE(pollUntil(20000, [&] { return !QFileInfo::exists(copy); })) << run.failure(run.x.screenshot(), "deleted");
    EXPECT_TRUE(RecoveryList::load(recovered + QStringLiteral("ADRList.tmd")).entries().isEmpty());
    shot = run.x.settledScreenshot();
    // The start page is on view again, with no question asked.
    EXPECT_FALSE(findWord(shot, QRect(0, 0, 400, 40), QStringLiteral("Unsaved Files"), run.uiFont).isNull())
        << "the tab is still there: " << run.failure(shot, "closed");
    EXPECT_EQ(run.x.mirevo.state(), QProcess::Running);
    stop(run.x.mirevo);
}

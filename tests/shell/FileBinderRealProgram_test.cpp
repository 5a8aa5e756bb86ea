// The file binder and the recovery options in the real program on a real X
// server (Xvfb): on the File page of a saved document a file is added
// through the open dialog, commented, saved out under a new name and
// removed; then, after an autosave, the program is killed, started again,
// the unsaved file is opened from the start page and "Delete This" closes
// its tab and leaves no recovery file.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/DocBinderStore.h"
#include "docframe/lifecycle/RecoveryList.h"

#include <gtest/gtest.h>

#include <QApplication>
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
    for (const char *tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Binder.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray notesBytes("attached notes\n");
    const QString notes = home + QStringLiteral("/notes.txt");
    writeFile(notes, notesBytes);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));
    const QString recovered = home + QStringLiteral("/Documents/Mirevo Recovered Documents/");

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    QProcessEnvironment env = x.programEnvironment(home, openLog);
    env.insert(QStringLiteral("MIREVO_AUTOSAVE_SECONDS"), QStringLiteral("2"));
    auto programOutput = [&] { return QString::fromLocal8Bit(x.mirevo.readAllStandardError()).toStdString(); };
    auto click = [&](const QPoint &p, int times = 1) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                           QStringLiteral("--repeat"), QString::number(times), QStringLiteral("1")})
                    .isNull();
    };
    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}).isNull();
    };
    auto key = [&](const QString &k) { return !x.xdotool({QStringLiteral("key"), k}).isNull(); };
    auto failureShot = [&](const QImage &img, const char *name) {
        const QString shot = QDir::tempPath() + QStringLiteral("/binder-%1.png").arg(QString::fromLatin1(name));
        img.save(shot);
        return shot.toStdString();
    };
    const QFont uiFont = QApplication::font();
    const QRect pageTabs(0, 0, 300, 30);

    ASSERT_EQ(x.startMirevo(env, home, {doc}, [&] { return readFile(openLog).count('\n') == 1; }), QString())
        << programOutput();

    // The File page and its binder.
    QImage shot = x.settledScreenshot();
    const QRect fileTab = findWord(shot, pageTabs, QStringLiteral("File"), uiFont);
    ASSERT_FALSE(fileTab.isNull()) << failureShot(shot, "tabs");
    ASSERT_TRUE(click(fileTab.center()));
    shot = x.settledScreenshot();
    const QRect comment = findWord(shot, QRect(800, 400, 800, 200), QStringLiteral("Comment"), uiFont);
    ASSERT_FALSE(comment.isNull()) << failureShot(shot, "binder");
    // The binder's buttons stand in a row above its grid.
    const QRect buttons(800, comment.top() - 45, 800, 40);
    const QRect add = findWord(shot, buttons, QStringLiteral("Add File"), uiFont);
    ASSERT_FALSE(add.isNull()) << failureShot(shot, "binder");
    const QPoint firstRow(comment.center().x(), comment.center().y() + 25);

    // Add File through the open dialog.
    ASSERT_TRUE(click(add.center()));
    x.settledScreenshot();
    ASSERT_TRUE(type(notes));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(pollUntil(20000, [&] { return binderOf(doc).size() == 1; })) << failureShot(x.screenshot(), "added");
    EXPECT_EQ(binderOf(doc).at(0).filename, QStringLiteral("notes.txt"));
    EXPECT_EQ(binderOf(doc).at(0).data, notesBytes);

    // A comment.
    ASSERT_TRUE(click(firstRow, 2));
    x.settledScreenshot();
    ASSERT_TRUE(type(QStringLiteral("Quarterly figures")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(pollUntil(20000, [&] {
        const QList<BinderFile> files = binderOf(doc);
        return files.size() == 1 && files.at(0).comment == QStringLiteral("Quarterly figures");
    })) << failureShot(x.screenshot(), "comment");

    // Save Out under a new name.
    shot = x.settledScreenshot();
    const QRect saveOut = findWord(shot, buttons, QStringLiteral("Save Out"), uiFont);
    ASSERT_FALSE(saveOut.isNull()) << failureShot(shot, "save-out");
    ASSERT_TRUE(click(firstRow));
    ASSERT_TRUE(click(saveOut.center()));
    x.settledScreenshot();
    // The dialog proposes the stored name, selected: typing replaces it.
    ASSERT_TRUE(type(QStringLiteral("copy of notes.txt")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    const QString out = home + QStringLiteral("/Documents/copy of notes.txt");
    ASSERT_TRUE(pollUntil(20000, [&] { return readFile(out) == notesBytes; })) << failureShot(x.screenshot(), "saved-out");

    // Remove File.
    shot = x.settledScreenshot();
    const QRect remove = findWord(shot, buttons, QStringLiteral("Remove File"), uiFont);
    ASSERT_FALSE(remove.isNull()) << failureShot(shot, "remove");
    ASSERT_TRUE(click(firstRow));
    ASSERT_TRUE(click(remove.center()));
    ASSERT_TRUE(pollUntil(20000, [&] { return binderOf(doc).isEmpty(); })) << failureShot(x.screenshot(), "removed");

    // Unsaved work, autosaved, then the program is killed.
    shot = x.settledScreenshot();
    const QRect composeTab = findWord(shot, pageTabs, QStringLiteral("Compose"), uiFont);
    ASSERT_FALSE(composeTab.isNull()) << failureShot(shot, "compose-tab");
    ASSERT_TRUE(click(composeTab.center()));
    x.settledScreenshot();
    ASSERT_TRUE(click(QPoint(400, 140)));
    ASSERT_TRUE(type(QStringLiteral("Work after the last save")));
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
    x.mirevo.kill();
    x.mirevo.waitForFinished(10000);
    ASSERT_TRUE(QFileInfo::exists(copy));

    // Started again: the unsaved file is offered and opens with its options.
    ASSERT_EQ(x.startMirevo(env, home, {}, [] { return true; }), QString()) << programOutput();
    shot = x.settledScreenshot();
    const QRect unsaved = findWord(shot, QRect(0, 0, 400, 40), QStringLiteral("Unsaved Files"), uiFont);
    ASSERT_FALSE(unsaved.isNull()) << failureShot(shot, "start-page");
    // Its first item's page picture.
    ASSERT_TRUE(click(QPoint(unsaved.left() + 100, unsaved.bottom() + 200), 2));
    const QRect options(0, 60, 1600, 50);
    QRect deleteThis;
    ASSERT_TRUE(pollUntil(30000, [&] {
        shot = x.settledScreenshot();
        deleteThis = findWord(shot, options, QStringLiteral("Delete This"), uiFont);
        return !deleteThis.isNull();
    })) << failureShot(shot, "options");
    ASSERT_TRUE(click(deleteThis.center()));

    // The copy and its line are gone, and so is the tab.
    ASSERT_TRUE(pollUntil(20000, [&] { return !QFileInfo::exists(copy); })) << failureShot(x.screenshot(), "deleted");
    EXPECT_TRUE(RecoveryList::load(recovered + QStringLiteral("ADRList.tmd")).entries().isEmpty());
    shot = x.settledScreenshot();
    // The start page is on view again, with no question asked.
    EXPECT_FALSE(findWord(shot, QRect(0, 0, 400, 40), QStringLiteral("Unsaved Files"), uiFont).isNull())
        << "the tab is still there: " << failureShot(shot, "closed");
    EXPECT_EQ(x.mirevo.state(), QProcess::Running);
    stop(x.mirevo);
}

// The compose objects in the real program on a real X server (Xvfb): a
// table through the Table button's size picker, a picture placeholder,
// find and replace in the Find and Replace pane, a bookmark on the strip,
// a top margin note, a clip recalled with F5; save, reopen, and the
// document's streams come back unchanged.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

} // namespace

TEST(ComposeObjectsEndToEnd, TablePictureFindBookmarkMarginNoteAndClipInTheRealProgram)
{
    for (const char *tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString runtime = scratch.path() + QStringLiteral("/run");
    const QString userData = home + QStringLiteral("/.local/share/Tarvol/Mirevo/");
    QDir().mkpath(runtime);
    QDir().mkpath(userData);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(userData + QStringLiteral("wc.txt"), "WC off\r\n");
    // The writer's clips: one with the shortcut "sig".
    {
        SqliteDatabase clips(userData + QStringLiteral("clippings.xdb"), SqliteDatabase::ReadWriteCreate);
        clips.exec(QStringLiteral("CREATE TABLE clips (clip TEXT, clipdisplay TEXT, shortcut TEXT);"));
        clips.exec(QStringLiteral("insert into clips values ('<b>Kind regards</b>', 'Kind regards', 'sig');"));
    }
    const QString doc = home + QStringLiteral("/Objects.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString openLog = scratch.file(QStringLiteral("opened.log"));

    XSession x(scratch.path() + QStringLiteral("/fb"));
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();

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
                                QStringLiteral("^Tarvol Mirevo 2011$")}).section(u'\n', 0, 0);
            return !window.isEmpty() || x.mirevo.state() == QProcess::NotRunning;
        });
        if (window.isEmpty())
            return QStringLiteral("no window appeared");
        if (x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isNull())
            return QStringLiteral("the window did not take the focus");
        x.settledScreenshot();
        return {};
    };
    auto type = [&](const QString &text) {
        return !x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}).isNull();
    };
    auto key = [&](const QString &k) {
        return !x.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), k}).isNull();
    };
    auto click = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")}).isNull();
    };
    auto moveTo = [&](const QPoint &p) {
        return !x.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}).isNull();
    };
    const QFont uiFont = QApplication::font();
    auto shot = [&](const QImage &img, const char *name) {
        const QString path = QDir::tempPath() + QStringLiteral("/compose-objects-%1.png").arg(QString::fromLatin1(name));
        img.save(path);
        return path.toStdString();
    };

    ASSERT_TRUE(startProgram(1).isEmpty()) << programOutput();
    const QImage start = x.settledScreenshot();
    // The compose tool bar's buttons and the side bar's items, by caption.
    const QRect toolbar(0, 25, 800, 80);
    const QRect tableButton = findWord(start, toolbar, QStringLiteral("Table"), uiFont);
    const QRect pictureButton = findWord(start, toolbar, QStringLiteral("Picture"), uiFont);
    const QRect marginButton = findWord(start, toolbar, QStringLiteral("Margins"), uiFont);
    ASSERT_FALSE(tableButton.isNull() || pictureButton.isNull() || marginButton.isNull()) << shot(start, "start");
    const QRect side(800, 60, 799, 300);

    // A table of two rows and three columns from the picker, "Cell" in A1.
    ASSERT_TRUE(click(QPoint(400, 300)));
    ASSERT_TRUE(type(QStringLiteral("Objects")));
    const QImage beforePicker = x.settledScreenshot();
    ASSERT_TRUE(click(tableButton.center()));
    const QImage withPicker = x.settledScreenshot();
    const QRect picker = changedArea(beforePicker, withPicker);
    ASSERT_FALSE(picker.isNull()) << "no picker: " << shot(withPicker, "picker");
    // The grid's top-left corner: where its grey lines start.
    auto gridGrey = [&](int gx, int gy) { return withPicker.pixelColor(gx, gy) == QColor(192, 192, 192); };
    QPoint grid(-1, -1);
    for (int gy = picker.top(); gy <= picker.bottom() && grid.x() < 0; ++gy)
        for (int gx = picker.left(); gx <= picker.right() - 60; ++gx)
            if (gridGrey(gx, gy) && gridGrey(gx + 30, gy) && gridGrey(gx + 60, gy)) {
                grid = QPoint(gx, gy);
                break;
            }
    ASSERT_GE(grid.x(), 0) << shot(withPicker, "picker");
    // 17-pixel cells: the third column of the second row.
    const QPoint cell(grid.x() + 2 * 17 + 8, grid.y() + 1 * 17 + 8);
    ASSERT_TRUE(moveTo(cell - QPoint(5, 5)));
    ASSERT_TRUE(moveTo(cell));
    // The size the picker shows: the box of its marked cells.
    const QImage hovered = x.settledScreenshot();
    QRect markedCells;
    for (int gy = picker.top(); gy <= picker.bottom(); ++gy)
        for (int gx = picker.left(); gx <= picker.right(); ++gx)
            if (hovered.pixelColor(gx, gy) == QColor(235, 240, 250))
                markedCells |= QRect(gx, gy, 1, 1);
    const int shownColumns = (markedCells.width() + 8) / 17, shownRows = (markedCells.height() + 8) / 17;
    ASSERT_GT(shownColumns * shownRows, 1) << shot(hovered, "hovered");
    ASSERT_TRUE(click(cell));
    x.settledScreenshot();
    ASSERT_TRUE(type(QStringLiteral("Cell")));

    // The picture placeholder after the table; writing goes on after it.
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(click(pictureButton.center()));
    x.settledScreenshot();
    ASSERT_TRUE(type(QStringLiteral("The cat sat. The cat ran.")));

    // Find and Replace: the first Replace finds, the second replaces. (The
    // side panel may have changed its width meanwhile.)
    const QImage beforeFind = x.settledScreenshot();
    const QRect findItem = findWord(beforeFind, side, QStringLiteral("Find and Replace"), uiFont);
    ASSERT_FALSE(findItem.isNull()) << shot(beforeFind, "beforefind");

    ASSERT_TRUE(click(findItem.center()));
    const QImage pane = x.settledScreenshot();
    const QRect paneArea(800, findItem.bottom(), 799, 200);
    const QRect findLabel = findWord(pane, paneArea, QStringLiteral("Find:"), uiFont);
    const QRect replaceLabel = findWord(pane, paneArea, QStringLiteral("Replace:"), uiFont);
    const QRect replaceButton = findWord(pane, QRect(800, replaceLabel.bottom() + 20, 799, 80), QStringLiteral("Replace"), uiFont);
    ASSERT_FALSE(findLabel.isNull() || replaceLabel.isNull() || replaceButton.isNull()) << shot(pane, "pane");
    ASSERT_TRUE(click(QPoint(replaceLabel.right() + 60, findLabel.center().y())));
    ASSERT_TRUE(type(QStringLiteral("cat")));
    ASSERT_TRUE(click(QPoint(replaceLabel.right() + 60, replaceLabel.center().y())));
    ASSERT_TRUE(type(QStringLiteral("dog")));
    ASSERT_TRUE(click(replaceButton.center()));
    ASSERT_TRUE(click(replaceButton.center()));
    const QImage replaced = x.settledScreenshot();

    // A bookmark at the selected second "cat": the strip left of the text.
    ASSERT_TRUE(click(QPoint(20, 700)));
    const QImage marked = x.settledScreenshot();
    const QRect strip(0, 100, 40, 200);
    EXPECT_EQ(inkIn(replaced, strip), 0) << shot(replaced, "replaced");
    EXPECT_GT(inkIn(marked, strip), 0) << "no bookmark button: " << shot(marked, "bookmark");

    // A top margin note, then the notes hidden again.
    ASSERT_TRUE(click(marginButton.center()));
    x.settledScreenshot();
    ASSERT_TRUE(type(QStringLiteral("Top note")));
    ASSERT_TRUE(click(marginButton.center()));
    x.settledScreenshot();

    // The clip for the typed shortcut.
    ASSERT_TRUE(click(QPoint(700, 900)));
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(type(QStringLiteral(" sig")));
    ASSERT_TRUE(key(QStringLiteral("F5")));
    const QImage done = x.settledScreenshot();

    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, DocStream::Compose);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("Kind regards"));
    });
    ASSERT_TRUE(saved.contains(QStringLiteral("Kind regards"))) << saved.toStdString() << shot(done, "done");
    EXPECT_EQ(saved.count(QStringLiteral("<TR"), Qt::CaseInsensitive), shownRows) << saved.toStdString();
    EXPECT_EQ(saved.count(QStringLiteral("<TD"), Qt::CaseInsensitive), shownRows * shownColumns) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral(">Cell"))) << saved.toStdString();
    // The placeholder, its picture kept with the document.
    EXPECT_TRUE(saved.contains(QStringLiteral("id=\"imagecover\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("DefaultWidth=\"210\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("The dog sat. The cat ran."))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral(" sig"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("qwdmarginblockcover"))) << saved.toStdString();
    const QString topNote = ReadDocStreamText(doc, DocStream::TopMarginNote);
    EXPECT_TRUE(topNote.contains(QStringLiteral("Top note"))) << topNote.toStdString();
    const QByteArray count = ReadDocStreamBytes(doc, DocStream::BookmarkCount);
    const QByteArray marks = ReadDocStreamBytes(doc, DocStream::Bookmarks);
    EXPECT_EQ(DecodeCountStream(count), 1);
    const QList<Bookmark> bookmarks = DecodeBookmarks(marks, 1);
    ASSERT_EQ(bookmarks.size(), 1);
    EXPECT_TRUE(bookmarks[0].text.contains(QStringLiteral("cat"))) << bookmarks[0].text.toStdString();

    // Reopened: opening changes none of the streams.
    stop(x.mirevo);
    ASSERT_TRUE(startProgram(2).isEmpty()) << programOutput();
    const QImage reopened = x.settledScreenshot();
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::Compose), saved);
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::TopMarginNote), topNote);
    EXPECT_EQ(ReadDocStreamBytes(doc, DocStream::BookmarkCount), count);
    EXPECT_EQ(ReadDocStreamBytes(doc, DocStream::Bookmarks), marks);
    // The bookmark's button is back on the strip.
    EXPECT_GT(inkIn(reopened, strip), 0) << shot(reopened, "reopened");
    stop(x.mirevo);
}

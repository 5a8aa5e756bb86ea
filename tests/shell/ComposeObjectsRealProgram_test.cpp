// The compose objects in the real program on a real X server (Xvfb): a
// table through the Table button's size picker, a picture placeholder,
// find and replace in the Find and Replace pane, a bookmark on the strip,
// a top margin note, a clip recalled with F5; save, reopen, and the
// document's streams come back unchanged.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace mirevo;
using namespace mirevo::test;

namespace {

} // namespace

TEST(ComposeObjectsEndToEnd, TablePictureFindBookmarkMarginNoteAndClipInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("compose-objects");
    run.typeDelayMs = 60;
    // The writer's clips: one with the shortcut "sig".
    {
        SqliteDatabase clips(run.dataFolder + QStringLiteral("clippings.xdb"), SqliteDatabase::ReadWriteCreate);
        clips.exec(QStringLiteral("CREATE TABLE clips (clip TEXT, clipdisplay TEXT, shortcut TEXT);"));
        clips.exec(QStringLiteral("insert into clips values ('<b>Kind regards</b>', 'Kind regards', 'sig');"));
    }
    const QString doc = run.home + QStringLiteral("/Objects.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Left to Right.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString started = run.launch({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QImage start = run.x.settledScreenshot();
    // The compose tool bar's buttons and the side bar's items, by caption.
    const QRect toolbar(0, 25, 800, 80);
    const QRect tableButton = findWord(start, toolbar, QStringLiteral("Table"), run.uiFont);
    const QRect pictureButton = findWord(start, toolbar, QStringLiteral("Picture"), run.uiFont);
    const QRect marginButton = findWord(start, toolbar, QStringLiteral("Margins"), run.uiFont);
    ASSERT_FALSE(tableButton.isNull() || pictureButton.isNull() || marginButton.isNull()) << run.failure(start, "start");
    const QRect side(800, 60, 799, 300);

    // A table of two rows and three columns from the picker, "Cell" in A1.
    ASSERT_TRUE(run.click(QPoint(400, 300)));
    ASSERT_TRUE(run.type(QStringLiteral("Objects")));
    const QImage beforePicker = run.x.settledScreenshot();
    ASSERT_TRUE(run.click(tableButton.center()));
    const QImage withPicker = run.x.settledScreenshot();
    const QRect picker = changedArea(beforePicker, withPicker);
    ASSERT_FALSE(picker.isNull()) << "no picker: " << run.failure(withPicker, "picker");
    // The grid's top-left corner: where its grey lines start.
    auto gridGrey = [&](int gx, int gy) { return withPicker.pixelColor(gx, gy) == QColor(192, 192, 192); };
    QPoint grid(-1, -1);
    for (int gy = picker.top(); gy <= picker.bottom() && grid.x() < 0; ++gy)
        for (int gx = picker.left(); gx <= picker.right() - 60; ++gx)
            if (gridGrey(gx, gy) && gridGrey(gx + 30, gy) && gridGrey(gx + 60, gy)) {
                grid = QPoint(gx, gy);
                break;
            }
    ASSERT_GE(grid.x(), 0) << run.failure(withPicker, "picker");
    // 17-pixel cells: the third column of the second row.
    const QPoint cell(grid.x() + 2 * 17 + 8, grid.y() + 1 * 17 + 8);
    ASSERT_TRUE(run.move(cell - QPoint(5, 5)));
    ASSERT_TRUE(run.move(cell));
    // The size the picker shows: the box of its marked cells.
    const QImage hovered = run.x.settledScreenshot();
    QRect markedCells;
    for (int gy = picker.top(); gy <= picker.bottom(); ++gy)
        for (int gx = picker.left(); gx <= picker.right(); ++gx)
            if (hovered.pixelColor(gx, gy) == QColor(235, 240, 250))
                markedCells |= QRect(gx, gy, 1, 1);
    const int shownColumns = (markedCells.width() + 8) / 17, shownRows = (markedCells.height() + 8) / 17;
    ASSERT_GT(shownColumns * shownRows, 1) << run.failure(hovered, "hovered");
    ASSERT_TRUE(run.click(cell));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("Cell")));

    // The picture placeholder after the table; writing goes on after it.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(run.click(pictureButton.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("The cat sat. The cat ran.")));

    // Find and Replace: the first Replace finds, the second replaces. (The
    // side panel may have changed its width meanwhile.)
    const QImage beforeFind = run.x.settledScreenshot();
    const QRect findItem = findWord(beforeFind, side, QStringLiteral("Find and Replace"), run.uiFont);
    ASSERT_FALSE(findItem.isNull()) << run.failure(beforeFind, "beforefind");

    ASSERT_TRUE(run.click(findItem.center()));
    const QImage pane = run.x.settledScreenshot();
    const QRect paneArea(800, findItem.bottom(), 799, 200);
    const QRect findLabel = findWord(pane, paneArea, QStringLiteral("Find:"), run.uiFont);
    const QRect replaceLabel = findWord(pane, paneArea, QStringLiteral("Replace:"), run.uiFont);
    const QRect replaceButton = findWord(pane, QRect(800, replaceLabel.bottom() + 20, 799, 80), QStringLiteral("Replace"), run.uiFont);
    ASSERT_FALSE(findLabel.isNull() || replaceLabel.isNull() || replaceButton.isNull()) << run.failure(pane, "pane");
    ASSERT_TRUE(run.click(QPoint(replaceLabel.right() + 60, findLabel.center().y())));
    ASSERT_TRUE(run.type(QStringLiteral("cat")));
    ASSERT_TRUE(run.click(QPoint(replaceLabel.right() + 60, replaceLabel.center().y())));
    ASSERT_TRUE(run.type(QStringLiteral("dog")));
    ASSERT_TRUE(run.click(replaceButton.center()));
    ASSERT_TRUE(run.click(replaceButton.center()));
    const QImage replaced = run.x.settledScreenshot();

    // A bookmark at the selected second "cat": the strip left of the text.
    ASSERT_TRUE(run.click(QPoint(20, 700)));
    const QImage marked = run.x.settledScreenshot();
    const QRect strip(0, 100, 40, 200);
    EXPECT_EQ(inkIn(replaced, strip), 0) << run.failure(replaced, "replaced");
    EXPECT_GT(inkIn(marked, strip), 0) << "no bookmark button: " << run.failure(marked, "bookmark");

    // A top margin note, then the notes hidden again.
    ASSERT_TRUE(run.click(marginButton.center()));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.type(QStringLiteral("Top note")));
    ASSERT_TRUE(run.click(marginButton.center()));
    run.x.settledScreenshot();

    // The clip for the typed shortcut.
    ASSERT_TRUE(run.click(QPoint(700, 900)));
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(run.type(QStringLiteral(" sig")));
    ASSERT_TRUE(run.keys({QStringLiteral("F5")}));
    const QImage done = run.x.settledScreenshot();

    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, DocStream::Compose);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("Kind regards"));
    });
    ASSERT_TRUE(saved.contains(QStringLiteral("Kind regards"))) << saved.toStdString() << run.failure(done, "done");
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
    run.quit();
    ASSERT_TRUE(run.start({doc}, 2).isEmpty()) << run.output().toStdString();
    const QImage reopened = run.x.settledScreenshot();
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::Compose), saved);
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::TopMarginNote), topNote);
    EXPECT_EQ(ReadDocStreamBytes(doc, DocStream::BookmarkCount), count);
    EXPECT_EQ(ReadDocStreamBytes(doc, DocStream::Bookmarks), marks);
    // The bookmark's button is back on the strip.
    EXPECT_GT(inkIn(reopened, strip), 0) << run.failure(reopened, "reopened");
    run.quit();
}

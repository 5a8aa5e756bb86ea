// The OCR page in a document frame: pictures, the region view, region
// files, and Process OCR on its worker inserting each region's text as an
// undo step of its own.
#include "OcrPageFixture.h"
#include "OcrTestPages.h"
#include "ocr/OcrPictureFiles.h"
#include "services/TempFileWithExt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <csignal>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A small page: two short lines at the top left and one lower right.
QImage smallPage()
{
    // A 600 × 400 white greyscale picture with one black row at y 30, x 20 to 199. Tests use its
    // size for the view's bounds and for clipping regions.
    QImage img(600, 400, QImage::Format_Grayscale8);
    img.fill(255);
    for (int x = 20; x < 200; ++x)
        img.setPixel(x, 30, qRgb(0, 0, 0));
    return img;
}

// Saves img into dir under name and returns the path. A failed write is reported as a test
// failure, but the path is still returned. A null format lets QImageWriter choose by the
// extension, and "tga" takes the hand-written path below.
QString savePicture(const ScratchDir &dir, const QString &name, const QImage &img, const char *format = nullptr)
{
    if (qstrcmp(format, "tga") == 0) {
        // Qt reads Targa but does not write it: 24-bit, uncompressed, top down.
        const QImage c = img.convertToFormat(QImage::Format_RGB32);
        // The 18-byte Targa header. Byte 2 = 2 is uncompressed true colour, bytes 12 to 15 are
        // width and height low byte first, byte 16 is 24 bits per pixel, and byte 17 = 0x20 puts
        // the first row at the top. Sizes must fit in 16 bits.
        QByteArray tga(18, 0);
        tga[2] = 2;
        tga[12] = char(c.width() & 0xff);
        tga[13] = char(c.width() >> 8);
        tga[14] = char(c.height() & 0xff);
        tga[15] = char(c.height() >> 8);
        tga[16] = 24;
        tga[17] = 0x20;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                const QRgb p = c.pixel(x, y);
                // Targa stores each pixel blue, green, red.
                tga += char(qBlue(p));
                tga += char(qGreen(p));
                tga += char(qRed(p));
            }
        // The footer: two zero 4-byte offsets, then the version 2 signature with its closing NUL.
        tga += QByteArray(8, 0) + QByteArray("TRUEVISION-XFILE.") + '\0'; // Qt reads version 2 files
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tga);
        return f.fileName();
    }
    const QString path = dir.file(name);
    QImageWriter w(path, format);
    EXPECT_TRUE(w.write(img)) << w.errorString().toStdString();
    return path;
}

} // namespace

TEST(OcrPage, OpenPictureShowsItAndAnUnreadableFileLeavesTheViewAlone)
{
    OcrPageFrame f;
    ScratchDir dir;
    // nextPicture is the path the next Open Picture takes, and an empty one acts as a cancelled
    // dialog. Opening the page gives three messages and the picture at its own size.
    f.nextPicture = savePicture(dir, QStringLiteral("page.png"), smallPage());
    f.button("openpicbtn")->click();
    EXPECT_EQ(f.messages, (QStringList{QStringLiteral("Loading image for OCR"), QStringLiteral("Mark the regions for OCR"),
                                       QStringLiteral("and press Process")}));
    EXPECT_EQ(f.view()->picture().size(), QSize(600, 400));

    // A damaged file: a message with the reader's reason, the view as it was.
    const QString broken = dir.file(QStringLiteral("broken.png"));
    QFile b(broken);
    b.open(QIODevice::WriteOnly);
    b.write("\x89PNG\r\n\x1a\n but nothing after");
    b.close();
    f.messages.clear();
    f.nextPicture = broken;
    f.button("openpicbtn")->click();
    // Only the second message is checked: it names the file and holds the reader's reason.
    ASSERT_EQ(f.messages.size(), 2);
    EXPECT_TRUE(f.messages[1].startsWith(QStringLiteral("Cannot open broken.png: "))) << f.messages[1].toStdString();
    // Longer than the prefix, so the reason itself is not empty.
    EXPECT_GT(f.messages[1].size(), QStringLiteral("Cannot open broken.png: ").size());
    EXPECT_EQ(f.view()->picture().size(), QSize(600, 400));

    // The dialog cancelled: nothing happens.
    f.messages.clear();
    f.nextPicture.clear();
    f.button("openpicbtn")->click();
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(OcrPage, OpenDialogOffersEveryKindItReads)
{
    const QStringList filters = OcrPictureFilters();
    ASSERT_FALSE(filters.isEmpty());
    // The first filter joins every kind, starting with the TIFF and JPEG extensions.
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("All graphics (*.tif *.tiff *.jpg"))) << filters.first().toStdString();
    const QStringList wanted{QStringLiteral("TIFF (*.tif *.tiff)"),
                             QStringLiteral("JPEG (*.jpg *.jpeg *.jpe)"),
                             QStringLiteral("Windows Bitmap (*.bmp *.dib *.rle)"),
                             QStringLiteral("Windows Icon (*.ico)"),
                             QStringLiteral("Windows Cursor (*.cur)"),
                             QStringLiteral("Portable Network Graphics (*.png)"),
                             QStringLiteral("Targa (*.tga *.targa *.vda *.icb *.vst *.pix)"),
                             QStringLiteral("Portable Pixmap, GreyMap and BitMap (*.pxm *.ppm *.pgm *.pbm)"),
                             QStringLiteral("WebP (*.webp)")};
    for (const QString &w : wanted)
        EXPECT_TRUE(filters.contains(w)) << w.toStdString();
    // Kinds not offered must not appear under any extension in any filter.
    for (const char *never : {"pcx", "wmf", "emf", "avi"})
        EXPECT_FALSE(filters.join(u' ').contains(QStringLiteral("*.") + QLatin1String(never))) << never;

    // Files of each kind, some under the kind's other names, read back.
    ScratchDir dir;
    QImage colour(64, 48, QImage::Format_RGB32);
    colour.fill(qRgb(30, 120, 200));
    // Some files use another extension of their kind (.jpe, .dib, .vda, .pxm), so reading must not
    // depend on the main extension. The colour input comes back as RGB32, and PGM and PBM come
    // back as Grayscale8.
    const struct {
        const char *name;
        const char *format;
        bool grey;
    } files[] = {{"a.tif", "tiff", false}, {"a.jpe", "jpeg", false}, {"a.dib", "bmp", false},
                 {"a.vda", "tga", false},  {"a.pxm", "ppm", false},  {"a.pgm", "pgm", true},
                 {"a.pbm", "pbm", true},   {"a.webp", "webp", false}, {"a.png", "png", false}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = savePicture(dir, QString::fromLatin1(file.name), colour, file.format);
        QString why;
        const QImage img = ReadOcrPicture(path, &why);
        ASSERT_FALSE(img.isNull()) << why.toStdString();
        EXPECT_EQ(img.size(), colour.size());
        EXPECT_EQ(img.format(), file.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    }
}

TEST(OcrPage, PicturesTakeTheirWorkingForms)
{
    // One-bit pictures become Grayscale8.
    QImage mono(10, 10, QImage::Format_Mono);
    mono.fill(0);
    EXPECT_EQ(NormalizeOcrPicture(mono).format(), QImage::Format_Grayscale8);
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // A transparent picture becomes RGB32 laid on white, so fully clear pixels read as white.
    const QImage onWhite = NormalizeOcrPicture(clear);
    EXPECT_EQ(onWhite.format(), QImage::Format_RGB32);
    EXPECT_EQ(onWhite.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(OcrPage, RegionsAreDrawnSelectedMovedResizedAndDeletedWithTheMouse)
{
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->setZoom(1.0);
    f.view()->centerOn(300, 200);
    QWidget *vp = f.view()->viewport();
    // Maps picture coordinates to viewport coordinates at zoom 1. A region's corners can then be
    // given in picture pixels.
    auto at = [&](int x, int y) { return f.view()->mapFromScene(QPointF(x, y)); };
    // The move to the midpoint gives the view a move event between press and release, as a real
    // drag would.
    auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(vp, Qt::LeftButton, mods, from);
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, to);
    };

    // Pan is down when the page opens; New Region takes its place.
    EXPECT_TRUE(f.button("panbtn")->isChecked());
    EXPECT_EQ(f.view()->mode(), OcrPictureView::Mode::Pan);
    f.button("regionbtn")->click();
    EXPECT_TRUE(f.button("regionbtn")->isChecked());
    EXPECT_FALSE(f.button("panbtn")->isChecked());
    EXPECT_EQ(f.view()->mode(), OcrPictureView::Mode::NewRegion);

    drag(at(100, 50), at(300, 150));
    drag(at(350, 200), at(500, 300));
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(50, 50)); // a click draws nothing
    ASSERT_EQ(f.view()->regionCount(), 2);
    // The drag end is exclusive: from (100, 50) to (300, 150) gives 200 × 100, so the bottom-right
    // pixel is (299, 149).
    EXPECT_EQ(f.view()->regions()[0], QRect(QPoint(100, 50), QPoint(299, 149)));

    // The region look.
    QGraphicsRectItem *item = nullptr;
    // Finds the scene item drawn for region 0 by its rectangle, so the pen and fill can be
    // checked.
    for (QGraphicsItem *i : f.view()->scene()->items())
        if (auto *r = dynamic_cast<QGraphicsRectItem *>(i); r && r->rect() == QRectF(f.view()->regions()[0]))
            item = r;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->pen().color(), QColor(Qt::black));
    EXPECT_EQ(item->pen().width(), 1);
    EXPECT_EQ(item->brush().color(), QColor(130, 189, 255, 60));

    // Select Region: a click picks, a drag moves the picked region.
    f.button("selectobjectbtn")->click();
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(200, 100));
    EXPECT_EQ(f.view()->selectedRegions(), QList<int>{0});
    drag(at(200, 100), at(220, 130));
    // A drag of (20, 30) inside the selected region moves it from (100, 50) to (120, 80) at the
    // same size.
    EXPECT_EQ(f.view()->regions()[0], QRect(120, 80, 200, 100));
    // The bottom-right handle resizes it.
    drag(at(320, 180), at(340, 190));
    EXPECT_EQ(f.view()->regions()[0], QRect(120, 80, 220, 110));
    // Ctrl adds the second; Clear Region deletes both.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(400, 250));
    EXPECT_EQ(f.view()->selectedRegions(), (QList<int>{0, 1}));
    f.button("clearregionbtn")->click();
    EXPECT_EQ(f.view()->regionCount(), 0);
    // The page's RegionRects follows the view's regions.
    EXPECT_TRUE(f.page()->RegionRects.isEmpty());

    // Every change is a step of the view's undo.
    QUndoStack *undo = f.view()->undoStack();
    // Undo runs back through clear, resize and move in turn, and redo applies the move again.
    undo->undo();
    EXPECT_EQ(f.view()->regionCount(), 2);
    undo->undo();
    EXPECT_EQ(f.view()->regions()[0], QRect(120, 80, 200, 100));
    undo->undo();
    EXPECT_EQ(f.view()->regions()[0], QRect(100, 50, 200, 100));
    undo->redo();
    EXPECT_EQ(f.view()->regions()[0], QRect(120, 80, 200, 100));

    // A frame dragged round regions selects them; Select All picks all.
    f.view()->selectRegions({});
    // Region 0 reaches y 179, below the frame's 140, yet it is picked, so overlapping the frame is
    // enough. Region 1 starts at y 200 and is not touched.
    drag(at(5, 5), at(590, 140));
    EXPECT_EQ(f.view()->selectedRegions(), QList<int>{0});
    f.view()->selectRegions({});
    f.button("selectallbtn")->click();
    EXPECT_EQ(f.view()->selectedRegions(), (QList<int>{0, 1}));
    // Clear Region with nothing selected deletes nothing and still orders.
    f.view()->selectRegions({});
    // Emptied by hand to show that Clear Region rewrites the page's list from the view even when
    // it deletes nothing.
    f.page()->RegionRects.clear();
    f.button("clearregionbtn")->click();
    EXPECT_EQ(f.view()->regionCount(), 2);
    EXPECT_EQ(f.page()->RegionRects.size(), 2);
}

TEST(OcrPage, NewRegionsStayOnThePictureAndZoomFollowsCtrlWheel)
{
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    // Clipped to the 600 × 400 picture, (550, 350, 200, 200) keeps 50 × 50.
    f.view()->addRegion(QRect(550, 350, 200, 200));
    ASSERT_EQ(f.view()->regionCount(), 1);
    EXPECT_EQ(f.view()->regions()[0], QRect(550, 350, 50, 50));
    // A region with no pixel on the picture is not added at all.
    f.view()->addRegion(QRect(700, 500, 10, 10)); // wholly off the picture
    EXPECT_EQ(f.view()->regionCount(), 1);

    f.view()->setZoom(1.0);
    // One wheel notch (120) with Ctrl zooms from 1.0 to 1.25.
    QWheelEvent wheel(QPointF(100, 100), f.view()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.view()->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(f.view()->zoom(), 1.25);
}

TEST(OcrPage, ShowingThePageAgainKeepsThePictureAndRegions)
{
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->addRegion(QRect(10, 10, 100, 50));
    // Leaving the page and coming back keeps the picture and regions.
    f.frame.ShowPage(TQWDocFrm::PageCompose);
    f.frame.ShowPage(TQWDocFrm::PageFile);
    EXPECT_EQ(f.view()->picture(), smallPage());
    EXPECT_EQ(f.view()->regions(), QList<QRect>{QRect(10, 10, 100, 50)});
}

TEST(OcrPage, RegionFilesLoadAndSaveThroughThePage)
{
    OcrPageFrame f;
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("regions.QWRgn"));
    const QList<QRect> three{{10, 10, 100, 40}, {10, 60, 100, 40}, {200, 10, 80, 80}};
    f.view()->setRegions(three, QStringLiteral("test"));
    QString error;
    // Saves, deletes every region with Select All and Clear Region, then loads them back in the
    // same order.
    ASSERT_TRUE(f.page()->SaveRegionFile(path, error)) << error.toStdString();
    f.button("selectallbtn")->click();
    f.button("clearregionbtn")->click();
    ASSERT_EQ(f.view()->regionCount(), 0);
    ASSERT_TRUE(f.page()->LoadRegionFile(path, error)) << error.toStdString();
    EXPECT_EQ(f.view()->regions(), three);

    QFile damaged(path);
    damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The header, a count of 2, then one line of only three numbers. The load fails, the error
    // names the file, and the view keeps the regions it had.
    damaged.write("Tarvol Mirevo OCR Regions 1\n2\n1 2 3\n");
    damaged.close();
    f.view()->setRegions({{5, 5, 5, 5}}, QStringLiteral("test"));
    EXPECT_FALSE(f.page()->LoadRegionFile(path, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open regions.QWRgn: "))) << error.toStdString();
    EXPECT_EQ(f.view()->regions(), QList<QRect>{QRect(5, 5, 5, 5)});
}

TEST(OcrPage, ProcessWithoutRegionsAsksForThem)
{
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    // Without regions only a message comes, and the compose text stays as the fixture began it.
    f.button("processocrbtn")->click();
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Mark regions for OCR")});
    EXPECT_EQ(f.composeText(), QStringLiteral("Before after"));
}

TEST(OcrPage, ProcessWithoutAPictureAsksForOne)
{
    OcrPageFrame f;
    f.view()->setRegions({{10, 10, 100, 50}}, QStringLiteral("test"));
    f.button("processocrbtn")->click();
    // Without a picture the run does not start and the page is not left busy.
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Open or scan a page first")});
    EXPECT_FALSE(f.page()->Busy());
}

TEST(OcrPage, CopyRegionBitmapTakesTheRegionsPixelsClippedToThePicture)
{
    OcrPageFrame f;
    QImage page(100, 80, QImage::Format_Grayscale8);
    // Each pixel's grey is x + y, so a value tells where it came from. Region 0's first pixel is
    // 10 + 20 = 30, and its last is 39 + 34 = 73.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            page.setPixel(x, y, qRgb(x + y, x + y, x + y));
    f.view()->setPicture(page);
    f.view()->setRegions({{10, 20, 30, 15}, {90, 70, 40, 40}, {200, 200, 10, 10}}, QStringLiteral("test"));
    const QImage a = f.page()->CopyRegionBitmap(0);
    ASSERT_EQ(a.size(), QSize(30, 15));
    EXPECT_EQ(qGray(a.pixel(0, 0)), 30);
    EXPECT_EQ(qGray(a.pixel(29, 14)), 10 + 29 + 20 + 14);
    // Region 1 at (90, 70) keeps only the 10 × 10 inside the 100 × 80 picture.
    EXPECT_EQ(f.page()->CopyRegionBitmap(1).size(), QSize(10, 10));
    // Region 2 lies wholly outside the picture and index 3 does not exist, and both give a null
    // image.
    EXPECT_TRUE(f.page()->CopyRegionBitmap(2).isNull());
    EXPECT_TRUE(f.page()->CopyRegionBitmap(3).isNull());
}

TEST(OcrPage, EachRegionsTextIsInsertedInReadingOrderAsItsOwnUndoStep)
{
    ScratchDir dir;
    // Reads the region's width back as text, so the order shows; the
    // first region read fails.
    const QString program = WriteScript(
        dir, QStringLiteral("tesseract"),
        QStringLiteral("n=$(cat '%1' 2>/dev/null || echo 0); n=$((n+1)); echo $n > '%1'\n"
                       "w=$(od -An -tu1 -j16 -N4 \"$1\" | awk '{print $3*256+$4}')\n"
                       "if [ $n = 2 ]; then exit 1; fi\n"
                       "printf 'width %s\\nline two\\n' $w > \"$2.txt\"\n")
            .arg(dir.file(QStringLiteral("count")))
            .toUtf8());
    // For this scope, the page runs the script as its Latin program.
    LatinProgramForTest use(program);
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    // Listed out of order: read top to bottom, equal tops left to right.
    f.view()->setRegions({{300, 100, 103, 50}, {10, 10, 101, 50}, {10, 100, 102, 50}, {700, 10, 50, 50}},
                         QStringLiteral("test"));
    ASSERT_TRUE(f.processAndWait());
    EXPECT_EQ(f.messages, (QStringList{QStringLiteral("Region 4 lies outside the picture and is skipped"),
                                       QStringLiteral("Recognizing region 1 of 3 ..."),
                                       QStringLiteral("Recognizing region 2 of 3 ..."), QStringLiteral("scan error"),
                                       QStringLiteral("Recognizing region 3 of 3 ..."),
                                       QStringLiteral("OCR Complete.")}));
    // The failing region added nothing; the others are lines of their own.
    EXPECT_EQ(f.composeText(), QStringLiteral("Before width 101 line two\nwidth 103 line twoafter"));
    // Undo takes back one region at a time, the last first.
    f.ed->UndoCompose();
    EXPECT_EQ(f.composeText(), QStringLiteral("Before width 101 line twoafter"));
    f.ed->UndoCompose();
    EXPECT_EQ(f.composeText(), QStringLiteral("Before after"));
}

TEST(OcrPage, MissingProgramGivesScanErrorForEveryRegionAndTheRunEnds)
{
    ScratchDir dir;
    LatinProgramForTest use(dir.file(QStringLiteral("no-tesseract-here")));
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->setRegions({{10, 10, 100, 50}, {10, 100, 100, 50}}, QStringLiteral("test"));
    ASSERT_TRUE(f.processAndWait());
    // A missing program fails each region in turn, and the run still finishes with "OCR
    // Complete.".
    EXPECT_EQ(f.messages.count(QStringLiteral("scan error")), 2);
    EXPECT_EQ(f.messages.last(), QStringLiteral("OCR Complete."));
    EXPECT_EQ(f.composeText(), QStringLiteral("Before after"));
}

TEST(OcrPage, MissingLanguageDataStopsBeforeAnyRegion)
{
    ScratchDir dir;
    const QString ran = dir.file(QStringLiteral("ran"));
    LatinProgramForTest use(WriteScript(dir, QStringLiteral("tesseract"), "touch '" + ran.toUtf8() + "'\n"));
    // The prefix points at a folder with no eng.traineddata. The check runs within the click,
    // before any region, so the variable is unset right after it.
    qputenv("TESSDATA_PREFIX", dir.path().toUtf8());
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->setRegions({{10, 10, 100, 50}}, QStringLiteral("test"));
    f.button("processocrbtn")->click();
    qunsetenv("TESSDATA_PREFIX");
    EXPECT_EQ(f.messages,
              QStringList{QStringLiteral("OCR needs the language data for English (Debian package tesseract-ocr-eng)")});
    EXPECT_FALSE(f.page()->Busy());
    EXPECT_FALSE(QFile::exists(ran));
}

TEST(OcrPage, TheWindowWorksWhileRegionsAreReadAndCancelStopsTheRun)
{
    ScratchDir dir;
    const QString started = dir.file(QStringLiteral("started"));
    const QString pidFile = dir.file(QStringLiteral("pid"));
    // Stays until it is stopped.
    LatinProgramForTest use(WriteScript(dir, QStringLiteral("tesseract"),
                                        QStringLiteral("echo $$ > '%1'\ntouch '%2'\nexec sleep 60\n")
                                            .arg(pidFile, started)
                                            .toUtf8()));
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->setRegions({{10, 10, 100, 50}, {10, 100, 100, 50}}, QStringLiteral("test"));
    // Counts BusyChanged: one emission when the run starts.
    QSignalSpy busy(f.page(), &OcrPage::BusyChanged);
    f.button("processocrbtn")->click();
    // The script's marker shows the worker has started the program, which then sleeps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, 30000));
    // The GUI thread runs: events are handled, the buttons wait, the
    // compose editor takes typing.
    EXPECT_TRUE(f.page()->Busy());
    EXPECT_EQ(busy.size(), 1);
    // Every OCR page button is disabled while the run lasts. The frame's own OCR button and the
    // editor stay usable, and typing goes in at the caret.
    for (const char *name : {"scanbtn", "openpicbtn", "orientbtn", "panbtn", "regionbtn", "selectobjectbtn",
                             "selectallbtn", "clearregionbtn", "processocrbtn"})
        EXPECT_FALSE(f.button(name)->isEnabled()) << name;
    EXPECT_TRUE(f.frame.Ocrbtn->isEnabled());
    f.ed->InsertPlainText(QStringLiteral("typed "));
    EXPECT_EQ(f.composeText(), QStringLiteral("Before typed after"));
    EXPECT_TRUE(f.page()->findChild<QWidget *>(QStringLiteral("ocrprogress"))->isVisible());

    QSignalSpy done(f.page(), &Tqwfile_ocr::OcrDone);
    f.page()->findChild<QPushButton *>(QStringLiteral("ocrcancelbtn"))->click();
    ASSERT_TRUE(done.wait(30000));
    // OcrDone's first argument is true for a cancelled run, and region 2 never started.
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_EQ(f.messages.last(), QStringLiteral("OCR cancelled."));
    EXPECT_FALSE(f.messages.contains(QStringLiteral("Recognizing region 2 of 2 ...")));
    EXPECT_FALSE(f.page()->Busy());
    EXPECT_TRUE(f.button("processocrbtn")->isEnabled());
    // The program was stopped.
    bool ok = false;
    QFile pf(pidFile);
    pf.open(QIODevice::ReadOnly);
    const int programPid = pf.readAll().trimmed().toInt(&ok);
    ASSERT_TRUE(ok);
    // Signal 0 only asks whether the process exists, so kill fails once the program has been
    // stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(programPid, 0) != 0; }, 10000));
    // After the cancel only the typed text is there, and nothing from the region was inserted.
    EXPECT_EQ(f.composeText(), QStringLiteral("Before typed after"));
}

TEST(OcrPage, ReleasingOcrWhileItReadsStopsTheRunCleanly)
{
    ScratchDir dir;
    const QString pidFile = dir.file(QStringLiteral("pid"));
    LatinProgramForTest use(
        WriteScript(dir, QStringLiteral("tesseract"), QStringLiteral("echo $$ > '%1'\nexec sleep 60\n").arg(pidFile).toUtf8()));
    OcrPageFrame f;
    f.view()->setPicture(smallPage());
    f.view()->setRegions({{10, 10, 100, 50}}, QStringLiteral("test"));
    f.button("processocrbtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 30000));
    QFile pf(pidFile);
    pf.open(QIODevice::ReadOnly);
    const int programPid = pf.readAll().trimmed().toInt();
    // Unchecking the frame's OCR button while the program runs removes the page from the buttons
    // and stops the program.
    f.frame.Ocrbtn->setChecked(false);
    EXPECT_EQ(f.buttons->Page(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(programPid, 0) != 0; }, 10000));
    // Lets any queued results arrive, and none of them may insert text after the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.composeText(), QStringLiteral("Before after"));
    // The buttons work again for the next page.
    f.frame.Ocrbtn->setChecked(true);
    // A new page made by checking the button again gets working buttons.
    EXPECT_TRUE(f.button("processocrbtn")->isEnabled());
}

TEST(OcrPage, TesseractReadsTwoRegionsOfARenderedPageInReadingOrder)
{
    if (FindOutsideProgram(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "tesseract is not installed";
    LatinProgramForTest use(FindOutsideProgram(QStringLiteral("tesseract")));
    const QImage page = RenderOcrPage(EnglishParagraphs({QStringLiteral("Second region sits on the left below.")}, 96, 400) +
                                          EnglishParagraphs({QStringLiteral("First region on top.")}, 96, 96),
                                      QSize(2480, 1800));
    OcrPageFrame f(QStringLiteral("<p>|</p>"));
    f.view()->setPicture(page);
    // The lower region listed first.
    f.view()->setRegions({{250, 1200, 1900, 300}, {250, 250, 1900, 300}}, QStringLiteral("test"));
    ASSERT_TRUE(f.processAndWait());
    EXPECT_EQ(f.composeText(), QStringLiteral("First region on top.\nSecond region sits on the left below."));
}

TEST(OcrPage, OrientStraightensThePictureOnAWorkerAndKeepsTheRegions)
{
    OcrPageFrame f;
    // Orient without a picture only asks for one.
    f.button("orientbtn")->click();
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Open or scan a page first")});
    f.messages.clear();

    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("Lines of print give the page its slant, one after another down the sheet.");
    const QImage turned = TurnedPage(RenderOcrPage(EnglishParagraphs(lines)), -3.7);
    f.view()->setPicture(turned);
    f.view()->setRegions({{200, 200, 500, 300}}, QStringLiteral("test"));
    QSignalSpy done(f.page(), &Tqwfile_ocr::DeskewDone);
    f.button("orientbtn")->click();
    // The turn runs on a worker, so the page is busy straight after the click until DeskewDone.
    EXPECT_TRUE(f.page()->Busy());
    ASSERT_TRUE(done.wait(30000));
    ASSERT_EQ(f.messages.size(), 1);
    // The angle found may be off by a tenth of a degree from -3.7.
    EXPECT_TRUE(f.messages[0] == QStringLiteral("Skew corrected by -3.7\u00B0") ||
                f.messages[0] == QStringLiteral("Skew corrected by -3.6\u00B0") ||
                f.messages[0] == QStringLiteral("Skew corrected by -3.8\u00B0"))
        << f.messages[0].toStdString();
    EXPECT_NE(f.view()->picture(), turned);
    EXPECT_EQ(f.view()->picture().size(), turned.size());
    // The picture is replaced at the same size, and the regions are kept as they were.
    EXPECT_EQ(f.view()->regions(), QList<QRect>{QRect(200, 200, 500, 300)});
    EXPECT_FALSE(f.page()->Busy());
}

TEST(OcrPage, AFullPageOpensWhateverSmallLimitOtherReadersSet)
{
    // The start page's thumbnails set Qt's process-wide reader limit low.
    ScratchDir dir;
    // A white 16-bit greyscale page at A4 300 dpi, 2480 × 3508.
    QImage page16(2480, 3508, QImage::Format_Grayscale16);
    page16.fill(0xffff);
    const QString path = savePicture(dir, QStringLiteral("page16.png"), page16);
    // The allocation limit is process-wide. ReadOcrPicture must read the page under a low limit
    // and leave the limit at 64 afterwards.
    QImageReader::setAllocationLimit(64);
    QString why;
    const QImage img = ReadOcrPicture(path, &why);
    EXPECT_EQ(img.size(), QSize(2480, 3508)) << why.toStdString();
    EXPECT_EQ(QImageReader::allocationLimit(), 64);
    // Sets the limit back so later tests do not run under 64.
    QImageReader::setAllocationLimit(128);
}

// The Headings, Lists and Picture panes in the real program on a real X
// server (Xvfb): in a Dhivehi document a typed paragraph becomes a chapter
// heading, a Thaana numbered list goes in from the Lists grid and its second
// item is nested with Increase, and a placeholder gets a PNG whose path is
// typed into the browse dialog. Saved, reopened: the compose stream is
// unchanged and the document holds the picture's own bytes.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int ScreenW = 1600; // XSession's screen
const QString Dhivehi = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString Bas = QStringLiteral(u"\u0784\u07A6\u0790\u07B0");

// Pixels of the test picture's red in an area.
int redIn(const QImage &img, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 220 && qGreen(c) < 40 && qBlue(c) < 40;
        }
    return n;
}

} // namespace

TEST(ToolPanesEndToEnd, HeadingListAndPictureFromThePanesInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("tool-panes");
    run.typeDelayMs = 80;
    const QString doc = run.home + QStringLiteral("/Panes.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Right to Left.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The picture: red, 90 x 60.
    const QString picture = run.home + QStringLiteral("/red.png");
    {
        QImage red(90, 60, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(picture));
    }
    const QByteArray pictureBytes = readFile(picture);
    const QString display = run.startDisplay(Dhivehi + Bas);
    ASSERT_TRUE(display.isEmpty()) << display.toStdString();
    const QRect side(ScreenW - 260, 60, 260, 760);
    const QRect toolbar(0, 25, 800, 80);
    // Opens a side bar item by its caption; its header's box.
    auto openItem = [&](const QString &caption, const char *name) -> QRect {
        const QImage now = run.x.settledScreenshot();
        const QRect header = findWord(now, side, caption, run.uiFont);
        if (header.isNull() || !run.click(header.center())) {
            ADD_FAILURE() << "no item " << caption.toStdString() << ": " << run.failure(now, name);
            return {};
        }
        return header;
    };

    ASSERT_TRUE(run.start({doc}).isEmpty()) << run.output().toStdString();
    ASSERT_TRUE(run.click(QPoint(600, 300)));
    ASSERT_TRUE(run.type(Dhivehi + u' ' + Bas, 150));
    ASSERT_TRUE(run.keys({QStringLiteral("Home"), QStringLiteral("shift+End")}));

    // Headings: the selected paragraph becomes a chapter heading.
    const QRect headingsItem = openItem(QStringLiteral("Headings"), "headings-item");
    ASSERT_FALSE(headingsItem.isNull());
    const QImage headings = run.x.settledScreenshot();
    const QRect chapter = findWord(headings, QRect(side.left(), headingsItem.bottom(), side.width(), 200),
                                   QStringLiteral("Chapter Heading"), run.uiFont);
    ASSERT_FALSE(chapter.isNull()) << run.failure(headings, "headings");
    ASSERT_TRUE(run.click(chapter.center()));
    const QImage heading = run.x.settledScreenshot();
    // Closed again, so that the items below keep their places; the writer
    // clicks back into the text (the header keeps the keyboard).
    ASSERT_TRUE(run.click(headingsItem.center()));
    ASSERT_TRUE(run.click(QPoint(600, 700)));

    // Lists: a Thaana numbering from the grid, two items, the second nested.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    const QRect listsItem = openItem(QStringLiteral("Lists"), "lists-item");
    ASSERT_FALSE(listsItem.isNull());
    const QImage lists = run.x.settledScreenshot();
    const QRect increase = findWord(lists, QRect(side.left(), listsItem.bottom(), side.width(), 260),
                                    QStringLiteral("Increase"), run.uiFont);
    const QRect decrease = findWord(lists, QRect(side.left(), listsItem.bottom(), side.width(), 260),
                                    QStringLiteral("Decrease"), run.uiFont);
    ASSERT_FALSE(increase.isNull() || decrease.isNull()) << run.failure(lists, "lists");
    // The grid above the buttons: a half-height header row, then rows of 31
    // pixels; the numberings' column stands over Decrease.
    const int gridTop = listsItem.bottom() + 10;
    ASSERT_TRUE(run.click(QPoint(decrease.center().x(), gridTop + 15 + 31 + 15)));
    ASSERT_TRUE(run.type(Dhivehi, 150));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(run.type(Bas, 150));
    ASSERT_TRUE(run.click(increase.center()));
    const QImage listed = run.x.settledScreenshot();
    ASSERT_TRUE(run.click(listsItem.center()));
    ASSERT_TRUE(run.click(QPoint(600, 700)));

    // Picture: a placeholder, selected, given the PNG through the dialog.
    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+End")}));
    const QImage beforePicture = run.x.settledScreenshot();
    const QRect pictureButton = findWord(beforePicture, toolbar, QStringLiteral("Picture"), run.uiFont);
    ASSERT_FALSE(pictureButton.isNull()) << run.failure(beforePicture, "toolbar");
    ASSERT_TRUE(run.click(pictureButton.center()));
    const QImage placeholder = run.x.settledScreenshot();
    const QRect compose(40, 70, ScreenW - 320, 800);
    const QRect caption = findWord(placeholder, compose, QStringLiteral("Caption"), QFont(QStringLiteral("DejaVu Sans")));
    ASSERT_FALSE(caption.isNull()) << run.failure(placeholder, "placeholder");
    ASSERT_TRUE(run.click(QPoint(caption.center().x(), caption.top() - 60)));
    const QRect pictureItem = openItem(QStringLiteral("Picture"), "picture-item");
    ASSERT_FALSE(pictureItem.isNull());
    const QImage pane = run.x.settledScreenshot();
    const QRect assign = findWord(pane, QRect(side.left(), pictureItem.bottom(), side.width(), 120),
                                  QStringLiteral("Assign"), run.uiFont);
    ASSERT_FALSE(assign.isNull()) << run.failure(pane, "picture-pane");
    // The browse button ends the file-name row above the buttons.
    ASSERT_TRUE(run.click(QPoint(ScreenW - 22, assign.center().y() - 31)));
    const QImage dialog = run.x.settledScreenshot();
    ASSERT_TRUE(run.type(picture, 40));
    ASSERT_TRUE(run.keys({QStringLiteral("Return")}));
    run.x.settledScreenshot();
    ASSERT_TRUE(run.click(assign.center()));
    run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage assigned = run.x.settledScreenshot();
    EXPECT_GT(redIn(assigned, compose), 80 * 50) << "no picture shown: " << run.failure(assigned, "assigned")
                                                  << run.failure(dialog, "dialog") << run.failure(heading, "heading")
                                                  << run.failure(listed, "listed");

    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, DocStream::Compose);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("DefaultWidth=\"90\""));
    });
    ASSERT_TRUE(saved.contains(QStringLiteral("DefaultWidth=\"90\""))) << saved.toStdString() << run.failure(assigned, "assigned");
    EXPECT_TRUE(saved.contains(QStringLiteral("<h2 dir=\"rtl\">") + Dhivehi + u' ' + Bas + QStringLiteral("</h2>")))
        << saved.toStdString() << run.failure(heading, "heading");
    EXPECT_TRUE(saved.contains(QStringLiteral("<div id=\"listcover\" dir=\"rtl\" olist=\"1\" lvl=\"1\" lstart=\"1\" ltype=\"4\"")))
        << saved.toStdString() << run.failure(listed, "listed");
    EXPECT_TRUE(saved.contains(QStringLiteral(u"<p bval=\"\u0780.\" listitem=\"1\">") + Dhivehi + QStringLiteral("</p>")))
        << saved.toStdString();
    // The second item one level in.
    EXPECT_TRUE(saved.contains(QStringLiteral("lvl=\"2\""))) << saved.toStdString() << run.failure(listed, "listed");
    EXPECT_TRUE(saved.contains(QStringLiteral("DefaultHeight=\"60\" width=\"90\" height=\"60\"")) ||
                (saved.contains(QStringLiteral("width=\"90\"")) && saved.contains(QStringLiteral("height=\"60\""))))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("file:"))) << saved.toStdString();
    // The picture's bytes are the document's own.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<img [^>]*src=\"[^\"]*/resources/(\\d+)[^\"]*\"")).match(saved);
    ASSERT_TRUE(m.hasMatch()) << saved.toStdString();
    auto storedPicture = [&] {
        SqliteDatabase db(doc, SqliteDatabase::ReadOnly);
        SqliteStatement q(db, QStringLiteral("select data from resources where resid=?;"));
        q.bind(1, m.captured(1).toLongLong());
        return q.step() ? q.blob(0) : QByteArray();
    };
    EXPECT_EQ(storedPicture(), pictureBytes);

    // Reopened, the picture gone from its folder: the document shows its
    // own copy and opening changes nothing.
    run.quit();
    QFile::remove(picture);
    ASSERT_TRUE(run.start({doc}, 2).isEmpty()) << run.output().toStdString();
    run.x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage reopened = run.x.settledScreenshot();
    EXPECT_GT(redIn(reopened, compose), 80 * 50) << run.failure(reopened, "reopened");
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::Compose), saved) << "opening the document changed it";
    EXPECT_EQ(storedPicture(), pictureBytes);
    run.quit();
}

// The Headings, Lists and Picture panes in the real program on a real X
// server (Xvfb): in a Dhivehi document a typed paragraph becomes a chapter
// heading, a Thaana numbered list goes in from the Lists grid and its second
// item is nested with Increase, and a placeholder gets a PNG whose path is
// typed into the browse dialog. Saved, reopened: the compose stream is
// unchanged and the document holds the picture's own bytes.

#include "services/FoundationFixture.h"
#include "shell/InkMatch.h"
#include "shell/XSession.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "services/SqliteDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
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
    for (const char *tool : {"Xvfb", "xdotool", "xmodmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    ScratchDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString runtime = scratch.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(home + QStringLiteral("/.local/share/Tarvol/Mirevo/wc.txt"), "WC off\r\n");
    const QString doc = home + QStringLiteral("/Panes.QWDoc");
    ASSERT_TRUE(QFile::copy(shareDir() + QStringLiteral("Templates/Blank Documents/Right to Left.QWPlate"), doc));
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The picture: red, 90 x 60.
    const QString picture = home + QStringLiteral("/red.png");
    {
        QImage red(90, 60, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(picture));
    }
    const QByteArray pictureBytes = readFile(picture);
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
    auto shot = [&](const QImage &img, const char *name) {
        const QString path = QDir::tempPath() + QStringLiteral("/tool-panes-%1.png").arg(QString::fromLatin1(name));
        img.save(path);
        return path.toStdString();
    };
    const QFont uiFont = QApplication::font();
    const QRect side(ScreenW - 260, 60, 260, 760);
    const QRect toolbar(0, 25, 800, 80);
    // Opens a side bar item by its caption; its header's box.
    auto openItem = [&](const QString &caption, const char *name) -> QRect {
        const QImage now = x.settledScreenshot();
        const QRect header = findWord(now, side, caption, uiFont);
        if (header.isNull() || !click(header.center())) {
            ADD_FAILURE() << "no item " << caption.toStdString() << ": " << shot(now, name);
            return {};
        }
        return header;
    };

    ASSERT_TRUE(startProgram(1).isEmpty()) << programOutput();
    ASSERT_TRUE(click(QPoint(600, 300)));
    ASSERT_TRUE(type(Dhivehi + u' ' + Bas, 150));
    ASSERT_TRUE(keys({QStringLiteral("Home"), QStringLiteral("shift+End")}));

    // Headings: the selected paragraph becomes a chapter heading.
    const QRect headingsItem = openItem(QStringLiteral("Headings"), "headings-item");
    ASSERT_FALSE(headingsItem.isNull());
    const QImage headings = x.settledScreenshot();
    const QRect chapter = findWord(headings, QRect(side.left(), headingsItem.bottom(), side.width(), 200),
                                   QStringLiteral("Chapter Heading"), uiFont);
    ASSERT_FALSE(chapter.isNull()) << shot(headings, "headings");
    ASSERT_TRUE(click(chapter.center()));
    const QImage heading = x.settledScreenshot();
    // Closed again, so that the items below keep their places; the writer
    // clicks back into the text (the header keeps the keyboard).
    ASSERT_TRUE(click(headingsItem.center()));
    ASSERT_TRUE(click(QPoint(600, 700)));

    // Lists: a Thaana numbering from the grid, two items, the second nested.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    const QRect listsItem = openItem(QStringLiteral("Lists"), "lists-item");
    ASSERT_FALSE(listsItem.isNull());
    const QImage lists = x.settledScreenshot();
    const QRect increase = findWord(lists, QRect(side.left(), listsItem.bottom(), side.width(), 260),
                                    QStringLiteral("Increase"), uiFont);
    const QRect decrease = findWord(lists, QRect(side.left(), listsItem.bottom(), side.width(), 260),
                                    QStringLiteral("Decrease"), uiFont);
    ASSERT_FALSE(increase.isNull() || decrease.isNull()) << shot(lists, "lists");
    // The grid above the buttons: a half-height header row, then rows of 31
    // pixels; the numberings' column stands over Decrease.
    const int gridTop = listsItem.bottom() + 10;
    ASSERT_TRUE(click(QPoint(decrease.center().x(), gridTop + 15 + 31 + 15)));
    ASSERT_TRUE(type(Dhivehi, 150));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(type(Bas, 150));
    ASSERT_TRUE(click(increase.center()));
    const QImage listed = x.settledScreenshot();
    ASSERT_TRUE(click(listsItem.center()));
    ASSERT_TRUE(click(QPoint(600, 700)));

    // Picture: a placeholder, selected, given the PNG through the dialog.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+End")}));
    const QImage beforePicture = x.settledScreenshot();
    const QRect pictureButton = findWord(beforePicture, toolbar, QStringLiteral("Picture"), uiFont);
    ASSERT_FALSE(pictureButton.isNull()) << shot(beforePicture, "toolbar");
    ASSERT_TRUE(click(pictureButton.center()));
    const QImage placeholder = x.settledScreenshot();
    const QRect compose(40, 70, ScreenW - 320, 800);
    const QRect caption = findWord(placeholder, compose, QStringLiteral("Caption"), QFont(QStringLiteral("DejaVu Sans")));
    ASSERT_FALSE(caption.isNull()) << shot(placeholder, "placeholder");
    ASSERT_TRUE(click(QPoint(caption.center().x(), caption.top() - 60)));
    const QRect pictureItem = openItem(QStringLiteral("Picture"), "picture-item");
    ASSERT_FALSE(pictureItem.isNull());
    const QImage pane = x.settledScreenshot();
    const QRect assign = findWord(pane, QRect(side.left(), pictureItem.bottom(), side.width(), 120),
                                  QStringLiteral("Assign"), uiFont);
    ASSERT_FALSE(assign.isNull()) << shot(pane, "picture-pane");
    // The browse button ends the file-name row above the buttons.
    ASSERT_TRUE(click(QPoint(ScreenW - 22, assign.center().y() - 31)));
    const QImage dialog = x.settledScreenshot();
    ASSERT_TRUE(type(picture, 40));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    x.settledScreenshot();
    ASSERT_TRUE(click(assign.center()));
    x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage assigned = x.settledScreenshot();
    EXPECT_GT(redIn(assigned, compose), 80 * 50) << "no picture shown: " << shot(assigned, "assigned")
                                                  << shot(dialog, "dialog") << shot(heading, "heading")
                                                  << shot(listed, "listed");

    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    QString saved;
    pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, DocStream::Compose);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("DefaultWidth=\"90\""));
    });
    ASSERT_TRUE(saved.contains(QStringLiteral("DefaultWidth=\"90\""))) << saved.toStdString() << shot(assigned, "assigned");
    EXPECT_TRUE(saved.contains(QStringLiteral("<h2 dir=\"rtl\">") + Dhivehi + u' ' + Bas + QStringLiteral("</h2>")))
        << saved.toStdString() << shot(heading, "heading");
    EXPECT_TRUE(saved.contains(QStringLiteral("<div id=\"listcover\" dir=\"rtl\" olist=\"1\" lvl=\"1\" lstart=\"1\" ltype=\"4\"")))
        << saved.toStdString() << shot(listed, "listed");
    EXPECT_TRUE(saved.contains(QStringLiteral(u"<p bval=\"\u0780.\" listitem=\"1\">") + Dhivehi + QStringLiteral("</p>")))
        << saved.toStdString();
    // The second item one level in.
    EXPECT_TRUE(saved.contains(QStringLiteral("lvl=\"2\""))) << saved.toStdString() << shot(listed, "listed");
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
    stop(x.mirevo);
    QFile::remove(picture);
    ASSERT_TRUE(startProgram(2).isEmpty()) << programOutput();
    x.xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("995")});
    const QImage reopened = x.settledScreenshot();
    EXPECT_GT(redIn(reopened, compose), 80 * 50) << shot(reopened, "reopened");
    EXPECT_EQ(ReadDocStreamText(doc, DocStream::Compose), saved) << "opening the document changed it";
    EXPECT_EQ(storedPicture(), pictureBytes);
    stop(x.mirevo);
}

// The selection format in the real program on a real X server (Xvfb): a
// document with a bold red paragraph, a picture and a table; on the Layout
// page each is clicked in turn and the highlight panel lies around it, B is
// down in the Font palette for the red paragraph; the panel's bar is dragged
// 76 px down, Ctrl+S, and the saved (and reopened) layout holds the
// paragraph's rule with position relative and a top of 2.0cm.

#include "shell/InkMatch.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString RedClass = QStringLiteral("QW_REDBOLDPARA");

// The box of the pixels that pass `test` inside `area`.
QRect boxOf(const QImage &img, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(QColor(img.pixel(x, y))))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The red run as wide as the paragraph was (the picture's cross is not).
QRect paragraphRun(const QList<QRect> &runs, const QRect &was)
{
    for (const QRect &r : runs)
        if (qAbs(r.width() - was.width()) <= 4 && qAbs(r.height() - was.height()) <= 4)
            return r;
    return {};
}

// Boxes of red pixels, one per run of rows that hold some.
QList<QRect> redRuns(const QImage &img, const QRect &area)
{
    QList<QRect> runs;
    QRect run;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRect row;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                row |= QRect(x, y, 1, 1);
        }
        if (!row.isNull()) {
            run |= row;
        } else if (!run.isNull()) {
            runs.append(run);
            run = QRect();
        }
    }
    if (!run.isNull())
        runs.append(run);
    return runs;
}

bool blue(const QColor &c) { return c.blue() > 180 && c.red() < 60 && c.green() < 60; }
// The panel's light blue (its bar's gradient and its border).
bool panelBlue(const QColor &c)
{
    return c.red() >= 0x9C && c.red() <= 0xE0 && c.green() >= 0xCC && c.blue() >= 0xD8 && c.blue() - c.red() >= 14;
}

// The panel's bar above `thing` and its border below, looked for in a
// column near the thing's left (away from the mouse pointer): the bar's
// row, or -1 when either is missing.
int panelBarAbove(const QImage &img, const QRect &thing)
{
    const int x = thing.left() + 3;
    int bar = -1;
    for (int y = thing.top() - 1; y >= std::max(0, thing.top() - 30) && bar < 0; --y)
        if (panelBlue(QColor(img.pixel(x, y))))
            bar = y;
    bool below = false;
    for (int y = thing.bottom() + 1; y <= std::min(img.height() - 1, thing.bottom() + 30) && !below; ++y)
        below = panelBlue(QColor(img.pixel(x, y)));
    return below ? bar : -1;
}

} // namespace

TEST(SelectionFormatEndToEnd, ClickPanelDragAndSaveInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("selection-format");
    run.tipSeen("layout");
    const QString picture = run.scratch.file(QStringLiteral("blue.png"));
    {
        QImage img(80, 50, QImage::Format_RGB32);
        img.fill(QColor(0, 0, 255));
        ASSERT_TRUE(img.save(picture));
    }
    const QString doc = run.home + QStringLiteral("/Selection.QWDoc");
    writeTestDocument(doc, QStringLiteral("Selection"),
                      QStringLiteral("<P dir=ltr class=%1>Red bold words</P>"
                                     "<P dir=ltr>Plain words <IMG src=\"%2\"></P>"
                                     "<TABLE dir=ltr border=1><TBODY><TR><TD>alpha</TD><TD>beta</TD></TR></TBODY></TABLE>")
                          .arg(RedClass, QUrl::fromLocalFile(picture).toString()),
                      [](DocumentWriteData &data) {
                          data.content.editorHtml[1] =
                              QStringLiteral("<HTML><HEAD><STYLE id=masterlayoutsheet>.%1 {font-weight:700;color:#FF0000}"
                                             "</STYLE></HEAD><BODY></BODY></HTML>")
                                  .arg(RedClass);
                      });
    const QString started = run.launch({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    auto xdo = [&](const QStringList &args) { return !run.x.xdotool(args).isNull(); };
    auto num = [](int v) { return QString::number(v); };
    const QImage start = run.shot("start");
    const QRect layoutTab = run.tab(start, QStringLiteral("Layout"));
    ASSERT_FALSE(layoutTab.isNull()) << "no Layout tab: " << run.failure(start, "start");
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage layout = run.shot("layout");
    const int W = layout.width();
    // The desk: everything left of the palette column.
    const QRect desk(0, 60, W - 310, layout.height() - 200);
    // Red ink in two runs of rows: the paragraph, then the picture (its
    // own blue, or the red cross of a picture that can't be shown).
    const QList<QRect> reds = redRuns(layout, desk);
    ASSERT_FALSE(reds.isEmpty()) << "no red paragraph: " << run.failure(layout, "layout");
    const QRect redText = reds.first();
    QRect pictureBox = boxOf(layout, desk, blue);
    if (pictureBox.isNull() && reds.size() > 1)
        pictureBox = reds.at(1);
    ASSERT_FALSE(pictureBox.isNull()) << "no picture: " << run.failure(layout, "layout");
    // The table's first cell: the first word under the picture.
    QList<QRect> tableWords = words(layout, QRect(desk.left(), pictureBox.bottom() + 6, desk.width(), 40), 4);
    std::sort(tableWords.begin(), tableWords.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    const QRect alpha = tableWords.isEmpty() ? QRect() : tableWords.first();

    // Font palette: B is the first of the decoration buttons under "Color:".
    const QRect column(W - 300, 45, 300, 500);
    const QRect colourLabel = findWord(layout, column, QStringLiteral("Color:"), run.uiFont);
    ASSERT_FALSE(colourLabel.isNull()) << "no Font palette: " << run.failure(layout, "layout");
    QList<QRect> buttonRow = words(layout, QRect(column.left(), colourLabel.bottom() + 8, column.width(), 26), 4);
    std::sort(buttonRow.begin(), buttonRow.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    ASSERT_GE(buttonRow.size(), 7) << "no decoration buttons: " << run.failure(layout, "layout");
    auto boldDown = [&](const QImage &img) {
        auto shade = [&](const QRect &glyph) { return qGray(img.pixel(glyph.left() - 3, glyph.top() + 1)); };
        return shade(buttonRow.at(0)) + 8 < shade(buttonRow.at(1));
    };
    // Entering the page reads where its caret is: the bold paragraph's start.
    EXPECT_TRUE(boldDown(layout)) << run.failure(layout, "layout");

    // Each in turn: the panel lies around what was clicked.
    ASSERT_TRUE(run.click(pictureBox.center()));
    const QImage onPicture = run.shot("picture");
    EXPECT_GE(panelBarAbove(onPicture, pictureBox), 0) << run.failure(onPicture, "picture");
    // A table cell outside any paragraph leaves the panel where it was.
    if (!alpha.isNull()) {
        ASSERT_TRUE(run.click(alpha.center()));
    }
    ASSERT_TRUE(run.click(redText.center()));
    const QImage onRed = run.shot("red");
    const int barY = panelBarAbove(onRed, redText);
    ASSERT_GE(barY, 0) << "no panel around the red paragraph: " << run.failure(onRed, "red");
    EXPECT_TRUE(boldDown(onRed)) << "B is not down for the bold paragraph: " << run.failure(onRed, "red");

    // The panel's bar, dragged 76 px down.
    const QPoint grip(redText.center().x(), barY);
    ASSERT_TRUE(xdo({QStringLiteral("mousemove"), num(grip.x()), num(grip.y()), QStringLiteral("mousedown"),
                     QStringLiteral("1")}));
    for (int dy = 4; dy <= 76; dy += 4)
        ASSERT_TRUE(xdo({QStringLiteral("mousemove"), num(grip.x()), num(grip.y() + dy)}));
    ASSERT_TRUE(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QImage dragged = run.shot("dragged");
    const QRect movedText = paragraphRun(redRuns(dragged, desk), redText);
    EXPECT_NEAR(movedText.top() - redText.top(), 76, 4) << run.failure(dragged, "dragged");
    EXPECT_GE(panelBarAbove(dragged, movedText), 0) << run.failure(dragged, "dragged");

    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    static const QRegularExpression rule(
        QStringLiteral(R"(\.%1\s*\{([^}]*)\})").arg(RedClass));
    auto topOf = [&](const QString &layoutStream, QString *declarations) {
        const QRegularExpressionMatch m = rule.match(layoutStream);
        *declarations = m.captured(1);
        static const QRegularExpression top(QStringLiteral(R"(top:\s*([-0-9.]+)cm)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch t = top.match(*declarations);
        return t.hasMatch() ? t.captured(1).toDouble() : -1.0;
    };
    QString saved, declarations;
    const bool written = pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, 2);
        } catch (...) {
            return false;
        }
        return topOf(saved, &declarations) > 0;
    });
    ASSERT_TRUE(written) << saved.toStdString();
    EXPECT_NEAR(topOf(saved, &declarations), 2.0, 0.11) << declarations.toStdString();
    EXPECT_TRUE(declarations.contains(QRegularExpression(QStringLiteral("position:\\s*relative"),
                                                         QRegularExpression::CaseInsensitiveOption)))
        << declarations.toStdString();

    // Reopened, the rule is as it was saved.
    run.quit();
    const QString again = run.start({doc}, 2);
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage reopened = run.shot("reopened");
    EXPECT_NEAR(paragraphRun(redRuns(reopened, desk), redText).top() - redText.top(), 76, 4)
        << run.failure(reopened, "reopened");
    EXPECT_NEAR(topOf(ReadDocStreamText(doc, 2), &declarations), 2.0, 0.11) << declarations.toStdString();
}

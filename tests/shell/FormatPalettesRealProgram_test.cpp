// The format palettes in the real program on a real X server (Xvfb): an
// English and a Thaana paragraph, the Layout page, a selection from a word
// of the one to the word of the other, B, a colour from the drop-down, size
// 20, "Center", the font list hovered and closed, Ctrl+S; reopened, the
// layout stream holds the spans and rules and the Thaana word shows bold
// and coloured in Thaana letters.

#include "shell/InkMatch.h"
#include "shell/LayoutPageScreen.h"
#include "shell/RealProgram.h"

#include "docframe/docdb/DocumentFileReader.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <numeric>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString Thaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"); // dhivehi

// The lines of text on the page, top to bottom: each line's words (ink
// boxes whose heights overlap, marks above and below their letters
// included), left to right.
QList<QList<QRect>> pageLines(const QImage &img, const QRect &page)
{
    QList<QList<QRect>> lines;
    QList<QRect> spans; // each line's union
    for (const QRect &w : words(img, page.adjusted(2, 2, -2, 0), 4)) {
        int at = -1;
        for (int i = 0; i < spans.size() && at < 0; ++i)
            if (w.top() <= spans[i].bottom() + 2 && w.bottom() >= spans[i].top() - 2)
                at = i;
        if (at < 0) {
            lines.append({w});
            spans.append(w);
        } else {
            lines[at].append(w);
            spans[at] |= w;
        }
    }
    QList<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return spans[a].top() < spans[b].top(); });
    QList<QList<QRect>> out;
    for (int i : order) {
        QList<QRect> line = lines[i];
        std::sort(line.begin(), line.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
        out.append(line);
    }
    return out;
}

QRect unite(const QList<QRect> &boxes)
{
    QRect r;
    for (const QRect &b : boxes)
        r |= b;
    return r;
}

// The words of an area as rows, top to bottom, each left to right.
QList<QList<QRect>> rowsOfWords(const QImage &img, const QRect &area)
{
    QList<QList<QRect>> rows;
    for (const QRect &w : words(img, area, 5)) {
        if (w.height() < 5 || w.width() > 200) // frames of lists and boxes
            continue;
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const QList<QRect> &r) { return qAbs(r.first().center().y() - w.center().y()) < 6; });
        if (row == rows.end())
            rows.append({w});
        else
            row->append(w);
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first().top() < b.first().top(); });
    for (auto &r : rows)
        std::sort(r.begin(), r.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return rows;
}

// Ink of a saturated colour in an area (coloured text, not black or grey).
int colouredInk(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(img.pixel(x, y));
            n += c.hsvSaturation() > 120 && c.value() > 80 && qGray(c.rgb()) < 200;
        }
    return n;
}

// The area with coloured ink turned black as strongly as it is coloured
// (the darkest channel), so that it compares with text drawn black.
QImage asBlack(const QImage &img, const QRect &area)
{
    QImage out = img.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int v = std::min({qRed(row[x]), qGreen(row[x]), qBlue(row[x])});
            row[x] = qRgb(v, v, v);
        }
    }
    return out;
}

// Share of the box that is ink.
double density(const InkMask &m) { return m.w > 0 && m.h > 0 ? double(m.count()) / (m.w * m.h) : 0.0; }

// Whether the ink is nearer the word drawn bold than drawn regular, each
// at the size whose height matches.
bool looksBold(const InkMask &screen, const QString &word, QFont font)
{
    const int dpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
    for (double px = 9; px <= 48; px += 0.5) {
        font.setBold(false);
        font.setPointSizeF(px * 72.0 / dpi);
        const QImage regular = drawn(word, font);
        const InkMask r = inkMask(regular, regular.rect());
        if (qAbs(r.h - screen.h) > 1)
            continue;
        font.setBold(true);
        const QImage bold = drawn(word, font);
        const InkMask b = inkMask(bold, bold.rect());
        return qAbs(density(screen) - density(b)) < qAbs(density(screen) - density(r));
    }
    return false;
}

} // namespace

TEST(FormatPaletteEndToEnd, BoldColourSizeCenterAndFontPreviewInTheRealProgram)
{
    if (const QString tool = RealProgram::missingTool({"xmodmap"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";

    RealProgram run("format-palettes");
    run.tipSeen("layout");
    const QString doc = run.home + QStringLiteral("/Palettes.QWDoc");
    writeTestDocument(doc, QStringLiteral("Palettes"),
                      QStringLiteral("<P dir=ltr>Alpha beta gamma</P><P dir=rtl>%1</P>").arg(Thaana));
    const QString started = run.launch({doc});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    QFont boldThaana(QStringLiteral("Mirevo Thaana"));
    boldThaana.setBold(true);

    const QImage start = run.shot("start");
    const QRect layoutTab = run.tab(start, QStringLiteral("Layout"));
    ASSERT_FALSE(layoutTab.isNull()) << "no Layout tab: " << run.failure(start, "start");
    ASSERT_TRUE(run.click(layoutTab.center()));

    // The page, and the palette column at the right with the Font palette
    // open: its labels find its controls.
    const QImage layout = run.shot("layout");
    const int W = layout.width();
    const QRect column(W - 300, 45, 300, 500);
    const QRect colourLabel = findWord(layout, column, QStringLiteral("Color:"), run.uiFont);
    const QRect sizeLabel = findWord(layout, column, QStringLiteral("Size:"), run.uiFont);
    const QRect fontLabel = findWord(layout, column, QStringLiteral("Font:"), run.uiFont);
    ASSERT_FALSE(colourLabel.isNull() || sizeLabel.isNull() || fontLabel.isNull())
        << "no Font palette: " << run.failure(layout, "layout");
    const int fieldX = colourLabel.right() + 16; // the controls' column
    QList<QRect> buttonRow = words(layout, QRect(column.left(), colourLabel.bottom() + 8, column.width(), 26), 4);
    std::sort(buttonRow.begin(), buttonRow.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    ASSERT_GE(buttonRow.size(), 7) << "no decoration buttons: " << run.failure(layout, "layout");
    const QPoint boldButton = buttonRow.first().center();

    // The text: "Alpha beta gamma" on the first line, the Thaana word
    // right-aligned on the second.
    const QRect page = pageOn(layout);
    ASSERT_GT(page.width(), 500) << "no page on the desk: " << run.failure(layout, "layout");
    const QList<QList<QRect>> text = pageLines(layout, page);
    ASSERT_GE(text.size(), 2) << run.failure(layout, "layout");
    ASSERT_EQ(text.at(0).size(), 3) << "not three English words: " << run.failure(layout, "layout");
    const QRect gamma = text.at(0).at(2), thaanaWord = unite(text.at(1));
    ASSERT_GT(thaanaWord.top(), gamma.bottom()) << run.failure(layout, "layout");
    double isThaana = 0;
    findWord(layout, thaanaWord.adjusted(-3, -3, 3, 3), Thaana, QFont(QStringLiteral("Mirevo Thaana")), &isThaana);
    EXPECT_GE(isThaana, 0.7) << run.failure(layout, "layout");

    // A button is down when the background beside its caption is darker
    // than beside the caption of a button that is up ("I").
    auto boldDown = [&](const QImage &img) {
        auto shade = [&](const QRect &glyph) { return qGray(img.pixel(glyph.left() - 3, glyph.top() + 1)); };
        return shade(buttonRow.at(0)) + 8 < shade(buttonRow.at(1));
    };
    QRect center;
    // Each word in turn: B, a colour from the drop-down, size 20, "Center".
    for (const QRect &word : {gamma, thaanaWord}) {
        ASSERT_TRUE(run.doubleClick(word.center()));
        // B may still be down from the word before (the palettes don't
        // read the selection): released and pressed again it bolds this one.
        if (boldDown(run.shot("word-selected"))) {
            ASSERT_TRUE(run.click(boldButton));
        }
        ASSERT_TRUE(run.click(boldButton));
        EXPECT_TRUE(boldDown(run.shot("bold"))) << run.failure(run.x.settledScreenshot(), "bold");
        // The drop-down opens under the combo; a click on its red cell.
        const QImage beforeDrop = run.shot("before-drop");
        ASSERT_TRUE(run.click(QPoint(fieldX + 40, colourLabel.center().y())));
        const QImage dropped = run.shot("dropped");
        const QRect drop = changedArea(beforeDrop, dropped);
        ASSERT_GT(drop.height(), 150) << "no colour drop-down: " << run.failure(dropped, "dropped");
        EXPECT_LE(drop.right(), W - 10) << run.failure(dropped, "dropped");
        QPoint cell;
        for (int y = drop.top() + 30; y < drop.bottom() && cell.isNull(); y += 2)
            for (int xx = drop.left() + 4; xx < drop.right() - 4 && cell.isNull(); xx += 2) {
                const QColor c(dropped.pixel(xx, y));
                if (c.red() > 200 && c.green() < 40 && c.blue() < 40)
                    cell = QPoint(xx + 3, y + 3);
            }
        ASSERT_FALSE(cell.isNull()) << "no red in the palette: " << run.failure(dropped, "dropped");
        ASSERT_TRUE(run.click(cell));
        // Size 20, typed and sent with Enter.
        ASSERT_TRUE(run.click(QPoint(fieldX + 4, sizeLabel.center().y())));
        ASSERT_TRUE(run.keys({QStringLiteral("ctrl+a"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("Return")}));
        // "Center" of the Alignment and Spacing palette (opened the first time).
        if (center.isNull()) {
            // Below the decoration buttons: "Last Used:", its (empty) list,
            // then the headers "List Indent and Bullets", "Size and
            // Position", "Alignment and Spacing". The palette's second row
            // of words is Left, Center, Right, Justify.
            const QImage formatted = run.shot("formatted");
            const QList<QList<QRect>> below =
                rowsOfWords(formatted, QRect(column.left(), colourLabel.bottom() + 8, column.width(), 400));
            ASSERT_GE(below.size(), 5) << run.failure(formatted, "formatted");
            const QRect alignment = below.at(4).last();
            ASSERT_TRUE(run.click(alignment.center()));
            const QImage aligning = run.shot("aligning");
            const QList<QList<QRect>> rows =
                rowsOfWords(aligning, QRect(column.left(), alignment.bottom() + 4, column.width(), 70));
            ASSERT_GE(rows.size(), 2) << run.failure(aligning, "aligning");
            ASSERT_EQ(rows.at(1).size(), 4) << run.failure(aligning, "aligning");
            center = rows.at(1).at(1);
        }
        ASSERT_TRUE(run.click(center.center()));
    }

    // The font list: hovered over three names and closed without a choice.
    ASSERT_TRUE(run.click(QPoint(fieldX + 30, fontLabel.center().y())));
    ASSERT_TRUE(run.keys({QStringLiteral("alt+Down")}));
    const QImage listOpen = run.shot("list-open");
    for (int i = 2; i <= 4; ++i) {
        ASSERT_TRUE(run.move(QPoint(W - 150, fontLabel.bottom() + 8 + i * 17)));
        run.x.settledScreenshot();
    }
    ASSERT_TRUE(run.keys({QStringLiteral("Escape")}));
    const QImage closed = run.shot("list-closed");

    ASSERT_TRUE(run.keys({QStringLiteral("ctrl+s")}));
    QString saved;
    const bool written = pollUntil(60000, [&] {
        try {
            saved = ReadDocStreamText(doc, 2);
        } catch (...) {
            return false;
        }
        return saved.contains(QStringLiteral("xilsofs"));
    });
    ASSERT_TRUE(written) << saved.toStdString();
    for (const char *code : {"xilsob", "xilsofc", "xilsofs", "xilsofn"})
        EXPECT_TRUE(saved.contains(QStringLiteral("name=\"%1\"").arg(QString::fromLatin1(code)))) << code << "\n"
                                                                                                  << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("20pt"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QRegularExpression(QStringLiteral("font-weight:\\s*(bold|700)")))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(Thaana)) << saved.toStdString();

    // Reopened: the Thaana word bold and coloured, in Thaana letters.
    run.quit();
    const QString again = run.start({doc}, 2);
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(ReadDocStreamText(doc, 2), saved) << "opening the document changed its layout";
    ASSERT_TRUE(run.click(layoutTab.center()));
    const QImage reopened = run.shot("reopened");
    const QList<QList<QRect>> lines = pageLines(reopened, pageOn(reopened));
    ASSERT_GE(lines.size(), 2) << run.failure(reopened, "reopened");
    const QRect bigThaana = unite(lines.at(1));
    const QImage word = asBlack(reopened, bigThaana.adjusted(-4, -4, 4, 4));
    const double shape = likeness(inkMask(word, word.rect()), Thaana, boldThaana);
    EXPECT_GE(shape, 0.7) << "the Thaana word is not drawn in Thaana letters: " << run.failure(reopened, "reopened");
    EXPECT_TRUE(looksBold(inkMask(word, word.rect()), Thaana, boldThaana))
        << "the Thaana word is not bold: " << run.failure(reopened, "reopened");
    EXPECT_GT(colouredInk(reopened, bigThaana), 40) << "the Thaana word is not coloured: " << run.failure(reopened, "reopened");
    EXPECT_GT(bigThaana.height(), thaanaWord.height()) << "the Thaana word did not grow: " << run.failure(reopened, "reopened");
}

// The suggestion grid drawn into an image: columns, colours, alignment.
#include "language/typeassist/SuggestionGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

using namespace mirevo;

namespace {

// The grid is sized to the given width and its own height. The image is filled with magenta first,
// so pixels the grid does not paint stand out.
QImage draw(SuggestionGrid &g, int width = 200)
{
    g.resize(width, g.GridHeight());
    QImage img(g.size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    g.render(&img);
    return img;
}

// The leftmost and rightmost columns holding ink (dark pixels) in r.
std::pair<int, int> inkSpan(const QImage &img, const QRect &r)
{
    // Columns are scanned from left to right, and the first pixel darker than grey 110 in a column
    // marks that column as inked. lo is the first inked column and hi the last; both stay -1 when
    // the rectangle has no ink.
    int lo = -1, hi = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 110) {
                if (lo < 0)
                    lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

} // namespace

TEST(SuggestionGrid, LeftToRightRowsNumbersAndColours)
{
    SuggestionGrid g;
    QStringList lines;
    // The rows run from "worda next=10" to "wordj next=1". The grid shows the text before "=", so
    // Cell(1, 0) reads "worda next".
    for (int i = 0; i < 10; ++i)
        lines.append(QStringLiteral("word%1 next=%2").arg(QChar(u'a' + i)).arg(10 - i));
    g.SetRows(lines, SuggestionGrid::Phrases, false);
    ASSERT_EQ(g.RowCount(), 10);
    // Ten phrase rows of 25 pixels give a height of 250. The number column runs 1 to 9 and then 0
    // on the tenth row.
    EXPECT_EQ(g.GridHeight(), 250);
    EXPECT_EQ(g.Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(g.Cell(0, 9), QStringLiteral("0"));
    EXPECT_EQ(g.Cell(1, 0), QStringLiteral("worda next"));
    EXPECT_EQ(g.RowText(10), QString());

    g.HoverRow = 3;
    g.HoverCol = 1;
    const QImage img = draw(g);
    // Pixels are sampled two pixels below each row's top, at row * 25 + 2.
    auto at = [&](int x, int row) { return QColor(img.pixel(x, row * 25 + 2)); };
    EXPECT_EQ(at(2, 0), QColor(0xEC, 0xF0, 0xFF));    // number column
    EXPECT_EQ(at(190, 0), QColor(0xFE, 0xFD, 0xE2));  // even text row
    EXPECT_EQ(at(190, 1), QColor(Qt::white));         // odd text row
    EXPECT_EQ(at(2, 3), QColor(0xEB, 0xF0, 0xFA));    // the hovered row, both cells
    EXPECT_EQ(at(190, 3), QColor(0xEB, 0xF0, 0xFA));
    // English text starts at the left of its column.
    const auto [lo, hi] = inkSpan(img, g.CellRect(1, 0));
    EXPECT_GE(lo, 25);
    EXPECT_LT(lo, 40);
    EXPECT_LT(hi, 150);
    // The number is centred in its column.
    const auto [nlo, nhi] = inkSpan(img, g.CellRect(0, 0));
    // The midpoint of the digit's ink lies within three pixels of x = 12.5.
    EXPECT_NEAR((nlo + nhi) / 2.0, 12.5, 3.0);
}

TEST(SuggestionGrid, RightToLeftNumbersOnTheRightAndThaanaRightAligned)
{
    SuggestionGrid g;
    g.SetRows({QStringLiteral("\u078b\u07a8\u0788\u07ac\u0780\u07a8"), QStringLiteral("abc"), QStringLiteral("a1")},
              SuggestionGrid::Words, true);
    // Right-to-left Words rows are 30 pixels high, and the number column moves to index 1, on the
    // right, as pixel 197 shows.
    EXPECT_EQ(g.RowHeight(), 30);
    EXPECT_EQ(g.NumberColumn(), 1);
    const QImage img = draw(g);
    EXPECT_EQ(QColor(img.pixel(197, 2)), QColor(0xEC, 0xF0, 0xFF));  // numbers at the right
    EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(0xFE, 0xFD, 0xE2));
    // Thaana and text with digits end at the right of the text column,
    // plain Latin starts at its left.
    const QRect text0 = g.CellRect(0, 0), text1 = g.CellRect(0, 1), text2 = g.CellRect(0, 2);
    EXPECT_GT(inkSpan(img, text0).second, text0.right() - 12);
    EXPECT_LT(inkSpan(img, text0).first, text0.right() - 20);  // drawn, in the Thaana font
    EXPECT_LT(inkSpan(img, text1).first, text1.left() + 12);
    EXPECT_GT(inkSpan(img, text2).second, text2.right() - 12);
    // tasuggestgridGetAlignment takes column then row. Thaana in row 0 is right-aligned, Latin in
    // row 1 is left-aligned, and the number cell is centred.
    EXPECT_EQ(g.tasuggestgridGetAlignment(0, 0), Qt::AlignVCenter | Qt::AlignRight);
    EXPECT_EQ(g.tasuggestgridGetAlignment(0, 1), Qt::AlignVCenter | Qt::AlignLeft);
    EXPECT_EQ(g.tasuggestgridGetAlignment(1, 1), Qt::Alignment(Qt::AlignCenter));
}

TEST(SuggestionGrid, TheMouseHoversAndPicksTheRowUnderIt)
{
    SuggestionGrid g;
    g.SetRows({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, SuggestionGrid::Words, false);
    g.resize(200, g.GridHeight());
    int col = -1, row = -1;
    // Three rows of 25 pixels end at y = 75. So y = 30 is row 1 and y = 80 lies below the grid.
    ASSERT_TRUE(g.CellAt(QPoint(100, 30), &col, &row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(g.CellAt(QPoint(100, 80), &col, &row));
    QList<int> picked;
    QObject::connect(&g, &SuggestionGrid::RowPressed, [&](int r) { picked.append(r); });
    // A press at y = 55 in the number column picks row 2, emits RowPressed(2), and moves the hover
    // to that cell.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 55), QPointF(10, 55), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &press);
    EXPECT_EQ(picked, QList<int>{2});
    EXPECT_EQ(g.HoverRow, 2);
    EXPECT_EQ(g.HoverCol, 0);
    // Setting new rows resets the hover to -1.
    g.SetRows({QStringLiteral("x")}, SuggestionGrid::Words, false);
    EXPECT_EQ(g.HoverRow, -1);
}

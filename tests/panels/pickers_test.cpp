/*
 * Tests the popup pickers built by CreatePickers: the colour dropdown, the table size grid and the
 * list type grid. ColorFixture opens the shared colour dropdown for a fresh combo preset to (0x11,
 * 0x22, 0x33) and spies on the combo's OnChange, so each test counts the reports caused by a
 * choice in the popup; TearDown hides the popup again. The table and list pickers are opened for a
 * plain QObject, and their chosen signal must carry that object back along with the chosen values.
 */
#include "panels/controls/QWNDCombo.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/colordropdown.h"
#include "panels/pickers/listtypedropdown.h"
#include "panels/pickers/tablesizedropdown.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace mirevo;

namespace {

struct ColorFixture : testing::Test {
    void SetUp() override
    {
        CreatePickers();
        combo.SetSelcolor(QColor(0x11, 0x22, 0x33));
        spy = std::make_unique<QSignalSpy>(&combo, &TQWNDCombo::OnChange);
        colordropdown->openFor(&combo, QPoint(10, 10));
    }
    void TearDown() override { colordropdown->hide(); }
    TQWNDCombo combo;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST(ColorDropDown, PaletteHoldsTheNamedColoursInAFixedOrder)
{
    // The palette must hold 140 valid colours with distinct names, counted through a set, and end
    // with Black.
    const auto &colours = Tcolordropdown::paletteColors();
    ASSERT_EQ(colours.size(), 140);
    QSet<QString> names;
    for (const auto &c : colours) {
        EXPECT_TRUE(c.colour.isValid()) << c.name.toStdString();
        names.insert(c.name);
    }
    EXPECT_EQ(names.size(), 140);
    EXPECT_EQ(colours.last().name, QStringLiteral("Black"));
    EXPECT_EQ(colours.last().colour, QColor(Qt::black));
}

TEST_F(ColorFixture, APaletteClickSetsTheComboAndReportsOnceWhenGone)
{
    ColorCellGrid *grid = colordropdown->palette();
    // The expected colour is read from the grid itself, so the check follows whatever palette
    // order the grid has.
    const int index = 5;
    const QColor want = grid->colors()[index];
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(index).center());
    // A palette click closes the popup, sets the combo and reports once; hiding again afterwards
    // reports no more.
    EXPECT_FALSE(colordropdown->isVisible());
    EXPECT_EQ(combo.Selcolor(), want);
    EXPECT_FALSE(combo.NoCol());
    EXPECT_EQ(spy->count(), 1);
    colordropdown->hide();
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(ColorFixture, ClosingWithoutAChoiceReportsNothing)
{
    EXPECT_TRUE(colordropdown->isVisible());
    colordropdown->hide(); // what a click outside the popup does
    // Hiding with no choice leaves both the combo's colour and the report count unchanged.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(combo.Selcolor(), QColor(0x11, 0x22, 0x33));
}

TEST_F(ColorFixture, NoneClearsTheColour)
{
    // The None button is found by object name; clicking it marks the combo as having no colour,
    // with empty text, and reports once.
    auto *none = colordropdown->findChild<QPushButton *>(QStringLiteral("fmtcolpicknocol"));
    ASSERT_TRUE(none);
    none->click();
    EXPECT_TRUE(combo.NoCol());
    EXPECT_EQ(combo.colourText(), QString());
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(ColorFixture, MoreColourBecomesTheFirstRecentCellAndIsChosenByClickingIt)
{
    for (int i = 0; i < 4; ++i)
        colordropdown->addRecentColor(QColor::fromHsv(i * 30, 200, 200));
    const QList<QColor> before = colordropdown->recentColors();
    // The recent list holds ten colours after these additions.
    ASSERT_EQ(before.size(), 10);

    const QColor added(0xAB, 0xCD, 0xEF);
    // The new colour takes cell 0 and the first four shift right by one, so the length stays ten.
    colordropdown->addRecentColor(added);
    const QList<QColor> now = colordropdown->recentColors();
    ASSERT_EQ(now.size(), 10);
    EXPECT_EQ(now[0], added);
    EXPECT_EQ(now.mid(1, 4), before.mid(0, 4));
    EXPECT_EQ(now.mid(5), before.mid(5)); // the fifth entry went, later cells stay
    // Adding a recent colour neither reports nor closes the popup; only clicking its cell chooses
    // it, after which the combo text is the hex digits ABCDEF.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(colordropdown->isVisible());

    ColorCellGrid *cells = colordropdown->recentCells();
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->cellRect(0).center());
    EXPECT_EQ(combo.colourText(), QStringLiteral("ABCDEF"));
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(ColorFixture, HexagonDoubleClickChooses)
{
    HexaColorPicker *hex = colordropdown->hexPicker();
    colordropdown->pages()->setCurrentWidget(hex);
    const QPoint centre = hex->rect().center();
    QPoint inside;
    // Searches a column 10 px right of the centre, from 40 above to 40 below, for the first point
    // where colorAt gives a valid colour, since not every point of the widget lies in the hexagon.
    for (int dy = -40; dy <= 40 && inside.isNull(); ++dy)
        if (hex->colorAt(centre + QPoint(10, dy)).isValid())
            inside = centre + QPoint(10, dy);
    ASSERT_FALSE(inside.isNull());
    const QColor want = hex->colorAt(inside);
    // A double click there chooses the colour under the pointer and reports once.
    QTest::mouseDClick(hex, Qt::LeftButton, {}, inside);
    EXPECT_EQ(combo.Selcolor(), want);
    EXPECT_EQ(spy->count(), 1);
}

TEST(TableSizeDropDown, HoverLabelAndClickSize)
{
    CreatePickers();
    Ttablesizedropdown *picker = tablesizedropdown;
    QObject frame;
    QSignalSpy spy(picker, &Ttablesizedropdown::tableSizeChosen);

    struct Case {
        int column, row;
        const char *label;
        int rows, columns;
    };
    // The label reads columns x rows counting from one, while the signal sends rows then columns:
    // cell (2, 3) shows Size: 3x4 and reports 4 rows and 3 columns.
    const Case cases[] = {
        {2, 3, "Size: 3x4", 4, 3},
        {0, 0, "Size: 1x1", 1, 1},
        {0, 5, "Size: 1x6", 6, 1},
        {7, 0, "Size: 8x1", 1, 8},
        {7, 9, "Size: 8x10", 10, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        spy.clear();
        picker->openAt(&frame, QPoint(0, 0));
        TableSizeGrid *grid = picker->grid();
        // The pointer first enters the picker and then moves to the cell centre, and that hover
        // alone must already set the label before the click.
        QTest::mouseMove(picker, QPoint(1, 1));
        QTest::mouseMove(grid, grid->cellCentre(c.column, c.row));
        EXPECT_EQ(picker->sizeLabel()->text(), QString::fromLatin1(c.label));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(c.column, c.row));
        EXPECT_FALSE(picker->isVisible());
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].value<QObject *>(), &frame);
        EXPECT_EQ(spy[0][1].toInt(), c.rows);
        EXPECT_EQ(spy[0][2].toInt(), c.columns);
    }

    picker->openAt(&frame, QPoint(0, 0));
    // After setHover and clearHover the hover column is -1 but the label still shows the last
    // hover, 3x3; clicking with nothing hovered chooses nothing.
    picker->setHover(2, 2);
    picker->clearHover();
    EXPECT_EQ(picker->hoverColumn(), -1);
    EXPECT_EQ(picker->sizeLabel()->text(), QStringLiteral("Size: 3x3"));
    spy.clear();
    picker->clickHovered();
    EXPECT_EQ(spy.count(), 0);
    picker->hide();
}

TEST(ListTypeDropDown, NamesAndInsertArgumentsFollowTheDirection)
{
    CreatePickers();
    Tlisttypedropdown *picker = listtypedropdown;
    QObject frame;
    QSignalSpy spy(picker, &Tlisttypedropdown::listTypeChosen);

    struct Case {
        bool rtl;
        int column, row;
        const char *label;
        bool numbered;
        int index;
        QString marker;
    };
    // The same cell means different list types by direction: at column 1, row 2 the right-to-left
    // grid gives Arabic and the left-to-right one Roman Numeral. Numbered types carry their first
    // marker, bullets an empty one.
    const Case cases[] = {
        {true, 1, 1, "Thaana", true, 4, QString(QChar(0x0780))},
        {true, 1, 3, "Arabic Numeral", true, 6, QString(QChar(0x0661))},
        {true, 1, 2, "Arabic", true, 5, QString(QChar(0x0623))},
        {false, 1, 2, "Roman Numeral", true, 7, QStringLiteral("i")},
        {false, 1, 3, "Uppercase English", true, 3, QStringLiteral("A")},
        {false, 0, 2, "Black Diamond", false, 2, QString()},
        {true, 0, 1, "White Disc", false, 1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        spy.clear();
        picker->openAt(&frame, c.rtl, QPoint(0, 0));
        ListTypeGrid *grid = picker->grid();
        QTest::mouseMove(picker, QPoint(1, 1));
        QTest::mouseMove(grid, grid->cellCentre(c.column, c.row));
        EXPECT_EQ(picker->nameLabel()->text(), QString::fromLatin1(c.label));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(c.column, c.row));
        EXPECT_FALSE(picker->isVisible());
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].value<QObject *>(), &frame);
        EXPECT_EQ(spy[0][1].toBool(), c.numbered);
        EXPECT_EQ(spy[0][2].toInt(), c.index);
        EXPECT_EQ(spy[0][3].toString(), c.marker);
    }
}

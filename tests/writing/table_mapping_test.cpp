// Document tables and the table pane's grid, both ways: cells placed by
// their slots, spans, texts and formulas, alignment, sizes, and the markup
// of a new table.
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "writing/table/TableGrid.h"
#include "writing/table/TableMapping.h"

#include "writing/WritingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirevo;
using engine::Document;
using engine::Element;

namespace {

// Wraps the table in a div with id tablecover so the not-a-table checks can fetch it by id.
std::unique_ptr<Document> documentWith(const QString &tableHtml)
{
    return Document::fromHtml(QStringLiteral("<body><div id=tablecover>") + tableHtml + QStringLiteral("</div></body>"));
}

// value(0) gives null when the document has no table.
Element *firstTable(Document &doc)
{
    return doc.getElementsByTagName(u"table").value(0);
}

// Texts are stored row by row: cell (r, c) is at r * cols + c, so in a 2 by 5 state cell (1, 0) is
// index 5.
QList<QStringList> typed(const TableGrid::State &s)
{
    QList<QStringList> out;
    for (int r = 0; r < s.rows; ++r) {
        QStringList row;
        for (int c = 0; c < s.cols; ++c)
            row << s.texts[size_t(r * s.cols + c)];
        out << row;
    }
    return out;
}

// Each cell of the table as "text[rs x cs]" row by row, to compare a
// table before and after it went through the grid.
QList<QStringList> cellsOf(Element *table)
{
    QList<QStringList> out;
    for (Element *tr : table->rows()) {
        QStringList row;
        for (Element *td : tr->cells()) {
            // A formula cell is compared by its formula, not by the number it shows.
            QString cell = td->hasAttribute(u"formula") ? td->getAttribute(u"formula") : td->innerText().trimmed();
            if (td->rowSpan() > 1 || td->colSpan() > 1)
                cell += QStringLiteral("[%1x%2]").arg(td->rowSpan()).arg(td->colSpan());
            row << cell;
        }
        out << row;
    }
    return out;
}

// The expected typed grid and merges read from html; after is set only when writing the grid back
// changes the table's cells.
struct MapCase {
    const char *name;
    const char *html;
    QList<QStringList> grid;
    std::vector<CellRect> merges;
    // The table's cells after the update when they differ from before.
    QList<QStringList> after = {};
};

} // namespace

TEST(TablePaneMapping, DocumentTablesToGridAndBack)
{
    const MapCase cases[] = {
        {"plain", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
         {{"a", "b"}, {"c", "d"}}, {}},
        {"column span", "<table><tr><td colspan=2>wide</td><td>x</td></tr><tr><td>1</td><td>2</td><td>3</td></tr></table>",
         {{"wide", "", "x"}, {"1", "2", "3"}}, {{0, 0, 0, 1}}},
        // A cell spanning rows takes the slot below it: "c" goes right of it.
        {"row span", "<table><tr><td rowspan=2>tall</td><td>b</td></tr><tr><td>c</td></tr></table>",
         {{"tall", "b"}, {"", "c"}}, {{0, 0, 1, 0}}},
        {"block in the middle",
         "<table><tr><td>1</td><td>2</td><td>3</td><td>4</td></tr>"
         "<tr><td>5</td><td colspan=2 rowspan=2>big</td><td>8</td></tr>"
         "<tr><td>9</td><td>12</td></tr></table>",
         {{"1", "2", "3", "4"}, {"5", "big", "", "8"}, {"9", "", "", "12"}}, {{1, 1, 2, 2}}},
        // The widest row sets the width, not the first.
        {"ragged rows", "<table><tr><td>only</td></tr><tr><td>a</td><td>b</td><td>c</td></tr><tr></tr></table>",
         {{"only", "", ""}, {"a", "b", "c"}, {"", "", ""}}, {},
         // Rows short of cells get empty ones; the others keep their place.
         {{"only", "", ""}, {"a", "b", "c"}, {"", "", ""}}},
        {"empty cells and blanks", "<table><tr><td>&nbsp;</td><td>  x  </td><td></td></tr></table>",
         {{"", "x", ""}}, {}},
        {"right to left texts",
         "<table><tr><td dir=rtl>ދިވެހި</td><td>مرحبا</td><td>mixed ދ</td></tr></table>",
         {{"ދިވެހި", "مرحبا", "mixed ދ"}}, {}},
        {"formulas", "<table><tr><td>2</td><td formula=\"=A1*3\">6.00</td></tr></table>", {{"2", "=A1*3"}}, {}},
        {"head, body and foot",
         "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>b</td></tr></tbody><tfoot><tr><td>f</td></tr></tfoot></table>",
         {{"h"}, {"b"}, {"f"}}, {}},
        {"span past the last row", "<table><tr><td rowspan=5>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         {{"a", "b"}, {"", "c"}}, {{0, 0, 1, 0}}, {{"a[2x1]", "b"}, {"c"}}},
        {"no rows", "<table></table>", {}, {}},
    };
    // Each case reads the table, loads the grid and writes it back into the same table element,
    // then reads again to check the grid and merges come out the same.
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = documentWith(QString::fromUtf8(c.html));
        Element *table = firstTable(*doc);
        const QList<QStringList> before = cellsOf(table);
        // No layout is given, so sizes are not measured; only texts and spans are checked here.
        const TableGrid::State state = ReadTableGrid(table, nullptr);
        EXPECT_EQ(typed(state), c.grid);
        EXPECT_EQ(state.merges, c.merges);

        TableGrid grid;
        grid.load(state);
        ASSERT_TRUE(ReplaceTableRows(table, grid));
        EXPECT_EQ(firstTable(*doc), table);
        EXPECT_EQ(cellsOf(table), c.after.isEmpty() ? before : c.after);
        const TableGrid::State again = ReadTableGrid(table, nullptr);
        EXPECT_EQ(typed(again), c.grid);
        EXPECT_EQ(again.merges, c.merges);
    }
}

// A 2 by 5 grid with five column widths of 96 and two row heights of 23 replaces a one-cell table,
// keeping its class; 96 px is written as 72pt and 23 px as 17pt.
TEST(TablePaneMapping, UpdatedCellsTakeAlignmentDirectionAndFormulas)
{
    auto doc = documentWith("<table id=t class=keep><tr><td>x</td></tr></table>");
    Element *table = firstTable(*doc);
    TableGrid grid(1, 1);
    grid.load({2, 5,
               {"125", "12.5", "12a", "ދިވެހި", "", "مرحبا", "=1+1", "=\"a\"&\"<b>\"", "a<b & \"c\"", "١٢٣"},
               {}, {96, 96, 96, 96, 96}, {23, 23}});
    ASSERT_TRUE(ReplaceTableRows(table, grid));
    EXPECT_EQ(table->getAttribute(u"class"), "keep");
    const engine::ElementList cells = table->cells();
    ASSERT_EQ(cells.size(), 10);
    const struct {
        const char *style;
        const char *dir;
        const char *text;
    } expected[] = {
        {"width:72pt;text-align:right;", "", "125"},
        {"width:72pt;", "", "12.5"},
        {"width:72pt;", "", "12a"},
        {"width:72pt;text-align:right;", "rtl", "ދިވެހި"},
        {"width:72pt;", "", "\u00a0"},
        {"width:72pt;text-align:right;", "rtl", "مرحبا"},
        {"width:72pt;text-align:right;", "", "2.00"},  // a formula's number
        {"width:72pt;", "", "a<b>"},
        {"width:72pt;", "", "a<b & \"c\""},
        {"width:72pt;text-align:right;", "", "١٢٣"},   // Arabic-Indic digits are numbers
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->getAttribute(u"style"), QString::fromUtf8(expected[i].style));
        EXPECT_EQ(cells[i]->getAttribute(u"dir"), QString::fromUtf8(expected[i].dir));
        EXPECT_EQ(cells[i]->innerText(), QString::fromUtf8(expected[i].text));
    }
    EXPECT_EQ(cells[6]->getAttribute(u"formula"), "=1+1");
    EXPECT_EQ(cells[7]->getAttribute(u"formula"), "=\"a\"&\"<b>\"");
    EXPECT_FALSE(cells[8]->hasAttribute(u"formula"));
    EXPECT_EQ(table->rows().value(0)->getAttribute(u"style"), "height:17pt;");
}

TEST(TablePaneMapping, ReplacingIsOneChangeOfTheDocument)
{
    // Counts compound changes and mutations reported outside any compound; depth is 0 only between
    // compounds.
    struct Counter : engine::MutationObserver {
        int compounds = 0, depth = 0, outside = 0;
        void documentMutated(const engine::MutationRecord &) override { outside += depth == 0; }
        void compoundChangeBegin() override { ++depth; }
        void compoundChangeEnd() override
        {
            --depth;
            ++compounds;
        }
    } counter;
    auto doc = documentWith("<table><tr><td>1</td></tr><tr><td>2</td></tr></table><table><tr><td>other</td></tr></table>");
    doc->addObserver(&counter);
    TableGrid grid(3, 2);
    grid.setText(2, 1, "new");
    // Three grid rows replace the first table's two, so with the other table's row there are four;
    // the whole change must be one compound with no stray mutation.
    ASSERT_TRUE(ReplaceTableRows(firstTable(*doc), grid));
    doc->removeObserver(&counter);
    EXPECT_EQ(counter.compounds, 1);
    EXPECT_EQ(counter.outside, 0);
    EXPECT_EQ(doc->getElementsByTagName(u"tr").size(), 4);
    EXPECT_EQ(doc->getElementsByTagName(u"table").value(1)->innerText().trimmed(), "other");

    // Not a table: nothing changes.
    Element *div = doc->getElementById(u"tablecover");
    const QString html = div->outerHTML();
    // A div or null is refused with false and the markup stays unchanged.
    EXPECT_FALSE(ReplaceTableRows(div, grid));
    EXPECT_FALSE(ReplaceTableRows(nullptr, grid));
    EXPECT_EQ(div->outerHTML(), html);
}

TEST(TablePaneMapping, NewTableMarkup)
{
    // Widths 96 and 40 become 72pt and 30pt, heights 23 and 30 become 17pt and 23pt; every cell is
    // given its own text-align, text is escaped, and an empty cell gets a no-break space.
    TableGrid grid(1, 1);
    grid.load({2, 2, {"=1+1", "<i>&\"", "", "ދ"}, {}, {96, 40}, {23, 30}});
    EXPECT_EQ(NewTableMarkup(grid, false),
              "<br><div id=\"tablecover\" style=\"direction:ltr;\"><table id=\"testtable\" border=\"0\" "
              "style=\"border-collapse: collapse;text-align:left;\" bordercolor=\"#000000\"><tbody>"
              "<tr style=\"height:17pt;\"><td style=\"width:72pt;text-align:right;\" formula=\"=1+1\">2.00</td>"
              "<td style=\"width:30pt;text-align:left;\">&lt;i&gt;&amp;\"</td></tr>"
              "<tr style=\"height:23pt;\"><td style=\"width:72pt;text-align:left;\">&nbsp;</td>"
              "<td style=\"width:30pt;text-align:right;\" dir=\"rtl\">ދ</td></tr>"
              "</tbody></table></div><br><p dir=ltr name=parablock>&nbsp;</p>");
    // The right-to-left form changes the cover direction, the table's text-align and the trailing
    // paragraph's dir.
    const QString rtl = NewTableMarkup(grid, true);
    EXPECT_TRUE(rtl.contains("style=\"direction:rtl;\""));
    EXPECT_TRUE(rtl.contains("style=\"border-collapse: collapse;text-align:right;\""));
    EXPECT_TRUE(rtl.endsWith("<br><p dir=rtl name=parablock>&nbsp;</p>"));

    // The markup reads back as the same grid.
    auto doc = Document::fromHtml("<body>" + NewTableMarkup(grid, false) + "</body>");
    const TableGrid::State s = ReadTableGrid(firstTable(*doc), nullptr);
    EXPECT_EQ(typed(s), (QList<QStringList>{{"=1+1", "<i>&\""}, {"", "ދ"}}));
}

// With a rendered layout, reading gives measured sizes: 72pt reads as about 96 px and the 30pt row
// as about 40 px; three rounds of reading and writing must keep each cell width and row height
// within a pixel of the start, so rounding must not drift.
TEST(TablePaneMapping, SizesSurviveAReadAndWriteWithinOnePixel)
{
    auto doc = documentWith(
        "<table border=0 style=\"border-collapse: collapse;text-align:left;\">"
        "<tr style=\"height:17pt;\"><td style=\"width:72pt;\">a</td><td style=\"width:40pt;\">b</td><td style=\"width:150pt;\">c</td></tr>"
        "<tr style=\"height:30pt;\"><td colspan=2 style=\"width:112pt;\">ab</td><td style=\"width:150pt;\">d</td></tr></table>");
    engine::RenderedDocument layout(doc.get(), QSizeF(1000, 800));
    Element *table = firstTable(*doc);
    auto widths = [&] {
        QList<int> w;
        for (Element *td : table->cells())
            w << layout.offsetWidth(td);
        for (Element *tr : table->rows())
            w << layout.offsetHeight(tr);
        return w;
    };
    const QList<int> before = widths();
    const TableGrid::State state = ReadTableGrid(table, &layout);
    EXPECT_NEAR(state.columnWidths[0], 96, 1);
    EXPECT_NEAR(state.rowHeights[1], 40, 1);
    TableGrid grid;
    for (int round = 0; round < 3; ++round) {
        grid.load(ReadTableGrid(table, &layout));
        ASSERT_TRUE(ReplaceTableRows(table, grid));
        const QList<int> after = widths();
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 1) << "round " << round << " size " << i;
    }
}

/*
 * Tests the table API: rows across head, body and foot sections in display order, row and cell
 * indexes, spans, and inserting and deleting rows and cells. It also tests how an image's src is
 * resolved against the document URL while the raw attribute is kept.
 */
#include "EngineTestSupport.h"

#include "engine/dom/Document.h"

#include <gtest/gtest.h>

using namespace mirevo::engine;

TEST(TableModel, RowsCellsAndIndexes)
{
    auto doc = Document::fromHtml(QStringLiteral(
        "<table id=t><thead><tr><th>h</th></tr></thead>"
        "<tr><td>a</td><td colspan=2 rowspan=3>b</td></tr><tfoot><tr><td>f</td></tr></tfoot></table>"));
    Element *t = doc->getElementById(u"t");
    const ElementList rows = t->rows();
    // Three rows: the head's, the body row inside its implied TBODY, and the foot's.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->cells()[0]->innerText(), u"h");
    EXPECT_EQ(rows[2]->cells()[0]->innerText(), u"f"); // the foot comes last
    EXPECT_EQ(rows[1]->rowIndex(), 1);
    // rowIndex counts across the whole table, while sectionRowIndex counts within the row's own
    // TBODY.
    EXPECT_EQ(rows[1]->sectionRowIndex(), 0);
    Element *b = rows[1]->cells()[1];
    EXPECT_EQ(b->cellIndex(), 1);
    EXPECT_EQ(b->colSpan(), 2);
    EXPECT_EQ(b->rowSpan(), 3);
    EXPECT_EQ(rows[1]->cells()[0]->colSpan(), 1);
    // Four cells: h, a, b and f. Spans add no cells.
    EXPECT_EQ(t->cells().size(), 4);
    EXPECT_EQ(b->table(), t);
}

TEST(TableModel, InsertAndDeleteRowsAndCells)
{
    auto doc = Document::fromHtml(QStringLiteral("<table id=t></table>"));
    Element *t = doc->getElementById(u"t");
    // Delete all rows and rebuild, as the table pane writes a grid back.
    for (int r = 0; r < 2; ++r) {
        // -1 appends. The first row added to an empty table creates a TBODY, as the serialised
        // form below shows.
        Element *row = t->insertRow(-1);
        ASSERT_TRUE(row);
        for (int c = 0; c < 3; ++c) {
            Element *cell = row->insertCell(-1);
            // r*3+c numbers the cells 0 to 5 across both rows.
            cell->setInnerText(QString::number(r * 3 + c));
        }
    }
    EXPECT_EQ(t->innerHTML(), u"<tbody><tr><td>0</td><td>1</td><td>2</td></tr>"
                              "<tr><td>3</td><td>4</td><td>5</td></tr></tbody>");
    Element *first = t->insertRow(0);
    first->insertCell(-1)->setInnerText(QStringLiteral("top"));
    EXPECT_EQ(t->rows()[0], first);
    EXPECT_EQ(t->rows()[1]->cells()[0]->innerText(), u"0");
    t->rows()[1]->cells()[1]->setColSpan(2);
    // After the colspan change, index 2 still names the third cell: deleteCell counts cells, not
    // columns.
    EXPECT_TRUE(t->rows()[1]->deleteCell(2));
    EXPECT_EQ(t->rows()[1]->cells().size(), 2);
    EXPECT_FALSE(t->rows()[1]->deleteCell(5));
    // Index 9 is past the row count, so no row is inserted.
    EXPECT_EQ(t->insertRow(9), nullptr);
    while (!t->rows().isEmpty())
        EXPECT_TRUE(t->deleteRow(0));
    // With no rows left, deleteRow(0) reports failure.
    EXPECT_FALSE(t->deleteRow(0));
}

TEST(Images, SourceIsAbsoluteAgainstTheDocument)
{
    auto doc = Document::fromHtml(QStringLiteral("<img id=a src=\"/resources/3.png\"><img id=b src=\"x y.png\">"
                                                 "<img id=c src=\"file:///home/u/p.jpg\">"),
                                  QUrl(QStringLiteral("http://mirevo.invalid/docstreams/1")));
    // A root-relative path resolves against the host.
    EXPECT_EQ(doc->getElementById(u"a")->src(), u"http://mirevo.invalid/resources/3.png");
    // A relative path resolves against the document's directory, with the space left as written.
    EXPECT_EQ(doc->getElementById(u"b")->src(), u"http://mirevo.invalid/docstreams/x y.png");
    EXPECT_EQ(doc->getElementById(u"c")->src(), u"file:///home/u/p.jpg");
    // The attribute itself keeps the raw value.
    EXPECT_EQ(doc->getElementById(u"a")->getAttribute(u"src"), u"/resources/3.png");
}

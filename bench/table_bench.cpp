// The table pane: recalculation of a 100 x 100 grid of chained formulas
// after one edit; reading a 50 x 20 document table into the grid and
// writing it back (with the layout that follows); and one keystroke in a
// cell of that grid, from the key that opens the cell editor to the
// repainted grid after Enter, with its median and 99th percentile.
#include "common/BenchSupport.h"
#include "engine/dom/Document.h"
#include "engine/layout/RenderedDocument.h"
#include "writing/table/SpreadGrid.h"
#include "writing/table/TableGrid.h"
#include "writing/table/TableMapping.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

using namespace mirevo;

namespace {

void RecalculateChainedGrid(benchmark::State &state)
{
    // Every cell adds one to the cell before it, row by row: 9,999
    // formulas in one chain.
    FormulaEngine sheet(100, 100);
    sheet.setText(0, 0, "1");
    for (int i = 1; i < 100 * 100; ++i)
        sheet.setText(i / 100, i % 100, QStringLiteral("=%1+1").arg(CellName((i - 1) / 100, (i - 1) % 100)));
    sheet.recalculate();
    int v = 1;
    for (auto _ : state) {
        sheet.setText(0, 0, QString::number(++v));
        sheet.recalculate();
        benchmark::DoNotOptimize(sheet.value(99, 99).number);
    }
    if (sheet.displayText(99, 99) != QString::number(v + 9999) + ".00")
        state.SkipWithError("wrong result");
}
BENCHMARK(RecalculateChainedGrid)->Unit(benchmark::kMillisecond);

QString bigTableHtml()
{
    QString html = QStringLiteral("<body><div id=tablecover style=\"direction:ltr;\"><table id=testtable border=0 "
                                  "style=\"border-collapse: collapse;text-align:left;\"><tbody>");
    for (int r = 0; r < 50; ++r) {
        html += QStringLiteral("<tr style=\"height:17pt;\">");
        for (int c = 0; c < 20; ++c)
            html += c == 19 ? QStringLiteral("<td style=\"width:40pt;\" formula=\"=SUM(A%1:S%1)\">0</td>").arg(r + 1)
                            : QStringLiteral("<td style=\"width:40pt;\">%1</td>").arg(r * 20 + c);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table></div></body>");
}

void LoadDocumentTable(benchmark::State &state)
{
    auto doc = engine::Document::fromHtml(bigTableHtml());
    engine::RenderedDocument layout(doc.get(), QSizeF(1200, 900));
    engine::Element *table = doc->getElementById(u"testtable");
    TableGrid grid;
    for (auto _ : state) {
        grid.load(ReadTableGrid(table, &layout));
        benchmark::DoNotOptimize(grid.rowCount());
    }
}
BENCHMARK(LoadDocumentTable)->Unit(benchmark::kMillisecond);

void UpdateDocumentTable(benchmark::State &state)
{
    auto doc = engine::Document::fromHtml(bigTableHtml());
    engine::RenderedDocument layout(doc.get(), QSizeF(1200, 900));
    engine::Element *table = doc->getElementById(u"testtable");
    TableGrid grid;
    grid.load(ReadTableGrid(table, &layout));
    for (auto _ : state) {
        ReplaceTableRows(table, grid);
        benchmark::DoNotOptimize(layout.offsetHeight(table)); // lays the new rows out
    }
}
BENCHMARK(UpdateDocumentTable)->Unit(benchmark::kMillisecond);

void KeystrokeInACell(benchmark::State &state)
{
    auto doc = engine::Document::fromHtml(bigTableHtml());
    engine::RenderedDocument layout(doc.get(), QSizeF(1200, 900));
    TableGrid grid;
    grid.load(ReadTableGrid(doc->getElementById(u"testtable"), &layout));
    SpreadGrid view(&grid);
    view.resize(700, 500);
    view.show();
    view.setCurrentIndex(view.model()->index(2, 3));
    QApplication::processEvents();
    std::vector<double> ms;
    QElapsedTimer t;
    int n = 0;
    for (auto _ : state) {
        const QString digit = QString::number(n++ % 10);
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.toInt(), Qt::NoModifier, digit);
        QCoreApplication::sendEvent(&view, &press);
        if (auto *editor = view.findChild<QLineEdit *>()) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &enter);
        }
        view.setCurrentIndex(view.model()->index(2, 3));
        view.viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
    if (grid.displayText(2, 19).isEmpty())
        state.SkipWithError("no sum");
}
BENCHMARK(KeystrokeInACell)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

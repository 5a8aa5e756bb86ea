// Page setup, layout undo and the header editor on the 200-page document:
// a page-setup change against a fresh layout and pagination of the same
// content, undo and redo of one format step with its repagination, and
// opening and closing the header editor.
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "format/FormatCommands.h"
#include "layoutpage/LayoutView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>

#include <vector>

using namespace mirevo;

namespace {

// SetupBench opens the big document with page numbers on the layout page, takes its LayoutView
// part and handles pending events before any timing.
struct SetupBench : bench::OpenDocumentFrame {
    LayoutView *view = nullptr;
    SetupBench() : OpenDocumentFrame(bench::BigLayoutParts::PageNumbers, ShowLayoutPage)
    {
        view = frame->Part<LayoutView>();
        QCoreApplication::processEvents();
    }
};

tqwpaperdimension setup(bool a5)
{
    // The name is followed by two sizes and four values, 1.5 for A5 and 2.54 for A4, then false.
    return a5 ? tqwpaperdimension{QStringLiteral("A5"), 21.0, 14.8, 1.5, 1.5, 1.5, 1.5, false}
              : tqwpaperdimension{QStringLiteral("A4"), 29.7, 21.0, 2.54, 2.54, 2.54, 2.54, false};
}

void PageSetupChange(benchmark::State &state)
{
    SetupBench b;
    std::vector<double> ms;
    // The sizes alternate A5, A4, so each call is a real change; six iterations give three of
    // each, ending on A4.
    bool a5 = true;
    int pages = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        b.view->ApplyPageSetup(setup(a5));
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Pages are counted after each change, so the counter reports the count for the last size,
        // A4.
        pages = b.pages();
        a5 = !a5;
    }
    state.counters["pages"] = pages;
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: at most 1.5 times FreshLayoutAndPagination");
}
BENCHMARK(PageSetupChange)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// The yardstick: the content copied in again, laid out and cut into pages.
void FreshLayoutAndPagination(benchmark::State &state)
{
    SetupBench b;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Copying in, pagination and the page navigator are timed together as one fresh layout.
        b.view->EnterLayoutView(1);
        b.view->PaginateLayout();
        b.view->BuildPageNavigator();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["pages"] = b.pages();
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(FreshLayoutAndPagination)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

void UndoRedoFormatStep(benchmark::State &state)
{
    SetupBench b;
    // The view goes to the middle page, and the paragraph picked below is the middle one of the
    // body.
    b.view->GoToPage(b.pages() / 2);
    // One colour command on a paragraph of the page on view.
    engine::Element *body = b.frame->lay_le->document()->body();
    const engine::ElementList paras = body->getElementsByTagName(u"p");
    engine::Element *p = paras.at(paras.size() / 2);
    engine::Node *text = p->firstChild();
    // The first three characters of the paragraph's first child are selected for the colour step.
    b.frame->lay_le->selection()->setPositions({text, 0}, {text, 3});
    FormatCommands *fc = b.frame->Part<FormatCommands>();
    // CurrentFormat returns a reference, so the fields set here are the ones ApplyFormatChange
    // reads.
    ttrvstylerec &r = fc->CurrentFormat();
    r.CommandKind = KindText;
    r.CommandCode = QStringLiteral("xilsofc");
    r.ApplyFlag = true;
    r.ForeColor = QStringLiteral("CC0000");
    fc->ApplyFormatChange();
    // Pending events are handled so the step is fully applied before the timed undo and redo.
    QCoreApplication::processEvents();
    std::vector<double> ms;
    // Undo and redo alternate, 50 of each in 100 iterations, so there is always a step to undo
    // next.
    bool undo = true;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        if (undo)
            b.view->ltundoClick();
        else
            b.view->ltredoClick();
        ms.push_back(t.nsecsElapsed() / 1e6);
        undo = !undo;
    }
    bench::ReportPercentiles(state, ms);
    state.SetLabel("with repagination; goal p99: 30 ms");
}
BENCHMARK(UndoRedoFormatStep)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();


void HeaderEditorOpenClose(benchmark::State &state)
{
    SetupBench b;
    b.view->GoToPage(b.pages() / 2);
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Two toggles open the header editor and close it again, so every iteration starts and
        // ends with it closed.
        b.view->ToggleMarginEditor(1);
        b.view->ToggleMarginEditor(1);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
    state.SetLabel("open and close; goal: 50 ms");
}
BENCHMARK(HeaderEditorOpenClose)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(std::getenv("ITERS") ? std::atoi(std::getenv("ITERS")) : 10)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

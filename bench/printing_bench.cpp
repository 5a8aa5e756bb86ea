// Printing the 200-page document into a PDF file through QPrinter, beside
// the engine's own paint of the same layout into a PDF in the same run (the
// ratio of the two), and the page template's preparation alone.
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "engine/view/HtmlView.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/Printing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

using namespace mirevo;

namespace {

// Fixture with the page-numbers form of the document on the Layout page. Its Printing part is
// redirected to print only into a PDF file.
struct PrintBench : bench::OpenDocumentFrame {
    // pdf is initialized before the constructor body runs, so the printer maker's captured this
    // already sees the path.
    QString pdf = bench::BenchScratch().filePath(QStringLiteral("printed.pdf"));

    PrintBench()
        : OpenDocumentFrame(bench::BigLayoutParts::PageNumbers, ShowLayoutPage)
    {
        Printing *printing = frame->Part<Printing>();
        // Only a printer called PDF is offered to the Printing part.
        printing->SetPrinterList([] { return QStringList{QStringLiteral("PDF")}; });
        // Each print asks for a new high-resolution QPrinter set to PDF output at the same path.
        printing->SetPrinterMaker([this] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
    }

    double enginePaintMs() { return bench::EnginePaintToPdfMs(*frame, bench::BenchScratch().filePath(QStringLiteral("engine.pdf")), 1200); }
};

void PrintAllPagesToPdf(benchmark::State &state)
{
    // Each benchmark builds its own PrintBench instead of a shared fixture.
    PrintBench b;
    double printMs = 0, engineMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (b.frame->Part<Printing>()->PrintPages(Printing::AllPages) != Printing::Outcome::Printed)
            state.SkipWithError("the print failed");
        printMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        // The engine's paint runs with timing paused, but its own measured milliseconds are added
        // to engineMs for the ratio.
        engineMs += b.enginePaintMs();
        ++runs;
        state.ResumeTiming();
    }
    state.counters["pages"] = b.pages();
    // Both counters are averages over the runs. The ratio is print time over engine time: with
    // 1800 ms and 900 ms it is 2.0, and when the engine time is 0 it is reported as 0.
    state.counters["print_ms"] = printMs / runs;
    state.counters["engine_ms"] = engineMs / runs;
    state.counters["ratio"] = engineMs > 0 ? printMs / engineMs : 0;
    state.SetLabel("goal: ratio <= 2, print_ms <= 1500");
}
BENCHMARK(PrintAllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PrintTemplatePreparation(benchmark::State &state)
{
    PrintBench b;
    for (auto _ : state) {
        // A new PagePainter is made each iteration, so every Prepare() call starts from an
        // unprepared template.
        auto pages = std::make_unique<PagePainter>(*b.frame);
        if (!pages->Prepare())
            state.SkipWithError("no template");
        // Emptying silentle again is not part of the preparation.
        state.PauseTiming();
        // Destroying the painter is excluded from the timing.
        pages.reset();
        state.ResumeTiming();
    }
    state.SetLabel("template filled with the whole layout");
}
BENCHMARK(PrintTemplatePreparation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

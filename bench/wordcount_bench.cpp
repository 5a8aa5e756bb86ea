// The word count of the 200-page document: the worker's count and
// frequency list (goal at most 150 ms), the GUI thread's part of starting
// a count (copying the text out; goal at most 20 ms), and a tick while
// nothing changed, which starts nothing.
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "writing/wordcount/WordCount.h"
#include "writing/wordcount/WordCountPart.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

using namespace mirevo;

namespace {

struct CountBench {
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    WordCountPart *part = nullptr;
    CountBench()
    {
        frame->AddPart<ComposeEditor>();
        part = &frame->AddPart<WordCountPart>();
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                     QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        frame->com_le->setHtml(html);
    }
    QString text() const { return frame->ComposeBody()->innerText(); }
};

CountBench &fixture()
{
    return bench::SharedFixture<CountBench>();
}

void WordCountWorker(benchmark::State &state)
{
    const QString text = fixture().text();
    for (auto _ : state) {
        const int n = CountWords(text);
        benchmark::DoNotOptimize(WordFrequencyList(text, n, {}));
    }
}
BENCHMARK(WordCountWorker)->Unit(benchmark::kMillisecond)->Iterations(10);

void WordCountStartOnGuiThread(benchmark::State &state)
{
    // What StartCount does on the GUI thread before the worker runs.
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().text());
}
BENCHMARK(WordCountStartOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(10);

void WordCountUnchangedTick(benchmark::State &state)
{
    CountBench &b = fixture();
    b.part->StartCount();
    while (b.part->Counting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    int started = 0;
    for (auto _ : state)
        started += b.part->StartCount() ? 1 : 0;
    state.counters["runs_started"] = started;
}
BENCHMARK(WordCountUnchangedTick)->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

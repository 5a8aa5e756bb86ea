// The Information pane's costs: one PHP bridge request printing 1 KB, from
// InitRequest to its output (goal p50 at most 80 ms).
#include "common/BenchSupport.h"
#include "services/PhpBridge.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace mirevo;

namespace {

void PhpBridgeRequest1KB(benchmark::State &state)
{
    PhpBridge bridge;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int id = bridge.InitRequest();
        bridge.RegisterVariable(id, QStringLiteral("n"), QStringLiteral("1024"));
        bool done = false;
        auto c = QObject::connect(&bridge, &PhpBridge::requestFinished, [&done] { done = true; });
        bridge.ExecuteCode(id, QStringLiteral("<?php echo str_repeat('x', (int) $n);"));
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(c);
        if (bridge.GetResultText(id, nullptr, 0) != 1024)
            state.SkipWithError("no output");
        bridge.DoneRequest(id);
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(PhpBridgeRequest1KB)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

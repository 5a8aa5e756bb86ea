// The Information pane's costs: one PHP bridge request printing 1 KB, from
// InitRequest to its output (goal p50 at most 80 ms); the report built from
// a 1 MB reply of the analysis service (goal at most 100 ms).
#include "common/BenchSupport.h"
#include "language/info/TextAnalysisReport.h"
#include "services/PhpBridge.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace mirevo;

namespace {

// Each iteration is one whole request, timed from InitRequest through the result check to
// DoneRequest.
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
        // The handler is connected before ExecuteCode, so a finish signalled before the wait loop
        // still sets done. It is disconnected after each iteration, since the lambda refers to
        // that iteration's local variable.
        auto c = QObject::connect(&bridge, &PhpBridge::requestFinished, [&done] { done = true; });
        bridge.ExecuteCode(id, QStringLiteral("<?php echo str_repeat('x', (int) $n);"));
        // WaitForMoreEvents blocks until events arrive, so the wait does not spin.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(c);
        // Any value other than 1024 from the call with no buffer marks the benchmark as an error.
        if (bridge.GetResultText(id, nullptr, 0) != 1024)
            state.SkipWithError("no output");
        bridge.DoneRequest(id);
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(PhpBridgeRequest1KB)->Unit(benchmark::kMillisecond)->Iterations(30);

// About 1 MB: many topics, names and actions.
QByteArray bigReply()
{
    // Topic results are appended until the buffer reaches 1 MiB, so the last one crosses that size
    // slightly. Each number is reused in its polarity, e.g. topic 12 gets "Positive 0.12".
    QByteArray xml = "<AmplifyResponse><AmplifyReturn><Topics><TopTopics>";
    int i = 0;
    while (xml.size() < 1024 * 1024) {
        const QByteArray n = QByteArray::number(i++);
        xml += "<TopicResult><Topic>topic" + n + " 0.5</Topic><Polarity><Mean>Positive 0." + n
            + "</Mean></Polarity><OfferingGuidance>Neutral</OfferingGuidance>"
              "<RequestingGuidance>Neutral</RequestingGuidance></TopicResult>";
    }
    xml += "</TopTopics><ProperNouns>";
    // After the topics, 500 identical proper-noun entries follow.
    for (int k = 0; k < 500; ++k)
        xml += "<TopicResult><Topic>Name</Topic><NamedEntityType>Person</NamedEntityType></TopicResult>";
    xml += "</ProperNouns></Topics></AmplifyReturn></AmplifyResponse>";
    return xml;
}

void TextAnalysisReportFrom1MB(benchmark::State &state)
{
    // The reply is built once, outside timing. Each iteration parses it and builds the report;
    // rows is taken from the last run.
    const QByteArray reply = bigReply();
    std::vector<double> ms;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const ParsedAnalysis parsed = ParseAnalysisReply(reply);
        const AnalysisReport report = BuildAnalysisReport(parsed.xml);
        rows = int(report.rows.size());
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = rows;
    state.counters["reply_bytes"] = double(reply.size());
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(TextAnalysisReportFrom1MB)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

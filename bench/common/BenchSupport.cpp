/*
 * Helpers shared by the benchmark programs: a runner that puts the benchmarks inside a
 * QApplication, percentile counters, and memory readings taken from /proc and from malloc.
 */
#include "common/BenchSupport.h"

#include "services/ShareDir.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <malloc.h>

namespace mirevo::bench {

int RunGuiBenchmarks(int argc, char **argv)
{
    // The offscreen platform is set only when none is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerThaanaFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void ReportPercentiles(benchmark::State &state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    // For 10 samples this index is min(9, 9) = 9, the largest; for 3 samples it is 2.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second field of statm is resident pages, counted here as 4,096 bytes each.
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

qint64 HeapBytesInUse()
{
    // uordblks is glibc's count of bytes in allocated blocks.
    return qint64(mallinfo2().uordblks);
}

} // namespace mirevo::bench

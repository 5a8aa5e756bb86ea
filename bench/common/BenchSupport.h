#pragma once
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <vector>

namespace mirevo::bench {

// Runs the program's benchmarks in a QApplication on the offscreen platform
// (unless another is asked for), with the Mirevo Thaana font registered.
int RunGuiBenchmarks(int argc, char **argv);

// One fixture of type T shared by a program's benchmarks, made on first use
// and freed while the application still exists (a function-local static
// would outlive it and crash the program at exit).
template <class T> T &SharedFixture()
{
    static T *fixture = nullptr;
    if (!fixture) {
        fixture = new T;
        qAddPostRoutine([] {
            delete fixture;
            fixture = nullptr;
        });
    }
    return *fixture;
}

// Adds the median and the 99th percentile of ms (milliseconds per
// iteration) to the benchmark's counters as p50_ms and p99_ms.
void ReportPercentiles(benchmark::State &state, std::vector<double> ms);

// The process's resident memory in bytes (0 where it cannot be read).
qint64 ResidentBytes();
// Bytes of the heap in use (live allocations; unlike resident memory, not
// swollen by freed blocks the allocator keeps).
qint64 HeapBytesInUse();

} // namespace mirevo::bench

#pragma once
#include <benchmark/benchmark.h>

#include <vector>

namespace mirevo::bench {

// Runs the program's benchmarks in a QApplication on the offscreen platform
// (unless another is asked for), with the Mirevo Thaana font registered.
int RunGuiBenchmarks(int argc, char **argv);

// Adds the median and the 99th percentile of ms (milliseconds per
// iteration) to the benchmark's counters as p50_ms and p99_ms.
void ReportPercentiles(benchmark::State &state, std::vector<double> ms);

} // namespace mirevo::bench

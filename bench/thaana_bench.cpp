// Latin-to-Thaana transliteration of 1 MB of Latin text, both stages.
#include "services/thaana/ThaanaText.h"

#include <benchmark/benchmark.h>

using namespace mirevo;

namespace {

// Repeats the phrase until there are at least 1024 × 1024 characters, then truncates, so the last
// copy may end mid-word and the length is exact.
QString latinText()
{
    const QString words = QStringLiteral("dhivehi bas liyun salaam. thiyaee kihineh? aharen beeve ekee, "
                                         "shakuvaa gaumee chaaheh maruhabaa noonee ");
    QString text;
    while (text.size() < 1024 * 1024)
        text += words;
    text.truncate(1024 * 1024);
    return text;
}

void BM_TransliterateLatin1MB(benchmark::State &state)
{
    const QString text = latinText();
    // Both stages run in the timed loop, so the time covers LatinToPhonetic and PhoneticToThaana
    // together.
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneticToThaana(LatinToPhonetic(text)));
    // Bytes processed are counted as text.size(), that is, one per character of the input.
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_TransliterateLatin1MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Words checked per second through TNHunspell against Hunspell's own API
// called directly (the floor), on a 100k-word English text made from the
// words of Debian's en_US dictionary (with some misspelled on purpose).
#include "services/spell/TNHunspell.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char *const AffPath = "/usr/share/hunspell/en_US.aff";
const char *const DicPath = "/usr/share/hunspell/en_US.dic";
constexpr int TextWords = 100000;

struct Text {
    std::vector<std::string> utf8;
    QStringList words;
};

const Text &text()
{
    // The lambda fills a static on the first call, so the text is built once and every benchmark
    // shares it.
    static const Text t = [] {
        Text out;
        QFile f(QString::fromLatin1(DicPath));
        // A missing dictionary yields an empty Text, which each spell benchmark checks before it
        // runs.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        std::vector<QString> stems;
        f.readLine(); // word count
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            // Entries have the form word/flags, and only the part before the first slash is kept,
            // so a line with no slash stays whole.
            const QString stem = line.section(QLatin1Char('/'), 0, 0);
            if (!stem.isEmpty())
                stems.push_back(stem);
        }
        // A fixed seed makes the 100,000 words the same on every run.
        std::mt19937 rng(42);
        for (int i = 0; i < TextWords; ++i) {
            QString w = stems[rng() % stems.size()];
            // About one word in twenty gets two letters swapped.
            if (rng() % 20 == 0 && w.size() > 3) {
                // at lies between 0 and size - 2, so at + 1 stays inside the word; for a
                // five-letter word at is 0 to 3.
                const int at = int(rng() % quint32(w.size() - 1));
                std::swap(w[at], w[at + 1]);
            }
            out.words << w;
            // utf8 holds the same words in the same order for the direct Hunspell calls.
            out.utf8.push_back(w.toStdString());
        }
        return out;
    }();
    return t;
}

void BM_SpellThroughBinding(benchmark::State &state)
{
    const Text &t = text();
    mirevo::TNHunspell h;
    if (t.words.isEmpty() || !h.LoadDictionary(QString::fromLatin1(AffPath), mirevo::TNHunspell::Spelling)) {
        state.SkipWithError("en_US dictionary not available");
        return;
    }
    int64_t correct = 0;
    for (auto _ : state) {
        for (const QString &w : t.words)
            correct += h.Spell(w);
    }
    benchmark::DoNotOptimize(correct);
    // The rate counter divides the words checked, iterations times 100,000, by the run's time.
    state.counters["words/s"] = benchmark::Counter(double(state.iterations()) * t.words.size(), benchmark::Counter::kIsRate);
    // If 95,000 of the 100,000 words pass in each iteration, correct% is 95.
    state.counters["correct%"] = 100.0 * double(correct) / (double(state.iterations()) * t.words.size());
}

void BM_SpellHunspellDirect(benchmark::State &state)
{
    const Text &t = text();
    if (t.utf8.empty()) {
        state.SkipWithError("en_US dictionary not available");
        return;
    }
    // Construction happens outside the loop, so only the spell() calls are timed.
    Hunspell h(AffPath, DicPath);
    int64_t correct = 0;
    for (auto _ : state) {
        for (const std::string &w : t.utf8)
            correct += h.spell(w);
    }
    benchmark::DoNotOptimize(correct);
    state.counters["words/s"] = benchmark::Counter(double(state.iterations()) * t.utf8.size(), benchmark::Counter::kIsRate);
    state.counters["correct%"] = 100.0 * double(correct) / (double(state.iterations()) * t.utf8.size());
}

// Loading: buffers checked and handed over as in-memory files, against
// Hunspell opening the files itself.
void BM_LoadThroughBinding(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration constructs, loads and destroys a binding, so all three steps are in the
        // time.
        mirevo::TNHunspell h;
        if (!h.LoadDictionary(QString::fromLatin1(AffPath), mirevo::TNHunspell::Spelling)) {
            state.SkipWithError("en_US dictionary not available");
            return;
        }
    }
}

void BM_LoadHunspellDirect(benchmark::State &state)
{
    // Only the presence of the .aff file is checked here.
    if (!QFile::exists(QString::fromLatin1(AffPath))) {
        state.SkipWithError("en_US dictionary not available");
        return;
    }
    for (auto _ : state) {
        auto h = std::make_unique<Hunspell>(AffPath, DicPath);
        // DoNotOptimize keeps the construction from being dropped.
        benchmark::DoNotOptimize(h.get());
    }
}

} // namespace

BENCHMARK(BM_SpellThroughBinding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellHunspellDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThroughBinding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHunspellDirect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The HTML engine on a 200-page document (about 100k words of mixed
// Thaana/English paragraphs, formatting spans and tables): parsing,
// serialising and computing every element's style, with gumbo's parse alone
// as the floor.
#include "engine/css/ComputedStyle.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QString>
#include <random>

using namespace mirevo::engine;

namespace {

using mirevo::bench::bigDocument;

void GumboParseOnly(benchmark::State &state)
{
    // Converted to UTF-8 once, outside the loop, because gumbo takes bytes.
    const QByteArray utf8 = bigDocument().toUtf8();
    for (auto _ : state) {
        GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
        benchmark::DoNotOptimize(out);
        // Each iteration frees the parse tree, so the floor includes the freeing as well.
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(GumboParseOnly)->Unit(benchmark::kMillisecond);

void ParseDocument(benchmark::State &state)
{
    const QString &html = bigDocument();
    for (auto _ : state) {
        auto doc = Document::fromHtml(html);
        benchmark::DoNotOptimize(doc.get());
    }
    // The UTF-8 size is used here too, so the throughput compares directly with gumbo's.
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}
BENCHMARK(ParseDocument)->Unit(benchmark::kMillisecond);

void SerializeDocument(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    for (auto _ : state) {
        const QString out = doc->toHtml();
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(SerializeDocument)->Unit(benchmark::kMillisecond);

void ComputeAllStyles(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    // Taken once; nothing in the loop adds or removes elements.
    const ElementList all = doc->all();
    StyleRule *rule = doc->getElementById(u"masterlayoutsheet")->sheet()->rule(0);
    int flip = 0;
    for (auto _ : state) {
        // A rule change makes every style stale, as a format command does.
        rule->style()->setProperty(u"fontSize", (flip++ & 1) ? QStringLiteral("11pt") : QStringLiteral("12pt"));
        for (Element *e : all)
            benchmark::DoNotOptimize(&e->computedStyle());
    }
    state.counters["elements"] = double(all.size());
}
BENCHMARK(ComputeAllStyles)->Unit(benchmark::kMillisecond);

// A new document on each iteration: parse, then a style for every element, then serialise.
void ParseSerializeAndStyle(benchmark::State &state)
{
    const QString &html = bigDocument();
    for (auto _ : state) {
        auto doc = Document::fromHtml(html);
        for (Element *e : doc->all())
            benchmark::DoNotOptimize(&e->computedStyle());
        const QString out = doc->toHtml();
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(ParseSerializeAndStyle)->Unit(benchmark::kMillisecond);

void CurrentStyleReads(benchmark::State &state)
{
    auto doc = Document::fromHtml(bigDocument());
    const ElementList spans = doc->getElementsByTagName(u"span");
    for (auto _ : state) {
        for (Element *e : spans) {
            // Two reads for each span on every iteration, so the count of reads is twice `spans`.
            benchmark::DoNotOptimize(e->currentStyle()[u"fontWeight"]);
            benchmark::DoNotOptimize(e->currentStyle()[u"marginTop"]);
        }
    }
    state.counters["spans"] = double(spans.size());
}
BENCHMARK(CurrentStyleReads)->Unit(benchmark::kMillisecond);

} // namespace

// A plain benchmark main; no Qt application object is created for these benchmarks.
BENCHMARK_MAIN();

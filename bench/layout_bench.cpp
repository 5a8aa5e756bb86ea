// Layout of the 200-page document of the engine benchmarks (about 100k
// words of mixed Thaana/English paragraphs, formatting spans and tables)
// at 650 px: first layout, re-layout after one typed character, the line
// rectangles of the whole body (pagination) and painting one page.
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/layout/LayoutEngine.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "services/ShareDir.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <random>

using namespace mirevo::engine;

namespace {

using mirevo::bench::bigDocument;

constexpr qreal kWidth = 650;
constexpr qreal kPageHeight = 931;

Text *middleText(Document *doc)
{
    const ElementList paras = doc->getElementsByTagName(u"p");
    Element *p = paras.at(paras.size() / 2);
    return p->firstChild()->asText();
}

// Styles are the document model's work: computed once before timing.
std::unique_ptr<Document> styledDocument()
{
    auto doc = Document::fromHtml(bigDocument());
    for (Element *e : doc->all())
        benchmark::DoNotOptimize(&e->computedStyle());
    return doc;
}

void FirstLayout(benchmark::State &state)
{
    auto doc = styledDocument();
    qreal height = 0;
    for (auto _ : state) {
        RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
        height = r.layout().documentHeight();
        benchmark::DoNotOptimize(height);
    }
    state.counters["pages"] = height / kPageHeight;
}
BENCHMARK(FirstLayout)->Unit(benchmark::kMillisecond);

void FirstLayoutOneThread(benchmark::State &state)
{
    layout::LayoutEngine::setParallel(false);
    FirstLayout(state);
    layout::LayoutEngine::setParallel(true);
}
BENCHMARK(FirstLayoutOneThread)->Unit(benchmark::kMillisecond);

void FirstLayoutWithStyles(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = Document::fromHtml(bigDocument());
        state.ResumeTiming();
        RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
        benchmark::DoNotOptimize(r.layout().documentHeight());
    }
}
BENCHMARK(FirstLayoutWithStyles)->Unit(benchmark::kMillisecond);

void RelayoutAfterKeystroke(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    Text *text = middleText(doc.get());
    const QString original = text->data();
    QString typed = original;
    typed.insert(original.size() / 2, QChar(0x0786));
    int n = 0;
    for (auto _ : state) {
        // a letter typed, then taken back: the paragraph keeps its size
        text->setData((n++ & 1) ? original : typed);
        r.layout().ensureLayout();
        benchmark::DoNotOptimize(r.layout().documentHeight());
    }
}
BENCHMARK(RelayoutAfterKeystroke)->Unit(benchmark::kMicrosecond);

void RelayoutAfterBodyMargin(benchmark::State &state)
{
    // what each pagination writes before it reads the rectangles again
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    int n = 0;
    for (auto _ : state) {
        doc->body()->setAttribute(QStringLiteral("style"),
                                  QStringLiteral("margin-bottom:%1px").arg(100 + (n++ % 50)));
        benchmark::DoNotOptimize(r.scrollHeight(doc->body()));
    }
}
BENCHMARK(RelayoutAfterBodyMargin)->Unit(benchmark::kMicrosecond);

void RelayoutAtNewWidth(benchmark::State &state)
{
    // the view was resized: every line breaks again
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    int n = 0;
    for (auto _ : state) {
        r.setViewportSize(QSizeF((n++ & 1) ? kWidth : kWidth - 40, kPageHeight));
        benchmark::DoNotOptimize(r.scrollHeight(doc->body()));
    }
}
BENCHMARK(RelayoutAtNewWidth)->Unit(benchmark::kMillisecond);

void ClientRectsOfWholeBody(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    qsizetype lines = 0;
    for (auto _ : state) {
        const auto rects = r.getContentClientRects(doc->body());
        lines = rects.size();
        benchmark::DoNotOptimize(rects.constData());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(ClientRectsOfWholeBody)->Unit(benchmark::kMillisecond);

void PaintOnePage(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    const qreal top = r.layout().documentHeight() / 2;
    QImage img(int(kWidth), int(kPageHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        DocumentPainter(r.layout()).paint(&p, QRectF(0, top, kWidth, kPageHeight));
    }
}
BENCHMARK(PaintOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mirevo::registerThaanaFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

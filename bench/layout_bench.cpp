// Layout of the 200-page document of the engine benchmarks (about 100k
// words of mixed Thaana/English paragraphs, formatting spans and tables)
// at 650 px: first layout; re-layout and repaint of the page after a typed
// character, Enter (a new paragraph; also in paragraphs marked left to right
// and right to left), Backspace (two paragraphs merged) and
// a paste of 20 paragraphs (goal p99 <= 8 ms each); the line rectangles of
// the whole body (pagination); painting one page and the whole document to
// PDF.
#include "common/BenchSupport.h"
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/layout/BlockFormattingContext.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "services/ShareDir.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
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
    layout::BlockFormattingContext::setParallel(false);
    FirstLayout(state);
    layout::BlockFormattingContext::setParallel(true);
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

// An edit, then the layout and the page around the edit painted again;
// timed by hand so that the edit's undo stays out, with the 99th percentile
// as a counter (the goal is 8 ms).
template<typename Edit, typename Undo>
void EditAndRepaint(benchmark::State &state, Edit edit, Undo undo, const QString &paragraphDir = QString())
{
    auto doc = styledDocument();
    if (!paragraphDir.isEmpty()) {
        for (Element *p : doc->getElementsByTagName(u"p"))
            p->setAttribute(QStringLiteral("dir"), paragraphDir);
        for (Element *e : doc->all())
            benchmark::DoNotOptimize(&e->computedStyle());
    }
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    r.layout().ensureLayout();
    Element *p = middleText(doc.get())->parentElement();
    QImage img(int(kWidth), int(kPageHeight), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        edit(p);
        const qreal top = r.getBoundingClientRect(p).top();
        {
            QPainter painter(&img);
            DocumentPainter(r.layout()).paint(&painter, QRectF(0, top, kWidth, kPageHeight));
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count());
        undo(p);
        r.layout().ensureLayout();
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1000;
    }
}

void TypedCharacterAndRepaint(benchmark::State &state)
{
    QString original;
    EditAndRepaint(
        state,
        [&](Element *p) {
            Text *t = p->firstChild()->asText();
            original = t->data();
            t->setData(original + QChar(0x0786));
        },
        [&](Element *p) { p->firstChild()->asText()->setData(original); });
}
BENCHMARK(TypedCharacterAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EnterAndRepaint(benchmark::State &state)
{
    EditAndRepaint(
        state, [](Element *p) { p->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p>\u200b</p>")); },
        [](Element *p) { p->nextElementSibling()->removeNode(true); });
}
BENCHMARK(EnterAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same in a document whose paragraphs are marked left to right or right
// to left, as the compose editor writes them: the two cost the same.
void EnterInMarkedParagraphAndRepaint(benchmark::State &state)
{
    const QString dir = state.range(0) ? QStringLiteral("rtl") : QStringLiteral("ltr");
    EditAndRepaint(
        state,
        [&](Element *p) { p->insertAdjacentHTML(u"afterEnd", QStringLiteral("<p dir=%1>\u200b</p>").arg(dir)); },
        [](Element *p) { p->nextElementSibling()->removeNode(true); }, dir);
}
BENCHMARK(EnterInMarkedParagraphAndRepaint)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BackspaceMergeAndRepaint(benchmark::State &state)
{
    // the next paragraph's text joins this one and the paragraph goes
    QString next, own;
    EditAndRepaint(
        state,
        [&](Element *p) {
            Element *n = p->nextElementSibling();
            own = p->innerHTML();
            next = n->outerHTML();
            p->insertAdjacentHTML(u"beforeEnd", n->innerHTML());
            n->removeNode(true);
        },
        [&](Element *p) {
            p->setInnerHTML(own);
            p->insertAdjacentHTML(u"afterEnd", next);
        });
}
BENCHMARK(BackspaceMergeAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Paste20ParagraphsAndRepaint(benchmark::State &state)
{
    EditAndRepaint(
        state,
        [&](Element *p) {
            for (int i = 0; i < 20; ++i)
                p->insertAdjacentHTML(u"beforeBegin", QStringLiteral("<p>pasted paragraph %1 with some words to wrap</p>").arg(i));
        },
        [&](Element *p) {
            for (int i = 0; i < 20; ++i)
                p->previousElementSibling()->removeNode(true);
        });
}
BENCHMARK(Paste20ParagraphsAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

void PaintWholeDocumentToPdf(benchmark::State &state)
{
    auto doc = styledDocument();
    RenderedDocument r(doc.get(), QSizeF(kWidth, kPageHeight));
    const qreal height = r.layout().documentHeight();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(kWidth, kPageHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        PaintOptions opt;
        opt.printAspect = true;
        for (qreal top = 0; top < height; top += kPageHeight) {
            if (top > 0)
                writer.newPage();
            DocumentPainter(r.layout()).paint(&p, QRectF(0, top, kWidth, kPageHeight), opt);
        }
        p.end();
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(PaintWholeDocumentToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

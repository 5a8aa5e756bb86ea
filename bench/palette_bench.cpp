// The format palettes on the 200-page document in a whole frame on the
// Layout page: the first opening of each palette, and one hover step of
// the font preview (the rule change, restyle and repaint).
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/PaletteControls.h"
#include "format/palettes/Tqwformat_font.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// The benchmark fixture is a whole frame with the 200-page document open in its body-only form and
// the Layout page shown. The base constructor opens the document; this constructor then looks up
// the format palettes part once.
struct PaletteBench : bench::OpenDocumentFrame {
    FormatPalettes *palettes = nullptr;

    PaletteBench()
        : OpenDocumentFrame(bench::BigLayoutParts::BodyOnly, ShowLayoutPage)
    {
        // This lookup runs after the base constructor has built and opened the frame. The
        // benchmarks dereference palettes without checking it for null.
        palettes = frame->Part<FormatPalettes>();
    }
};

// All three benchmarks get their fixture through this one accessor, so each of them works on the
// frame that SharedFixture returns for PaletteBench.
PaletteBench &shared()
{
    return bench::SharedFixture<PaletteBench>();
}

void PaletteFirstOpening(benchmark::State &state)
{
    PaletteBench &b = shared();
    using Maker = QWidget *(FormatPalettes::*)(QWidget *);
    // Member pointers to the eight frame makers, indexed by the benchmark argument. The
    // DenseRange(0, 7) registration supplies exactly the indices 0 to 7, so a ninth palette needs
    // both this table and that range extended.
    const Maker makers[] = {
        &FormatPalettes::forpalItems0CreateFrame, &FormatPalettes::forpalItems1CreateFrame,
        &FormatPalettes::forpalItems2CreateFrame, &FormatPalettes::forpalItems3CreateFrame,
        &FormatPalettes::forpalItems4CreateFrame, &FormatPalettes::forpalItems5CreateFrame,
        &FormatPalettes::forpalItems6CreateFrame, &FormatPalettes::forpalItems7CreateFrame,
    };
    const Maker make = makers[state.range(0)];
    std::vector<double> ms;
    for (auto _ : state) {
        // Each iteration gets a new host widget parented to forpal(), so every maker call builds
        // its palette into a fresh parent. The unique_ptr deletes the host when the iteration
        // ends.
        auto host = std::make_unique<QWidget>(b.palettes->forpal());
        QElapsedTimer t;
        t.start();
        QWidget *palette = (b.palettes->*make)(host.get());
        palette->show();
        host->show();
        // processEvents runs inside the timed span, so the events queued by the two show() calls
        // count toward the opening time.
        QCoreApplication::processEvents();
        // nsecsElapsed() / 1e6 gives milliseconds: 42,500,000 ns is recorded as 42.5 ms.
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.SetLabel(QStringLiteral("%1, goal: 100 ms").arg(FormatPaletteBar::Caption(int(state.range(0)))).toStdString());
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(PaletteFirstOpening)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(5);

void FontPreviewHoverStep(benchmark::State &state)
{
    PaletteBench &b = shared();
    Tqwformat_font *font = b.palettes->FontPalette();
    TQWFontCombo *combo = font->fmtfontname;
    // A sentence in the middle of the page on view.
    engine::Document *doc = b.frame->lay_le->document();
    const engine::ElementList paras = doc->getElementsByTagName(u"p");
    engine::TextRange r(doc, doc->body(), b.frame->lay_le);
    // Picks the ninth paragraph, or the last one when there are fewer. With 5 paragraphs, min(8,
    // 4) picks index 4. The range then collapses to the paragraph's start, moves two words on and
    // widens to the whole sentence, which becomes the selection the preview restyles.
    r.moveToElementText(paras.at(std::min<qsizetype>(8, paras.size() - 1)));
    r.collapse(true);
    r.move(QStringLiteral("word"), 2);
    r.expand(QStringLiteral("sentence"));
    r.select();
    // The popup stays open for the whole benchmark, because each hover step works by changing the
    // view's current index.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // At most the first 12 entries take part. Index 0 is never hovered, so the cycle needs at
    // least two entries.
    const int count = std::min(combo->count(), 12);
    int next = 1;
    std::vector<double> ruleMs, layoutMs, paintMs, queuedMs;
    auto hover = [&] {
        QElapsedTimer t;
        t.start();
        view->setCurrentIndex(view->model()->index(next, 0));
        ruleMs.push_back(t.nsecsElapsed() / 1e6);
        // next cycles through 1 to count - 1, so each step hovers a different entry than the one
        // before. With count 12 the sequence runs 1, 2, ..., 11, and then 11 % 11 + 1 gives 1
        // again.
        next = next % (count - 1) + 1;
        t.restart();
        // Layout is timed apart from the index change, so the rule change and the restyle show up
        // as separate counters.
        b.frame->lay_le->rendered()->layout().ensureLayout();
        layoutMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // repaint() paints at once rather than queuing an update, so its cost falls inside this
        // timer.
        b.frame->lay_le->viewport()->repaint();
        paintMs.push_back(t.nsecsElapsed() / 1e6);
        // What the hover leaves queued (the layout's check after a change).
        t.restart();
        QCoreApplication::processEvents();
        queuedMs.push_back(t.nsecsElapsed() / 1e6);
    };
    hover(); // the first hover makes the preview span
    // The untimed first hover still adds a sample to each phase vector. With 200 iterations the
    // phase vectors hold 201 samples, while ms holds 200.
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        hover();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // Closes the popup the benchmark opened before the fixture is used by the next benchmark.
    combo->hidePopup();
    std::sort(ruleMs.begin(), ruleMs.end());
    std::sort(paintMs.begin(), paintMs.end());
    // Each phase vector is sorted and the sample at index size/2 is taken as the median: with 201
    // samples that is index 100.
    state.counters["rule_p50_ms"] = ruleMs[ruleMs.size() / 2];
    std::sort(layoutMs.begin(), layoutMs.end());
    std::sort(queuedMs.begin(), queuedMs.end());
    state.counters["queued_p50_ms"] = queuedMs[queuedMs.size() / 2];
    state.counters["layout_p50_ms"] = layoutMs[layoutMs.size() / 2];
    state.counters["paint_p50_ms"] = paintMs[paintMs.size() / 2];
    // The number of entries the cycle visits, which is count less the skipped index 0.
    state.counters["fonts"] = count - 1;
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: p99 16 ms");
}
BENCHMARK(FontPreviewHoverStep)->Unit(benchmark::kMillisecond)->Iterations(200);

// For comparison: repainting the page on view with nothing changed.
void LayoutPageRepaintAlone(benchmark::State &state)
{
    // Repaints with nothing changed, to give a baseline for the paint_p50_ms counter of the hover
    // step.
    PaletteBench &b = shared();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.frame->lay_le->viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(LayoutPageRepaintAlone)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

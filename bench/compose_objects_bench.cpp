// Find, replace and highlights on the 200-page document of the engine
// benchmarks, and the Undo History pane's reload. Goals: "Next" p99 at
// most 10 ms; Replace All of a word found about 2,000 times at most 0.5 s,
// and its undo; highlighting those matches at most 100 ms and a keystroke
// with them shown p99 at most 8 ms; the pane's reload with 500 steps at
// most 20 ms.
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "writing/compose/ComposeObjects.h"
#include "writing/compose/Tqwcomtool_undohistory.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableWidget>

#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// An English word of the generated document, found some 2,000 to 3,000
// times as a whole word.
const QString Word = QStringLiteral("market");

// Each benchmark builds its own frame with a ComposeEditor part and a ComposeObjects part, so no
// find, highlight or undo state carries from one benchmark to the next; `ed` and `obj` point at
// parts owned by `frame` and stay valid as long as it does.
struct ObjectsBench {
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    ComposeEditor *ed = nullptr;
    ComposeObjects *obj = nullptr;

    ObjectsBench()
    {
        ed = &frame->AddPart<ComposeEditor>();
        obj = &frame->AddPart<ComposeObjects>();
        frame->com_le->resize(900, 700);
        QString html = bench::bigDocument();
        // QString::replace only matches this exact opening markup, so the id qwd_comtmplt is added
        // only if the generated document starts with exactly these two tags; otherwise the HTML is
        // loaded unchanged.
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"), QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        frame->com_le->setHtml(html);
        const engine::ElementList paras = frame->com_le->document()->getElementsByTagName(u"p");
        frame->com_le->selection()->setCaret(engine::DomPosition{paras.at(paras.size() / 2)->firstChild(), 3});
        ed->StartChangeTracking();
        layout();
    }

    // The height is read through DoNotOptimize so the call cannot be dropped, and every timed step
    // includes the layout it needs.
    void layout() { benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight()); }

    void key(QChar c)
    {
        // Key code 0 with the character as the event text, sent as a press and then a release.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
};

void FindNextOnLongDocument(benchmark::State &state)
{
    ObjectsBench b;
    std::vector<double> ms;
    QElapsedTimer t;
    // Each of the 300 iterations times one call plus the layout it causes, and each time is kept
    // for the p50 and p99 report.
    for (auto _ : state) {
        t.start();
        b.obj->FindNextText(Word, true, false);
        b.layout();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(FindNextOnLongDocument)->Unit(benchmark::kMillisecond)->Iterations(300);

void ReplaceAllAndUndo(benchmark::State &state)
{
    ObjectsBench b;
    QElapsedTimer t;
    double replaceMs = 0, undoMs = 0;
    // With one iteration, the replace and the undo are each timed on their own, both including
    // layout, and are reported as the counters replace_ms and undo_ms.
    for (auto _ : state) {
        t.start();
        b.obj->ReplaceAllMatches(Word, QStringLiteral("bazaar"), true);
        b.layout();
        replaceMs = t.nsecsElapsed() / 1e6;
        t.start();
        // The undo runs right after the Replace All, so the step it reverses is the replacement.
        b.ed->UndoCompose();
        b.layout();
        undoMs = t.nsecsElapsed() / 1e6;
    }
    state.counters["replace_ms"] = replaceMs;
    state.counters["undo_ms"] = undoMs;
}
BENCHMARK(ReplaceAllAndUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

void HighlightMatchesThenType(benchmark::State &state)
{
    ObjectsBench b;
    QElapsedTimer t;
    // Highlighting is timed once, before the loop, and is not part of the per-keystroke figures.
    t.start();
    b.obj->HighlightFindMatches(Word, true, true);
    b.layout();
    // repaint() paints at once rather than scheduling a paint, so drawing the highlights falls
    // inside highlightMs.
    b.frame->com_le->repaint();
    const double highlightMs = t.nsecsElapsed() / 1e6;
    std::vector<double> ms;
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    int i = 0;
    for (auto _ : state) {
        t.start();
        b.key(letters.at(i++ % letters.size()));
        b.layout();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["highlight_ms"] = highlightMs;
    // Read after the typing loop, so this is the count at the end of the run.
    state.counters["highlights"] = b.obj->FindHighlightCount();
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(HighlightMatchesThenType)->Unit(benchmark::kMillisecond)->Iterations(300);

void UndoHistoryReload500Steps(benchmark::State &state)
{
    ObjectsBench b;
    // 500 one-letter keystrokes, each closed into its own undo step, so the pane has 500 steps to
    // list.
    for (int i = 0; i < 500; ++i) {
        b.key(QChar(u'a' + i % 26));
        b.ed->CloseUndoStep();
    }
    Tqwcomtool_undohistory pane(b.frame.get(), nullptr);
    for (auto _ : state)
        pane.ReloadUndoHistory();
    // The row count of the pane's table after the last reload is reported as `steps`.
    state.counters["steps"] = pane.undohist->rowCount();
}
BENCHMARK(UndoHistoryReload500Steps)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

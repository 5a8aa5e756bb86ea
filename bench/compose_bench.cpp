// The compose editor on the 200-page document of the engine benchmarks:
// one keystroke through the edit designer's hooks, the change record, the
// undo tracking and the re-layout (p50 and p99 over the run; goal p50 at
// most 4 ms, p99 at most 8 ms), the undo of a 100-keystroke step, and a
// session of 10,000 keystrokes (goal p99 at most 8 ms and at most 5 MB of
// resident memory added).
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/UserInputTracker.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "services/ShareDir.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <memory>
#include <vector>

using namespace mirevo;

namespace {

struct ComposeBench {
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    ComposeEditor *ed = nullptr;

    ComposeBench()
    {
        ed = &frame->AddPart<ComposeEditor>();
        frame->com_le->resize(900, 700);
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"), QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        frame->com_le->setHtml(html);
        const engine::ElementList paras = frame->com_le->document()->getElementsByTagName(u"p");
        engine::Element *p = paras.at(paras.size() / 2);
        frame->com_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 3});
        layout();
    }

    void layout() { benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight()); }

    void key(QChar c) { key(0, QString(c)); }
    void key(int code, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
};

void ComposeKeystroke(benchmark::State &state)
{
    ComposeBench b;
    std::vector<double> ms;
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    int i = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        b.key(letters.at(i++ % letters.size()));
        b.layout();
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Steps close as they would while typing.
        if (i % 20 == 0) {
            state.PauseTiming();
            b.ed->CloseUndoStep();
            state.ResumeTiming();
        }
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(ComposeKeystroke)->Unit(benchmark::kMillisecond)->Iterations(400);

// Enter in the middle of a paragraph through the compose editor, the
// paragraphs left to right (0), right to left (1) or both in a left-to-right
// document (2, Enter in a right-to-left one): the goal is the same cost.
void ComposeEnter(benchmark::State &state)
{
    ComposeBench b;
    const bool rtl = state.range(0) != 0;
    const engine::ElementList paras = b.frame->com_le->document()->getElementsByTagName(u"p");
    // 2: a left-to-right document whose paragraphs alternate, Enter in a
    // right-to-left one.
    const bool mixed = state.range(0) == 2;
    if (mixed)
        b.frame->com_le->document()->getElementById(QStringLiteral("qwd_comtmplt"))->setAttribute(QStringLiteral("dir"), QStringLiteral("ltr"));
    for (qsizetype i = 0; i < paras.size(); ++i)
        paras.at(i)->setAttribute(QStringLiteral("dir"), rtl && (!mixed || i % 2 == paras.size() / 2 % 2) ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    engine::Element *middle = paras.at(paras.size() / 2);
    b.frame->com_le->selection()->setCaret(engine::DomPosition{middle->firstChild(), 3});
    b.layout();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        b.key(Qt::Key_Return, QStringLiteral("\r"));
        b.layout();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(ComposeEnter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(100);

void ComposeUndo100Keystrokes(benchmark::State &state)
{
    ComposeBench b;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 100; ++k)
            b.key(QChar(u'a' + k % 26));
        b.ed->CloseUndoStep();
        state.ResumeTiming();
        b.ed->UndoCompose();
        b.layout();
    }
}
BENCHMARK(ComposeUndo100Keystrokes)->Unit(benchmark::kMillisecond)->Iterations(20);

// 10,000 keystrokes: letters, a backspace every eighth key, Enter every
// 300th, a pause every 20 keys in which the change tracker closes the step,
// removed nodes released. Counters: keystroke p50 and p99, the resident
// memory and the live heap added (the frame's undo history keeps every
// record of the session), and the nodes alive before and after.
void ComposeTenThousandKeystrokes(benchmark::State &state)
{
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    qint64 now = 1'000'000;
    UserInputTracker::instance()->setClock([&now] { return now; });
    for (auto _ : state) {
        ComposeBench b;
        engine::Document *doc = b.frame->com_le->document();
        doc->markupServices().setReleaseRemovedNodes(true);
        QCoreApplication::processEvents();
        const qint64 rssBefore = bench::ResidentBytes();
        const qint64 heapBefore = bench::HeapBytesInUse();
        const qsizetype nodesBefore = doc->allocatedNodeCount();
        std::vector<double> ms;
        ms.reserve(10000);
        QElapsedTimer t;
        for (int i = 0; i < 10000; ++i) {
            t.start();
            if (i % 8 == 7)
                b.key(Qt::Key_Backspace, QString());
            else if (i % 300 == 299)
                b.key(Qt::Key_Return, QStringLiteral("\r"));
            else
                b.key(letters.at(i % letters.size()));
            b.layout();
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (i % 20 == 19) {
                now += 400;
                b.ed->Com_UndoTrackTimer();
            }
            if (i % 500 == 499)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        state.counters["rss_growth_MB"] = double(bench::ResidentBytes() - rssBefore) / 1e6;
        state.counters["heap_growth_MB"] = double(bench::HeapBytesInUse() - heapBefore) / 1e6;
        state.counters["nodes_before"] = double(nodesBefore);
        state.counters["nodes_after"] = double(doc->allocatedNodeCount());
        bench::ReportPercentiles(state, ms);
    }
    UserInputTracker::instance()->setClock({});
}
BENCHMARK(ComposeTenThousandKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

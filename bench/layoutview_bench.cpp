// The Layout page on the 200-page document (with a table of contents) in a
// whole frame: the first entry (copy, layout, pagination, fields, contents,
// thumbnails), a pagination while
// the body's height is unchanged, a keystroke in the layout editor (with
// and without a new line, which repaginates) and GoToPage.
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "layoutpage/LayoutView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <memory>
#include <random>
#include <vector>

using namespace mirevo;

namespace {

// The frame stays on compose at construction, so enter measures the first switch to the layout
// page. view is the frame's LayoutView part.
struct LayoutBench : bench::OpenDocumentFrame {
    LayoutView *view = nullptr;

    LayoutBench()
        : OpenDocumentFrame(bench::BigLayoutParts::PageNumbersAndContents, StayOnCompose)
    {
        view = frame->Part<LayoutView>();
    }

    void enter()
    {
        // processEvents runs the events already pending once the page is shown, so their cost
        // falls inside the timed entry.
        frame->ShowPage(TQWDocFrm::PageLayout);
        QCoreApplication::processEvents();
    }

    // A key into the layout editor, and the queued check after it (which
    // repaginates when the body's height changed).
    void key(int code, const QString &text)
    {
        // Code 0 is used for letters, and the character travels in the text. Both events go
        // synchronously to the layout editor.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(frame->lay_le, &press);
        QApplication::sendEvent(frame->lay_le, &release);
        QCoreApplication::processEvents();
    }
    // The caret in the middle of the page on view.
    void caretOnPage()
    {
        // The caret goes at x 200, halfway down the used part of the current page. Document y is
        // converted to view y by subtracting the scroll offset: top 9,310, used 800, scroll 9,000
        // gives y 710. If no text is found there, the caret stays put.
        const LayoutPage &p = frame->LayoutState().Pages().at(frame->LayoutState().CurrentPage());
        engine::RenderedDocument *r = frame->lay_le->rendered();
        engine::Node *node = nullptr;
        int offset = 0;
        if (r->textPositionFromPoint(QPointF(200, p.PageTop + p.UsedHeight / 2 - r->scrollPosition().y()), node, offset))
            frame->lay_le->selection()->setCaret(engine::DomPosition{node, offset});
    }
};

// The frame is built and destroyed with timing paused, so only enter is measured. pages is read
// before the frame goes.
void LayoutFirstEntry(benchmark::State &state)
{
    std::vector<double> ms;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<LayoutBench>();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        b->enter();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        pages = b->pages();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: 600 ms");
}
BENCHMARK(LayoutFirstEntry)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Runs PaginateLayout repeatedly after entry; nothing changes the body's height between calls.
void LayoutPaginateUnchangedHeight(benchmark::State &state)
{
    LayoutBench b;
    b.enter();
    for (auto _ : state)
        b.view->PaginateLayout();
    state.SetLabel("goal: 1 ms");
}
BENCHMARK(LayoutPaginateUnchangedHeight)->Unit(benchmark::kMicrosecond);

void LayoutKeystroke(benchmark::State &state)
{
    const bool newLine = state.range(0) != 0;
    LayoutBench b;
    b.enter();
    b.view->GoToPage(b.pages() / 2);
    b.caretOnPage();
    std::vector<double> ms;
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    int i = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Argument 1 presses Return every iteration, each one adding a line. Argument 0 cycles
        // through the nine characters of letters, spaces included.
        if (newLine)
            b.key(Qt::Key_Return, QStringLiteral("\r"));
        else
            b.key(0, QString(letters.at(i++ % letters.size())));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
    state.SetLabel(newLine ? "new line, repaginates; goal p99: 16 ms" : "goal p99: 8 ms");
}
BENCHMARK(LayoutKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

void LayoutGoToPage(benchmark::State &state)
{
    LayoutBench b;
    b.enter();
    std::mt19937 random(7);
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        // Pages are drawn with a fixed seed of 7. GoToPage and UpdatePageNumbers are timed
        // together.
        const int page = int(random() % unsigned(b.pages()));
        t.start();
        b.view->GoToPage(page);
        b.view->UpdatePageNumbers();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: 5 ms");
}
BENCHMARK(LayoutGoToPage)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

// Argument handling and the run itself are left to the shared GUI benchmark runner.
int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

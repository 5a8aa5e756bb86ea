// Lists on the 200-page document of the engine benchmarks holding a
// 1,000-item numbered list: Enter at the end of item 500, from the key to
// the re-laid-out page with the list renumbered (goal p99 at most 16 ms);
// renumbering the list when nothing changes (goal at most 2 ms); Tab on
// one item (goal p99 at most 16 ms).
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "writing/lists/ListModel.h"
#include "writing/lists/ListsPart.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// ListBench builds a frame with the compose editor and lists parts, puts a 1,000-item numbered
// list into the middle of the benchmark document and keeps the list's container div, found by its
// id listcover, in cover.
struct ListBench {
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    ComposeEditor *ed = nullptr;
    ListsPart *lists = nullptr;
    engine::Element *cover = nullptr;

    ListBench()
    {
        ed = &frame->AddPart<ComposeEditor>();
        lists = &frame->AddPart<ListsPart>();
        frame->com_le->resize(900, 700);
        QString list = QStringLiteral("<div id=listcover dir=ltr olist=1 lvl=1 lstart=1 ltype=1 lseperator=\".\">");
        // Each item carries its own bval label, so the list starts already numbered: item 7 is
        // written with bval "7." and the text "item number 7".
        for (int i = 1; i <= 1000; ++i)
            list += QStringLiteral("<p listitem=1 bval=\"%1.\">item number %1</p>").arg(i);
        list += QStringLiteral("</div>");
        QString html = bench::bigDocument();
        // The body's first div is renamed qwd_comtmplt only if the document begins with exactly
        // this string; otherwise replace changes nothing.
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                     QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        // The list halfway through the document.
        const qsizetype middle = html.indexOf(QStringLiteral("<p"), html.size() / 2);
        // The list goes in before the first "<p" found at or after the middle character, so it
        // lands between paragraphs and not inside a tag.
        html.insert(middle, list);
        frame->com_le->setHtml(html);
        cover = frame->com_le->document()->getElementById(u"listcover");
        // Tracking starts after the load, so UndoCompose in the benchmarks reverts only the timed
        // edit.
        ed->StartChangeTracking();
        // The first full layout runs here, so the timed loops measure only re-layout after an
        // edit.
        layout();
    }

    // The index is zero-based: item(499) is the 500th item, "item number 500".
    engine::Element *item(int i) const { return ListItems(cover).at(i); }
    void caretAtEndOf(engine::Element *p)
    {
        engine::Node *t = p->lastChild();
        // The caret goes after the last child: a text node's offset is its length, while any other
        // node gets offset 0.
        frame->com_le->selection()->setCaret(engine::DomPosition{t, t->isText() ? int(t->asText()->length()) : 0});
    }
    // Passing documentHeight to DoNotOptimize makes the layout be computed and its result kept.
    void layout() { benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight()); }
    void key(int code, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        // sendEvent delivers press and release synchronously, so the key's handling is finished
        // when key returns.
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
};

void ListEnterInTheMiddle(benchmark::State &state)
{
    ListBench b;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        b.caretAtEndOf(b.item(499));
        state.ResumeTiming();
        t.start();
        b.key(Qt::Key_Return, QStringLiteral("\r"));
        b.layout();
        // Each sample runs from the key to the re-laid-out page, in milliseconds, for the
        // percentiles reported at the end.
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // After Enter the list holds 1,001 items; index 1000 is the former item 1,000, which
        // renumbering must have labelled "1001.".
        if (b.item(1000)->getAttribute(u"bval") != QStringLiteral("1001."))
            state.SkipWithError("the list was not renumbered");
        // Undo and re-layout are untimed, so every iteration starts from the same 1,000-item list.
        b.ed->UndoCompose();
        b.layout();
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(ListEnterInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(100);

void RenumberUnchangedList(benchmark::State &state)
{
    ListBench b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.lists->RenumberList(b.cover));
}
BENCHMARK(RenumberUnchangedList)->Unit(benchmark::kMillisecond);

void ListTabOnOneItem(benchmark::State &state)
{
    ListBench b;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        // The caret goes at offset 0 of item 500's first child, the start of the item.
        b.frame->com_le->selection()->setCaret(engine::DomPosition{b.item(499)->firstChild(), 0});
        state.ResumeTiming();
        t.start();
        b.key(Qt::Key_Tab, QStringLiteral("\t"));
        b.layout();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // The check expects ListItems to count 999 after Tab, one fewer than the 1,000 before it.
        if (ListItems(b.cover).size() != 999)
            state.SkipWithError("the item was not nested");
        b.ed->UndoCompose();
        b.layout();
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(ListTabOnOneItem)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv) { return bench::RunGuiBenchmarks(argc, argv); }

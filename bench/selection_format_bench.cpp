// The selection format on the 200-page document in a whole frame on the
// Layout page with every palette open: a click (the reading and the
// palettes' refill) and one drag step of the highlight panel (the rule
// change, restyle and repaint).
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/editing/EditorEvent.h"
#include "engine/layout/DocumentLayout.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "format/LayoutEditDesigner.h"
#include "format/palettes/FormatPalettes.h"
#include "format/selection/SelectionFormat.h"
#include "panels/hilite/TQWHilitePanel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <vector>

using namespace mirevo;

namespace {

// The shared frame shows the big body-only document on the Layout page, caches the SelectionFormat
// and LayoutEditDesigner parts and opens every palette item; the final event pass lets the
// palettes settle before any benchmark runs.
struct SelectionBench : bench::OpenDocumentFrame {
    SelectionFormat *selection = nullptr;
    LayoutEditDesigner *designer = nullptr;

    SelectionBench() : OpenDocumentFrame(bench::BigLayoutParts::BodyOnly, ShowLayoutPage)
    {
        selection = frame->Part<SelectionFormat>();
        designer = frame->Part<LayoutEditDesigner>();
        FormatPalettes *palettes = frame->Part<FormatPalettes>();
        for (int i = 0; i < FormatPaletteBar::ItemCount; ++i)
            palettes->forpal()->OpenItem(i);
        QCoreApplication::processEvents();
    }
    // The paragraphs on the page on view.
    QList<engine::Element *> visibleParagraphs() const
    {
        QList<engine::Element *> out;
        engine::Document *doc = frame->lay_le->document();
        const QRect view = frame->lay_le->viewport()->rect();
        // A paragraph counts when its box is non-empty and the box centre lies inside the
        // viewport; the scan stops at 12, so the click loops cycle over at most 12 paragraphs.
        for (engine::Element *p : doc->getElementsByTagName(u"p")) {
            const QRectF box = frame->lay_le->rendered()->getBoundingClientRect(p);
            if (!box.isEmpty() && view.contains(box.center().toPoint()))
                out.append(p);
            if (out.size() >= 12)
                break;
        }
        return out;
    }
};

SelectionBench &shared()
{
    return bench::SharedFixture<SelectionBench>();
}

void ClickReadAndRefill(benchmark::State &state)
{
    SelectionBench &b = shared();
    const QList<engine::Element *> paras = b.visibleParagraphs();
    if (paras.isEmpty()) {
        state.SkipWithError("no paragraph on the page");
        return;
    }
    // A real click at the paragraph's middle: the editor puts the caret
    // there and the after-event hook reads the selection into the format
    // and refills every open palette.
    QWidget *viewport = b.frame->lay_le->viewport();
    // The press carries LeftButton as held and the release NoButton, matching the button state
    // after each event, and both go straight to the viewport through sendEvent.
    auto click = [&](engine::Element *p) {
        const QPointF at = b.frame->lay_le->rendered()->getBoundingClientRect(p).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &e);
        }
    };
    // Each click must land in its paragraph and be read, with every palette
    // the Layout page shows open.
    FormatCommands *commands = b.frame->Part<FormatCommands>();
    FormatPalettes *palettes = b.frame->Part<FormatPalettes>();
    for (engine::Element *p : paras) {
        // Clearing SelectedElement first means a stale value from the previous click cannot pass
        // the check.
        commands->CurrentFormat().SelectedElement = nullptr;
        click(p);
        if (commands->CurrentFormat().SelectedElement.get() != p
            || commands->CurrentFormat().SelectionKind != SelectionBlock) {
            state.SkipWithError("a click did not select and read its paragraph");
            return;
        }
    }
    // Only palette items the bar shows as visible must be open; hidden items are not checked.
    for (int i = 0; i < FormatPaletteBar::ItemCount; ++i)
        if (palettes->forpal()->IsItemVisible(i) && !palettes->forpal()->IsOpen(i)) {
            state.SkipWithError("a palette is not open");
            return;
        }
    int next = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // Paragraphs are taken in turn, so with 12 paragraphs iteration 13 goes back to the first,
        // and with more than one paragraph no two clicks in a row hit the same one.
        engine::Element *p = paras.at(next++ % paras.size());
        QElapsedTimer t;
        t.start();
        // Only the two sendEvent calls are timed, so only work done synchronously inside them
        // counts.
        click(p);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: p99 16 ms");
}
BENCHMARK(ClickReadAndRefill)->Unit(benchmark::kMillisecond)->Iterations(200);

void DragStep(benchmark::State &state)
{
    SelectionBench &b = shared();
    const QList<engine::Element *> paras = b.visibleParagraphs();
    if (paras.isEmpty()) {
        state.SkipWithError("no paragraph on the page");
        return;
    }
    // A synthetic Click on the middle paragraph (index 6 of 12) is handed straight to the
    // designer's after-editor handler before the drag starts.
    engine::EditorEvent click;
    click.type = engine::EditorEvent::Click;
    click.srcElement = paras.at(paras.size() / 2);
    b.designer->lay_le_emPostEditorNotify(click);
    TQWHilitePanel *panel = b.selection->Hilitep();
    QWidget *bar = panel->hilitepN();
    QPoint at = bar->mapToGlobal(QPoint(30, 2));
    // Local coordinates are worked out again from the moving global point at each send, and a move
    // carries NoButton as its button with the held buttons passed separately.
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        const QPointF local = bar->mapFromGlobal(at);
        QMouseEvent e(type, local, local, QPointF(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    // One press before the loop and one release after it make the whole run a single drag.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    int step = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // Down 40 steps of about a tenth of a centimetre, then back up.
        at += QPoint(0, (step++ / 40) % 2 == 0 ? 4 : -4);
        QElapsedTimer t;
        t.start();
        send(QEvent::MouseMove, Qt::LeftButton);
        // Forcing layout and a repaint inside the span puts the restyle and paint in each sample
        // instead of leaving them to a later event.
        b.frame->lay_le->rendered()->layout().ensureLayout();
        b.frame->lay_le->viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    bench::ReportPercentiles(state, ms);
    state.SetLabel("goal: p99 16 ms");
}
BENCHMARK(DragStep)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

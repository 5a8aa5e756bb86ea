// Editing in the view: one typed key in the middle of the 200-page
// document through the whole key path (key event, hooks, insert, re-layout,
// repaint of the view), with its median and 99th percentile; and the caret
// going down line by line through a 1,000-line document.
#include "common/BenchSupport.h"
#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "services/ShareDir.h"

#include "common/BenchDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

using namespace mirevo::engine;

namespace {

class CountingHooks : public EditorHooks
{
public:
    int seen = 0;
    bool preHandle(EditorEvent &) override
    {
        ++seen;
        return true;
    }
};

void sendKey(HtmlView &view, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &release);
}

// A view editing the 200-page document, the caret at the start (or end)
// of its middle paragraph.
std::unique_ptr<HtmlView> bigDocumentView(bool atEnd)
{
    auto view = std::make_unique<HtmlView>();
    view->resize(650, 931);
    view->setHtml(mirevo::bench::bigDocument());
    view->setEditable(true);
    const ElementList paras = view->document()->getElementsByTagName(u"p");
    TextRange r(view->document(), view->document()->body(), view.get());
    r.moveToElementText(paras.at(paras.size() / 2));
    r.collapse(!atEnd);
    r.select();
    r.scrollIntoView();
    return view;
}

void KeystrokeInTheMiddle(benchmark::State &state)
{
    HtmlView view;
    view.resize(650, 931);
    view.setHtml(mirevo::bench::bigDocument());
    view.setEditable(true);
    CountingHooks hooks;
    view.setEditorHooks(&hooks);
    const ElementList paras = view.document()->getElementsByTagName(u"p");
    Element *middle = paras.at(paras.size() / 2);
    TextRange r(view.document(), view.document()->body(), &view);
    r.moveToElementText(middle);
    r.collapse(true);
    r.move(QStringLiteral("word"), 2);
    r.select();
    r.scrollIntoView();
    view.viewport()->repaint();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        sendKey(view, Qt::Key_A, QStringLiteral("a"));
        view.rendered()->layout().ensureLayout();
        view.viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    mirevo::bench::ReportPercentiles(state, ms);
    state.counters["hook_calls"] = hooks.seen;
}
BENCHMARK(KeystrokeInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(300);

// Enter at the caret in the middle of a paragraph of the 200-page document,
// whose paragraph direction is the argument (0 left to right, 1 right to
// left): the paragraph split, re-laid out and the view painted.
void EnterInTheMiddle(benchmark::State &state)
{
    const bool rtl = state.range(0) != 0;
    auto view = bigDocumentView(false);
    const ElementList paras = view->document()->getElementsByTagName(u"p");
    for (Element *p : paras)
        p->setAttribute(QStringLiteral("dir"), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    TextRange r(view->document(), view->document()->body(), view.get());
    r.moveToElementText(paras.at(paras.size() / 2));
    r.collapse(true);
    r.move(QStringLiteral("word"), 3);
    r.select();
    r.scrollIntoView();
    view->rendered()->layout().ensureLayout();
    view->viewport()->repaint();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        sendKey(*view, Qt::Key_Return, QStringLiteral("\r"));
        view->rendered()->layout().ensureLayout();
        view->viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    mirevo::bench::ReportPercentiles(state, ms);
}
BENCHMARK(EnterInTheMiddle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

// After each typed key, the caret moves one character: the text model the
// move works on is built again after the change.
void TypeThenArrowInTheMiddle(benchmark::State &state)
{
    auto owned = bigDocumentView(false);
    HtmlView &view = *owned;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        sendKey(view, Qt::Key_A, QStringLiteral("a"));
        t.start();
        sendKey(view, Qt::Key_Left, QString());
        ms.push_back(t.nsecsElapsed() / 1e6);
        sendKey(view, Qt::Key_Right, QString());
    }
    mirevo::bench::ReportPercentiles(state, ms);
}
BENCHMARK(TypeThenArrowInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(50);

// Down arrow in the middle of the 200-page document.
void CaretDownInTheBigDocument(benchmark::State &state)
{
    auto owned = bigDocumentView(false);
    HtmlView &view = *owned;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        sendKey(view, Qt::Key_Down, QString());
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    mirevo::bench::ReportPercentiles(state, ms);
}
BENCHMARK(CaretDownInTheBigDocument)->Unit(benchmark::kMillisecond)->Iterations(100);

// What type assist asks after each key: the word before the caret.
void WordBeforeCaretAfterTyping(benchmark::State &state)
{
    auto owned = bigDocumentView(true);
    HtmlView &view = *owned;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        sendKey(view, Qt::Key_A, QStringLiteral("a"));
        t.start();
        TextRange last = view.selection()->createRange();
        last.moveStart(QStringLiteral("word"), -1);
        benchmark::DoNotOptimize(last.text().trimmed());
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    mirevo::bench::ReportPercentiles(state, ms);
}
BENCHMARK(WordBeforeCaretAfterTyping)->Unit(benchmark::kMillisecond)->Iterations(50);

// The text model of the whole long document (built again after each change).
void TextModelOfTheLongDocument(benchmark::State &state)
{
    auto view = bigDocumentView(false);
    for (auto _ : state) {
        TextFlow flow(view->document()->body());
        benchmark::DoNotOptimize(flow.length());
    }
}
BENCHMARK(TextModelOfTheLongDocument)->Unit(benchmark::kMillisecond);

QString thousandLines()
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 1000; ++i)
        html += QStringLiteral("<p style='margin:0'>line %1 of the document \u0786\u07a6\u0787\u07a8 text</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

void CaretDownByLine(benchmark::State &state)
{
    HtmlView view;
    view.resize(650, 931);
    view.setHtml(thousandLines());
    view.setEditable(true);
    view.execCommand(QStringLiteral("SelectAll"));
    view.selection()->setCaret(view.selection()->start());
    std::vector<double> ms;
    QElapsedTimer t;
    int moves = 0;
    for (auto _ : state) {
        t.start();
        sendKey(view, Qt::Key_Down, QString());
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (++moves == 500)
            state.counters["paragraph_after_500"] = view.document()->body()->childNodes().indexOf(
                view.selection()->focus().node->parentNode());
        if (moves % 999 == 0) {
            state.PauseTiming();
            view.selection()->setCaret(DomPosition{view.document()->body(), 0});
            state.ResumeTiming();
        }
    }
    mirevo::bench::ReportPercentiles(state, ms);
}
BENCHMARK(CaretDownByLine)->Unit(benchmark::kMillisecond)->Iterations(999);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

// Format commands on the 200-page document with 5,000 StyleRules: bold on
// one sentence (the command, the restyle and the repaint; pagination left
// out), the font preview's repeat path as the hover preview uses it, and
// FindStyleRule against sheets of growing size.
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/TextRange.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "format/LayoutFormatter.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>
#include <vector>

using namespace mirevo;
using namespace mirevo::engine;

namespace {

// The size the layout views' sheet is grown to. FindStyleRuleInSheetOf builds its own sheets from
// its argument instead.
constexpr int kRules = 5000;

// The shared long document with its sheet grown to kRules rules.
QString documentWithRules(int rules)
{
    QString html = mirevo::bench::bigDocument();
    QString extra;
    // Numbering starts at 600, so rules 600 to rules − 1 are added, and none at all for rules ≤
    // 600. The colour is r in six zero-padded hex digits: r = 600 gives #000258.
    for (int r = 600; r < rules; ++r)
        extra += QStringLiteral(".QW_R%1 {font-style: italic; color: #%2}\n").arg(r).arg(r % 0xFFFFFF, 6, 16, QLatin1Char('0'));
    const QString mark = QStringLiteral("<style id=masterlayoutsheet>");
    // The rules are inserted right after the opening style tag, so they come before that sheet's
    // existing rules.
    html.insert(html.indexOf(mark) + mark.size(), extra);
    return html;
}

// Holds an editable view of the grown document, a formatter bound to it, and an offscreen image
// that the repaint draws into. Construct it once per benchmark, then call command, and keep after
// each command, to collect timings.
struct LayoutView {
    HtmlView view;
    LayoutFormatter formatter{1};
    QImage frame{650, 931, QImage::Format_ARGB32_Premultiplied};
    LayoutView()
    {
        view.resize(650, 931);
        view.show();
        view.setHtml(documentWithRules(kRules));
        view.setEditable(true);
        // The formatter gets the view's DOM and the sheet of the masterlayoutsheet style element,
        // the same element documentWithRules extended.
        FormatDocuments d;
        d.layout = view.document();
        d.layoutSheet = view.document()->getElementById(u"masterlayoutsheet")->sheet();
        formatter.SetDocuments(d);
        // A sentence of the middle paragraph, on view.
        const ElementList paras = view.document()->getElementsByTagName(u"p");
        TextRange r(view.document(), view.document()->body(), &view);
        // The range is collapsed to the start of the middle paragraph, moved three words and
        // expanded to the sentence around them. Every command in the benchmarks then acts on that
        // selection.
        r.moveToElementText(paras.at(paras.size() / 2));
        r.collapse(true);
        r.move(QStringLiteral("word"), 3);
        r.expand(QStringLiteral("sentence"));
        r.select();
        r.scrollIntoView();
        // This paint happens before any timing, so the first timed command does not include the
        // view's first paint.
        view.viewport()->repaint();
    }
    // Time of the last command's three parts: the command, the restyle and
    // layout, the repaint.
    double commandMs = 0, layoutMs = 0, paintMs = 0;
    // Applies a text command to the current selection as one undo unit, forces layout, then
    // paints. Each call overwrites the three times, so keep must follow every call for them to be
    // counted.
    void command(const QString &code)
    {
        QElapsedTimer t;
        t.start();
        MarkupServices &ms = view.document()->markupServices();
        ms.beginUndoUnit();
        formatter.CurrentFormat.CommandKind = KindText;
        formatter.CurrentFormat.CommandCode = code;
        formatter.CurrentFormat.ApplyFlag = true;
        formatter.ApplyFormatCommand();
        ms.endUndoUnit();
        commandMs = t.nsecsElapsed() / 1e6;
        t.start();
        view.rendered()->layout().ensureLayout();
        layoutMs = t.nsecsElapsed() / 1e6;
        // The page on view painted as the view paints it.
        t.start();
        QPainter p(&frame);
        // The source rectangle starts at the scroll position and has the image's size, so only the
        // page on view is painted.
        view.render(&p, QRectF(view.scrollPosition(), QSizeF(frame.size())), false);
        p.end();
        paintMs = t.nsecsElapsed() / 1e6;
    }
    std::vector<double> commands, layouts, paints;
    void keep()
    {
        commands.push_back(commandMs);
        layouts.push_back(layoutMs);
        paints.push_back(paintMs);
    }
    void report(benchmark::State &state)
    {
        // Takes a copy and sorts it. For even counts the median is the upper middle value, e.g.
        // index 2 of 4. An empty vector gives 0.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        state.counters["command_p50_ms"] = median(commands);
        state.counters["layout_p50_ms"] = median(layouts);
        state.counters["paint_p50_ms"] = median(paints);
    }
};

// The outer timer wraps the whole command, so ms holds the sum of the three parts, while report
// adds the median of each part. Every iteration reapplies the same code to the same selection.
void BoldOnOneSentence(benchmark::State &state)
{
    LayoutView v;
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        v.command(QStringLiteral("xilsob"));
        ms.push_back(t.nsecsElapsed() / 1e6);
        v.keep();
    }
    mirevo::bench::ReportPercentiles(state, ms);
    v.report(state);
}
BENCHMARK(BoldOnOneSentence)->Unit(benchmark::kMillisecond)->Iterations(100);

void FontPreviewOnOneSentence(benchmark::State &state)
{
    LayoutView v;
    const QStringList fonts = {QStringLiteral("DejaVu Sans"), QStringLiteral("Mirevo Thaana"),
                               QStringLiteral("DejaVu Serif")};
    v.formatter.CurrentFormat.FontName = fonts.front();
    // This command runs before the loop, so creating the span stays out of the recorded times.
    v.command(QStringLiteral("xilsofn")); // the first choice makes the span
    std::vector<double> ms;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        // ++i visits fonts 1, 2, 0, 1, … so each timed command switches to a font other than the
        // one applied just before it.
        v.formatter.CurrentFormat.FontName = fonts[++i % fonts.size()];
        t.start();
        v.command(QStringLiteral("xilsofn"));
        ms.push_back(t.nsecsElapsed() / 1e6);
        v.keep();
    }
    mirevo::bench::ReportPercentiles(state, ms);
    v.report(state);
    // Reports the rule count the formatter's layout sheet holds after all the commands have run.
    state.counters["rules"] = double(v.formatter.Documents().layoutSheet->ruleCount());
}
BENCHMARK(FontPreviewOnOneSentence)->Unit(benchmark::kMillisecond)->Iterations(200);

void FindStyleRuleInSheetOf(benchmark::State &state)
{
    // Builds a sheet of that many single-class rules. Lookups use 1,024 selectors drawn with a
    // fixed seed of 5, so every run queries the same sequence.
    const int rules = int(state.range(0));
    StyleSheet sheet;
    QString text;
    for (int r = 0; r < rules; ++r)
        text += QStringLiteral(".QW_R%1 {color: red}\n").arg(r);
    sheet.setCssText(text);
    std::mt19937 rng(5);
    QStringList selectors;
    for (int i = 0; i < 1024; ++i)
        selectors.append(QStringLiteral(".QW_R%1").arg(int(rng() % unsigned(rules))));
    // This first lookup runs before timing, so building the index is not measured.
    sheet.lastRuleWithSelector(selectors.front()); // the index is made once
    int i = 0;
    // i++ & 1023 wraps the index at 1,024, the length of selectors.
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet.lastRuleWithSelector(selectors[i++ & 1023]));
}
// Sheet sizes of 600, 5,000 and 50,000 rules.
BENCHMARK(FindStyleRuleInSheetOf)->Arg(600)->Arg(5000)->Arg(50000);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

// Live spelling on the 200-page document: a full check (total time, goal
// at most 2 s, and the longest GUI-thread slice, goal p99 at most 8 ms);
// a typed blank with Spell on, its re-check included, beside the same
// typing with Spell up (goal p99 at most 4 ms over it); and taking away
// the underlines of 5,000 misspellings (goal at most 20 ms).
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "language/spelling/LiveSpelling.h"
#include "services/AppFolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// The dictionary root comes from MIREVO_SHARE_DIR with a trailing slash ensured, so "/opt/share"
// becomes "/opt/share/"; when the variable is unset or empty, it is share/mirevo under the parent
// of the program's folder.
QString shareFolder()
{
    const QString env = qEnvironmentVariable("MIREVO_SHARE_DIR");
    if (!env.isEmpty())
        return env.endsWith(u'/') ? env : env + u'/';
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/mirevo/");
}

// Compose opens the benchmark document in a frame with the compose editor and live spelling parts,
// puts the caret mid-document and lays it out once.
struct Compose
{
    std::unique_ptr<TQWDocFrm> frame = std::make_unique<TQWDocFrm>();
    ComposeEditor *ed = nullptr;
    LiveSpelling *ls = nullptr;

    // extra: paragraphs of misspelt words appended to the document.
    explicit Compose(int extraMisspellings = 0)
    {
        // The dictionary folder is set before the parts are added.
        CommonDictFolder = shareFolder() + QStringLiteral("dictionaries/");
        ed = &frame->AddPart<ComposeEditor>();
        ls = &frame->AddPart<LiveSpelling>();
        frame->com_le->resize(900, 700);
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                     QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        if (extraMisspellings > 0) {
            QString extra;
            // Words come in paragraphs of ten, so the count rounds up to a multiple of ten: 5,000
            // gives 500 paragraphs, and 15 would give 2 paragraphs of 20 words.
            for (int i = 0; i < extraMisspellings; i += 10) {
                extra += QStringLiteral("<p dir=ltr>");
                for (int k = 0; k < 10; ++k)
                    extra += QStringLiteral("qzx%1wv ").arg(QChar(u'a' + (i + k) % 26));
                extra += QStringLiteral("</p>");
            }
            // The paragraphs are added before the closing "</div></body>"; a document without that
            // string gets none.
            html.replace(QStringLiteral("</div></body>"), extra + QStringLiteral("</div></body>"));
        }
        frame->com_le->setHtml(html);
        const engine::ElementList paras = frame->com_le->document()->getElementsByTagName(u"p");
        engine::Element *p = paras.at(paras.size() / 2);
        frame->com_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 3});
        benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight());
    }

    // Presses Spell and runs the check slice by slice; returns each
    // slice's time in ms.
    std::vector<double> spellOn()
    {
        // Clicking the ctspellhilite button turns Spell on before the slices are drained.
        frame->ctspellhilite->click();
        return slices();
    }
    // RunOneSlice is called until it returns false, each call timed; the loop runs at least once,
    // so the result has at least one entry.
    std::vector<double> slices()
    {
        std::vector<double> out;
        QElapsedTimer t;
        bool more = true;
        while (more) {
            t.start();
            more = ls->RunOneSlice();
            out.push_back(t.nsecsElapsed() / 1e6);
        }
        return out;
    }
    void key(QChar c)
    {
        // A blank is sent as Qt::Key_Space; any other character goes with key code 0 and only its
        // text.
        QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, c == u' ' ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
};

void LiveSpellingFullCheck(benchmark::State &state)
{
    Compose c;
    if (!c.spellOn().size() || c.ls->DictionaryRef() == -1) {
        state.SkipWithError("no dictionary");
        return;
    }
    std::vector<double> total, allSlices;
    for (auto _ : state) {
        // Clearing and re-queuing the check makes each iteration check the whole document again;
        // only the slices are inside the total.
        c.ls->ClearSpellHighlights();
        c.ls->HighlightMisspellings();
        QElapsedTimer t;
        t.start();
        const std::vector<double> s = c.slices();
        total.push_back(t.nsecsElapsed() / 1e6);
        allSlices.insert(allSlices.end(), s.begin(), s.end());
    }
    bench::ReportPercentiles(state, total);
    std::sort(allSlices.begin(), allSlices.end());
    // The p99 is taken by index in the sorted list: with 200 slices it is entry 198.
    state.counters["slice_p99_ms"] = allSlices[allSlices.size() * 99 / 100];
    state.counters["slice_max_ms"] = allSlices.back();
    // Slices per full check, averaged over the iterations.
    state.counters["slices"] = double(allSlices.size()) / double(total.size());
    state.counters["misspellings"] = double(c.ls->BadSpellings().size());
}
BENCHMARK(LiveSpellingFullCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

// A key as the GUI thread pays for it: the key itself, the layout for the
// paint, and with Spell on the re-check a blank starts.
void LiveSpellingTypedKey(benchmark::State &state)
{
    // Arg 0 types with Spell off as the baseline; Arg 1 turns Spell on first.
    const bool spell = state.range(0) == 1;
    Compose c;
    if (spell)
        c.spellOn();
    // The 20 characters hold 5 blanks; 300 iterations cycle them 15 times, giving 75 blank
    // samples.
    const QString letters = QStringLiteral("ka rito wrold ne mu ");
    std::vector<double> ms, blanks;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        const QChar ch = letters.at(i++ % letters.size());
        t.start();
        c.key(ch);
        if (spell)
            c.slices();
        benchmark::DoNotOptimize(c.frame->com_le->rendered()->layout().documentHeight());
        const double took = t.nsecsElapsed() / 1e6;
        ms.push_back(took);
        if (ch == u' ')
            blanks.push_back(took);
    }
    bench::ReportPercentiles(state, ms);
    std::sort(blanks.begin(), blanks.end());
    // With 75 blanks the index is 75 * 99 / 100 = 74, the slowest blank.
    state.counters["blank_p99_ms"] = blanks[blanks.size() * 99 / 100];
}
BENCHMARK(LiveSpellingTypedKey)->ArgName("spell")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

void LiveSpellingClearHighlights(benchmark::State &state)
{
    // 5,000 extra misspelt words, in 500 paragraphs, give the clearing plenty of underlines to
    // remove.
    Compose c(5000);
    c.spellOn();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        // The re-check that puts the underlines back runs untimed before each clearing.
        c.ls->HighlightMisspellings();
        c.slices();
        state.counters["misspellings"] = double(c.ls->BadSpellings().size());
        state.ResumeTiming();
        t.start();
        // Only the clearing itself is timed.
        c.ls->ClearSpellHighlights();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(LiveSpellingClearHighlights)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

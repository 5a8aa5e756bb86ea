// The transcription player on a real audio server with a null output (the
// bench starts its own): Play pressed until the position advances on a WAV
// (goal at most 300 ms), the 50 ms position update on the GUI thread
// (goal at most 1 ms a tick, with the repaint of what it changed), and a
// keystroke in the compose editor of the 200-page document while the tab
// beside it plays and its timer runs (goal p99 at most 8 ms).
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "research/player/PlayerTestSupport.h"
#include "research/player/TranscriptionPlayerTab.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// Runs events for ms milliseconds.
void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(t.elapsed()));
}

// Runs events until done(), at most ms; false when it did not come.
bool runUntil(int ms, const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The audio server comes up before the first player: Qt reads the outputs
// once.
bool ready(benchmark::State &state)
{
    if (!test::audioServer().error().isEmpty() || !test::recordings().error().isEmpty()) {
        state.SkipWithError((test::audioServer().error() + test::recordings().error()).toStdString().c_str());
        return false;
    }
    return true;
}

// The tab with the 20-second WAV listed and selected, shown.
struct PlayerTab {
    std::unique_ptr<TranscriptionPlayerTab> tab = std::make_unique<TranscriptionPlayerTab>(nullptr);
    PlayerTab()
    {
        const QStringList files{test::recordings().file("twenty.wav")};
        tab->SetOpenFilesDialog([files] { return files; });
        tab->AAddtpfiles->click();
        tab->tpfilelist->setCurrentRow(0);
        tab->resize(500, 400);
        tab->show();
    }
};

void PlayerStartToAdvance(benchmark::State &state)
{
    if (!ready(state))
        return;
    PlayerTab p;
    // The media back end's first start loads its plug-ins: not counted.
    p.tab->btnPlay->click();
    runUntil(5000, [&] { return p.tab->AudioPlayer && p.tab->AudioPlayer->GetPosition() > 0; });
    p.tab->btnStop->click();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        p.tab->btnPlay->click();
        if (!runUntil(5000, [&] { return p.tab->AudioPlayer && p.tab->AudioPlayer->GetPosition() > 0; })) {
            state.SkipWithError("the position did not advance");
            return;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        p.tab->btnStop->click();
        runEvents(50);
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(PlayerStartToAdvance)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// One tick of Timer1 while playing: the handler, then the repaint of what
// it changed (the position label, the bar when it moved).
void PlayerPositionTick(benchmark::State &state)
{
    if (!ready(state))
        return;
    PlayerTab p;
    p.tab->btnPlay->click();
    if (!runUntil(5000, [&] { return p.tab->AudioPlayer && p.tab->AudioPlayer->Duration() > 0; })) {
        state.SkipWithError("no playing");
        return;
    }
    p.tab->Timer1->stop();
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        p.tab->Timer1Timer();
        // The repaint of what it changed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        runEvents(50);
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(PlayerPositionTick)->Unit(benchmark::kMillisecond)->Iterations(200);

// Keystrokes in the compose editor of the 200-page document with the tab
// beside it playing; the player's and the timer's events run between keys.
void PlayerComposeKeystroke(benchmark::State &state)
{
    if (!ready(state))
        return;
    auto frame = std::make_unique<TQWDocFrm>();
    ComposeEditor &ed = frame->AddPart<ComposeEditor>();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    PlayerTab p;
    p.tab->setParent(&window);
    frame->com_le->setParent(&window);
    row->addWidget(frame->com_le, 2);
    row->addWidget(p.tab.get(), 1);
    window.resize(1400, 700);
    window.show();
    QString html = bench::bigDocument();
    html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"), QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
    frame->com_le->setHtml(html);
    const engine::ElementList paras = frame->com_le->document()->getElementsByTagName(u"p");
    frame->com_le->selection()->setCaret(engine::DomPosition{paras.at(paras.size() / 2)->firstChild(), 3});
    benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight());
    p.tab->btnPlay->click();
    if (!runUntil(5000, [&] { return p.tab->AudioPlayer && p.tab->AudioPlayer->GetPosition() > 0; })) {
        state.SkipWithError("no playing");
        return;
    }
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    std::vector<double> ms;
    int i = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        const QString text(letters.at(i++ % letters.size()));
        t.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
        benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight());
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (i % 20 == 0)
            ed.CloseUndoStep();
        runEvents(30);
        state.ResumeTiming();
    }
    state.counters["position_s"] = double(p.tab->AudioPlayer ? p.tab->AudioPlayer->GetPosition() : 0) / 1e7;
    bench::ReportPercentiles(state, ms);
    p.tab->FreeAudioPlayer();
    p.tab->setParent(nullptr);
    frame->MoveComposerHome();
}
BENCHMARK(PlayerComposeKeystroke)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

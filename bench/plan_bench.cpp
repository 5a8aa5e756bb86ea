// The Plan page on the 200-page document of the engine benchmarks (goals
// in brackets): a keystroke in the compose editor while the Plan page is on
// view, outline refresh included (p99 at most 8 ms); a whole outline build
// (at most 30 ms); the first show of the Plan page until the mind map is
// drawn (at most 1.5 s); a frame's Save with no map and with a map of 500
// topics (the map adds at most 20 ms).
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"
#include "research/mindmap/MindMapView.h"
#include "research/outline/DocOutlineTree.h"
#include "research/plan/Tqw_planfrm.h"
#include "services/AppFolders.h"
#include "services/ShareDir.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

using namespace mirevo;

namespace {

// Qt WebEngine as the tests run it: no sandbox (root), no GPU.
const bool webEngineSet = [] {
    // These variables are set while webEngineSet is initialized, which happens before main runs
    // and so before any WebEngine process starts.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
    return true;
}();

// A function-local static, so the directory is made on the first call and removed at program exit.
// Every file the benchmarks write lives under it.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The 200-page document as a document file, once.
const QString &bigDocumentFile()
{
    // The lambda runs only on the first call, and later calls return the same path. The replace
    // adds id=qwd_comtmplt to the opening div. If the generated HTML does not contain that exact
    // text, it is left unchanged.
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("big.QWDoc"));
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                     QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        DocumentWriteData data;
        // Starts from BlankDocumentContent(true) and overwrites only editor HTML slot 0 and the
        // title.
        data.content = BlankDocumentContent(true);
        data.content.editorHtml[0] = html;
        data.content.properties.docTitle = QStringLiteral("Two hundred pages");
        WriteDocumentDatabase(p, data);
        return p;
    }();
    return path;
}

// A map of 500 topics: 20 main topics of 24 each, some with notes, links
// and styles.
QString mapOf500()
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("map"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("topic"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("root"));
    w.writeAttribute(QStringLiteral("central"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("text"), QStringLiteral("Two hundred pages"));
    // n counts topics, with the root as 1. Chapter i ends with n = 1 + 25(i + 1), so chapter 19
    // starts at 477 and the n < 500 cap gives it 23 points instead of 24. The total comes to 1
    // root + 20 chapters + 19 × 24 + 23 = 500.
    int n = 1;
    for (int i = 0; i < 20; ++i) {
        w.writeStartElement(QStringLiteral("topic"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("m%1").arg(i));
        w.writeAttribute(QStringLiteral("text"), QStringLiteral("Chapter %1 \u0784\u07A6\u0790\u07B0").arg(i));
        w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        ++n;
        for (int j = 0; j < 24 && n < 500; ++j, ++n) {
            w.writeEmptyElement(QStringLiteral("topic"));
            w.writeAttribute(QStringLiteral("id"), QStringLiteral("t%1_%2").arg(i).arg(j));
            w.writeAttribute(QStringLiteral("text"), QStringLiteral("Point %1 of chapter %2").arg(j).arg(i));
            // For j in 0 to 23, notes go on every third point (0, 3, …), links on every fifth and
            // colours on every fourth.
            if (j % 3 == 0)
                w.writeAttribute(QStringLiteral("note"), QStringLiteral("A note\nover two lines"));
            if (j % 5 == 0)
                w.writeAttribute(QStringLiteral("link"), QStringLiteral("https://example.org/%1").arg(j));
            if (j % 4 == 0)
                w.writeAttribute(QStringLiteral("color"), QStringLiteral("#fff2cc"));
        }
        w.writeEndElement();
    }
    // The first end element closes the root topic and the second closes map. No writeStartDocument
    // is called, so the string has no XML declaration.
    w.writeEndElement();
    w.writeEndElement();
    return xml;
}

// A frame as the program builds it, the Plan view made here, the big
// document open.
struct PlanFrame {
    // The frame is owned here; life and ed are non-owning pointers into it, valid only while frame
    // lives.
    std::unique_ptr<TQWDocFrm> frame;
    DocumentLifecycle *life = nullptr;
    ComposeEditor *ed = nullptr;

    PlanFrame()
    {
        // These folders are set before BuildDocFrame is called. The user, recovery and settings
        // paths all point into the scratch directory.
        CommonDataFolder = sharedDataFolder();
        UserDataFolder = scratch().filePath(QStringLiteral("user/"));
        RecoveredDocsFolder = scratch().filePath(QStringLiteral("Recovered/"));
        SettingsFile = scratch().filePath(QStringLiteral("none.set"));
        QDir().mkpath(UserDataFolder);
        // Opening with WriteOnly creates an empty plan.mrk file, which is closed when marker goes
        // out of scope.
        QFile marker(UserDataFolder + QStringLiteral("plan.mrk"));
        marker.open(QIODevice::WriteOnly);
        frame.reset(BuildDocFrame());
        // The Plan view factory is installed before the frame is shown, so the Plan page is built
        // with MakePlanView.
        frame->SetViewFactory(TQWDocFrm::PagePlan, MakePlanView);
        frame->resize(1500, 900);
        frame->show();
        life = Lifecycle(*frame);
        ed = frame->Part<ComposeEditor>();
        // The constructor blocks in this local loop until loadFinished is emitted, and the wait
        // has no timeout.
        QEventLoop wait;
        QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
        life->OpenDocument(bigDocumentFile(), 'e', false);
        wait.exec();
    }
    // Takes the opened document off the recovery list when the fixture is destroyed.
    ~PlanFrame() { life->RemoveFromRecoveryList(); }

    // The cast is unchecked, and PlanView() may be null before the Plan page has been shown, which
    // is why waitForMap tests plan() first.
    Tqw_planfrm *plan() const { return static_cast<Tqw_planfrm *>(frame->PlanView()); }

    // Shows the Plan page; false when the map was not drawn within 30 s.
    bool showPlan()
    {
        frame->ShowPage(TQWDocFrm::PagePlan);
        return waitForMap();
    }
    bool waitForMap()
    {
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms at most, for up to 30 s. The checks go plan(), then Browser, then
        // MapShown(), so a missing view or browser is never dereferenced.
        while (!(plan() && plan()->Browser && plan()->Browser->MapShown()) && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return plan() && plan()->Browser && plan()->Browser->MapShown();
    }
    void key(QChar c)
    {
        // Key code 0 with only the text, sent synchronously, so the editor has handled both events
        // before sendEvent returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(frame->com_le, &press);
        QApplication::sendEvent(frame->com_le, &release);
    }
    // Reading documentHeight() forces a full layout; DoNotOptimize keeps the call from being
    // dropped.
    void layout() { benchmark::DoNotOptimize(frame->com_le->rendered()->layout().documentHeight()); }
};

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void BM_PlanKeystroke(benchmark::State &state)
{
    PlanFrame &b = bench::SharedFixture<PlanFrame>();
    // Each benchmark calls showPlan() itself, so it works whichever benchmark runs first on the
    // shared frame.
    if (!b.showPlan()) {
        state.SkipWithError("the map was not drawn");
        return;
    }
    const engine::ElementList paras = b.frame->ComposeDocument()->getElementsByTagName(u"p");
    // The caret goes in the middle paragraph at offset 3 of its first child, which assumes that
    // child is text of at least three characters.
    engine::Element *p = paras.at(paras.size() / 2);
    b.frame->com_le->selection()->setCaret(engine::DomPosition{p->firstChild(), 3});
    // Command states and layout are brought up to date before timing starts, so the first timed
    // keystroke does not pay for that setup.
    b.ed->UpdateCommandStates();
    b.layout();
    std::vector<double> ms;
    // A cycle of nine characters, spaces included, that i walks through modulo the string's
    // length.
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.key(letters.at(i++ % letters.size()));
        b.layout();
        ms.push_back(msSince(t));
        // Every 20 keys the undo step is closed with timing paused, so that work stays out of both
        // the ms samples and the benchmark's own time.
        if (i % 20 == 0) {
            state.PauseTiming();
            b.ed->CloseUndoStep();
            state.ResumeTiming();
        }
    }
    state.counters["outline_entries"] = b.frame->DocOutline().size();
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(BM_PlanKeystroke)->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_PlanOutlineBuild(benchmark::State &state)
{
    PlanFrame &b = bench::SharedFixture<PlanFrame>();
    if (!b.showPlan()) {
        state.SkipWithError("the map was not drawn");
        return;
    }
    DocOutlineTree *tree = b.plan()->docoutlinetree;
    std::vector<double> ms;
    for (auto _ : state) {
        // The tree is marked stale before every build, outside the QElapsedTimer span, so only
        // BuildDocumentOutline is measured.
        tree->MarkStale();
        QElapsedTimer t;
        t.start();
        tree->BuildDocumentOutline(*b.frame, true);
        ms.push_back(msSince(t));
    }
    state.counters["outline_entries"] = b.frame->DocOutline().size();
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(BM_PlanOutlineBuild)->Unit(benchmark::kMillisecond)->Iterations(30);

// From the click on the Plan tab until the page has drawn its map.
void BM_PlanFirstShow(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // A new frame is built and opened for each iteration with timing paused, so only the first
        // show is measured. The frame is then destroyed, also untimed.
        auto b = std::make_unique<PlanFrame>();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!b->showPlan())
            state.SkipWithError("the map was not drawn");
        ms.push_back(msSince(t));
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}
// UseRealTime is used because most of the span is spent waiting for the map, not using CPU.
BENCHMARK(BM_PlanFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A frame's Save after a typed character, with no map (0) or a map of 500
// topics (500) in the plan data.
void BM_PlanSave(benchmark::State &state)
{
    PlanFrame &b = bench::SharedFixture<PlanFrame>();
    // Argument 0 sets empty plan data and 500 sets the generated 500-topic map.
    b.life->SetPlanData(state.range(0) ? mapOf500() : QString());
    // The first element child of the compose root; a missing root or child ends the benchmark with
    // an error.
    engine::Element *paragraph = b.frame->ComposeRoot() ? b.frame->ComposeRoot()->firstElementChild() : nullptr;
    if (!paragraph) {
        state.SkipWithError("no paragraph");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // Appends an "x" untimed before each Save so every Save has a change to write. The
        // paragraph grows by one character per iteration.
        paragraph->appendChild(b.frame->ComposeDocument()->createTextNode(QStringLiteral("x")));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (b.life->Save() != SaveOutcome::Saved)
            state.SkipWithError("save failed");
        ms.push_back(msSince(t));
    }
    // size() doubled, counting two bytes per unit of the stored plan data.
    state.counters["plan_bytes"] = b.frame->File().PlanData().size() * 2;
    bench::ReportPercentiles(state, ms);
}
// Each case is registered twice, so the runs go 0, 500, 0, 500 on the shared frame.
BENCHMARK(BM_PlanSave)->Arg(0)->Arg(500)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char **argv) { return bench::RunGuiBenchmarks(argc, argv); }

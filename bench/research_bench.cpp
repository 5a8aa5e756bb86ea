// The Research page: SummarizeText of 10,000 sentences (goal at most
// 200 ms); the page's first show in a frame with a document open (goal at
// most 1.5 s; first_ms is the process's first, which starts Qt WebEngine);
// after one search with all eleven tabs shown once, the resident memory of
// the program and its web processes together (goal at most 1.2 GB), the
// services being a stub on 127.0.0.1.
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "research/browser/ResearchBrowser.h"
#include "research/summary/SummarizeText.h"
#include "research/view/Tqw_researchfrm.h"
#include "services/AppFolders.h"
#include "services/ShareDir.h"
#include "shell/LocalHttpService.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <QThread>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Runs the event loop until done() or ms have passed; done() then.
bool waitFor(const std::function<bool()> &done, int ms)
{
    // Events are pumped for up to 50 ms a pass with a 5 ms sleep between passes, and done() is
    // asked once more at the end, so a condition met on the last pass still counts.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

// Qt WebEngine reads both variables when it starts, so this must run before the first web view
// exists, which is why the fixture constructor calls it first.
void webEngineForBench()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
}

void SummarizeTenThousandSentences(benchmark::State &state)
{
    // The text is built once, outside the timed loop; for i = 1, i % 8 = 1, (i * 3) % 8 = 3 and (i
    // * 5 + 1) % 8 = 6 give "The sun and the island of word1 meet the rain near place1."
    const QStringList words = {QStringLiteral("wind"), QStringLiteral("sun"), QStringLiteral("power"),
                               QStringLiteral("island"), QStringLiteral("boat"), QStringLiteral("reef"),
                               QStringLiteral("rain"), QStringLiteral("harbour")};
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("The %1 and the %2 of word%3 meet the %4 near place%5. ")
                    .arg(words[i % 8], words[(i * 3) % 8])
                    .arg(i % 700)
                    .arg(words[(i * 5 + 1) % 8])
                    .arg(i % 300);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString summary = SummarizeText(text, 30, {QStringLiteral("the"), QStringLiteral("and")});
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (summary.isEmpty())
            state.SkipWithError("no summary");
    }
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(SummarizeTenThousandSentences)->Unit(benchmark::kMillisecond)->Iterations(10);

HttpReply servicePage(const HttpRequest &r)
{
    // The title echoes the request target, path and query, which is how the memory benchmark tells
    // that a tab's request reached this stub.
    QByteArray body = "<html><head><title>" + r.target + "</title></head><body>";
    for (int i = 0; i < 40; ++i)
        body += "<p>Result " + QByteArray::number(i) + " of a search: the solar wind streams from the sun.</p>";
    return {"text/html", body + "</body></html>"};
}

// Shared setup for both page benchmarks: a local HTTP stub, a table pointing every search tab at
// it, and a 30-part document that open() loads into a fresh frame.
struct ResearchFrames {
    QTemporaryDir dir;
    LocalHttpService service{servicePage};
    QString doc;
    ResearchFrames()
    {
        webEngineForBench();
        CommonDataFolder = sharedDataFolder();
        service.listen();
        QString lines;
        // Each search tab gets one tab-separated line with its caption, the stub's base and
        // /browserName?q=token, so listen() has to come first.
        for (const SearchTab &t : SearchTabs)
            lines += QStringLiteral("%1\t%2\t/%3?q=token\n")
                         .arg(QLatin1String(t.caption), service.base(), QLatin1String(t.browserName));
        const QString table = dir.filePath(QStringLiteral("services.txt"));
        QFile f(table);
        f.open(QIODevice::WriteOnly);
        f.write(lines.toUtf8());
        f.close();
        // The table's path goes into this variable in the constructor, before open() makes any
        // frame.
        qputenv("MIREVO_SEARCH_SERVICES", table.toLocal8Bit());
        doc = dir.filePath(QStringLiteral("Notes.QWDoc"));
        DocumentWriteData data;
        data.content = BlankDocumentContent(false);
        QString body;
        for (int i = 0; i < 30; ++i)
            body += QStringLiteral("<H2>Part %1</H2><P>The boats leave the jetty every morning.</P>").arg(i);
        data.content.editorHtml[0] = QStringLiteral("<HTML><HEAD></HEAD><BODY><DIV id=qwd_comtmplt dir=ltr>%1</DIV>"
                                                    "</BODY></HTML>")
                                         .arg(body);
        WriteDocumentDatabase(doc, data);
    }
    std::unique_ptr<bench::OpenDocumentFrame> open()
    {
        auto frame = std::make_unique<bench::OpenDocumentFrame>(doc, dir, bench::OpenDocumentFrame::StayOnCompose);
        // Opening for writing creates an empty research.mrk in the user data folder, and the file
        // closes when marker leaves scope at the end of open().
        QFile marker(UserDataFolder + QStringLiteral("research.mrk"));
        marker.open(QIODevice::WriteOnly);
        frame->frame->SetViewFactory(TQWDocFrm::PageResearch, MakeResearchView);
        return frame;
    }
};

ResearchFrames &frames() { return bench::SharedFixture<ResearchFrames>(); }

void ResearchPageFirstShow(benchmark::State &state)
{
    std::vector<double> ms;
    double first = -1;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = frames().open();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        f->frame->ShowPage(TQWDocFrm::PageResearch);
        // One event pass lets the work queued by ShowPage run inside the measured span.
        QCoreApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (first < 0)
            first = ms.back();
        state.PauseTiming();
        // Teardown and the events it leaves run while timing is paused, so they are neither timed
        // nor carried into the next sample.
        f.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first;
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(ResearchPageFirstShow)->Unit(benchmark::kMillisecond)->Iterations(5);

// This process and every process started under it.
qint64 residentOfTree(qint64 root)
{
    // Entries whose names are not numbers, or whose stat file cannot be opened, are skipped.
    QMap<qint64, qint64> parentOf;
    QMap<qint64, qint64> rss;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 p = pid.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // The split starts two bytes past the last ')' so a command name holding spaces is
        // skipped; f[1] is then the parent PID and f[21] the resident set in pages, counted at
        // 4096 bytes each.
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 22) {
            parentOf[p] = f[1].toLongLong();
            rss[p] = f[21].toLongLong() * 4096;
        }
    }
    qint64 total = 0;
    // Each process walks up its parents until root, PID 1 or an unknown parent (0); with root 300,
    // process 500 whose parent 400 has parent 300 is counted.
    for (auto it = rss.cbegin(); it != rss.cend(); ++it)
        for (qint64 p = it.key(); p > 1; p = parentOf.value(p, 0))
            if (p == root) {
                total += it.value();
                break;
            }
    return total;
}

void ResearchMemoryAfterElevenTabs(benchmark::State &state)
{
    for (auto _ : state) {
        auto f = frames().open();
        f->frame->resize(1500, 950);
        f->frame->ShowPage(TQWDocFrm::PageResearch);
        auto *view = static_cast<Tqw_researchfrm *>(f->frame->ResearchView());
        view->srchedit->setText(QStringLiteral("solar wind"));
        view->srchbtnClick();
        for (int tab = 0; tab < SearchTabCount; ++tab) {
            view->infowb->setCurrentIndex(tab);
            // arg fills %1, the lowest placeholder, and leaves %20 as it is, so a tab named x
            // expects the title /x?q=solar%20wind, which is the target with its space encoded.
            const QString title = QStringLiteral("/%1?q=solar%20wind").arg(QLatin1String(SearchTabs[size_t(tab)].browserName));
            // Each tab gets up to 60 seconds, and if it times out the run is marked failed while
            // the remaining tabs are still visited.
            if (!waitFor([&] { return view->Browser(tab) && view->Browser(tab)->title() == title; }, 60000))
                state.SkipWithError("a tab did not load");
        }
        // A condition that is never true makes this a plain two-second event pump before memory is
        // read.
        waitFor([] { return false; }, 2000);
        // rss_MB sums this process and all its descendants, while program_MB counts this process
        // alone, both in units of 1,048,576 bytes.
        state.counters["rss_MB"] = residentOfTree(QCoreApplication::applicationPid()) / 1048576.0;
        state.counters["program_MB"] = bench::ResidentBytes() / 1048576.0;
    }
}
BENCHMARK(ResearchMemoryAfterElevenTabs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return bench::RunGuiBenchmarks(argc, argv); }

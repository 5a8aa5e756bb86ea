// Saving a large document the crash-safe way: 200 pages of mixed Thaana and
// English text with 50 pictures. The floor is cp of the same file followed
// by fsync, timed in the same loop (cp_ms), so x_cp is the save's multiple
// of it whatever else the machine is doing (goal: at most 2). FrameSave is
// the whole Save of an open frame after a typed character: the time the
// window is blocked.
//
// Measured with this program on the shared 8-core build machine, load
// average 15-19, the earlier code and this one run in turn (median ms,
// x_cp in brackets):
//   before: Save 106-165 (3.4-4.2), Autosave 72-76 (1.7-1.9),
//           FrameSave 646-666 (16-19), of it ~450 rebuilding the hidden
//           layout editor from the compose content;
//   after:  Save 62-67 (1.6-1.9), Autosave 56-72 (1.4-1.9),
//           FrameSave 98-132 (2.9-3.7).
// Measured again later, load average 5-15: Save 137-168 (3.4-4.2),
// FrameSave 175-287 (4.3-4.7); the at_*_ms counters showed the writes of
// the pictures' pages, 85-110 ms, held until the commit: after the VACUUM
// to large pages the connection's page cache held the whole document.
// With a new connection after the VACUUM, load average 6.6-7.3:
// Save 52-91 (1.35-1.6), FrameSave 95-188 (2.4-2.9).
#include "common/BenchSupport.h"
#include "common/BenchSavedDocument.h"
#include "shell/FrameParts.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/SaveProtocol.h"
#include "services/AppFolders.h"
#include "services/LocalPictureRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

#include <algorithm>
#include <map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace mirevo;

namespace {

constexpr int PictureCount = 50;
constexpr int PageCount = 200;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

struct BigDocument {
    QString path = scratch().filePath(QStringLiteral("big.QWDoc"));
    QString recovery = scratch().filePath(QStringLiteral("Recovered/big recovery.QWDoc"));
    QStringList addresses;
    // The streams as an editor would hand them over: made again only when
    // the picture addresses changed (the first saves), not timed as saving.
    QStringList htmlAddresses;
    QString html;

    SaveThroughRecoveryRequest request(const QString &document)
    {
        SaveThroughRecoveryRequest r;
        r.recoveryPath = recovery;
        r.documentPath = document;
        r.document.pictureSource = QFile::exists(recovery) ? recovery : QString();
        for (int i = 0; i < addresses.size(); ++i)
            r.document.pictures.append(
                PictureRef{PictureRef::Picture, addresses[i], [this, i](const QString &a) { addresses[i] = a; }});
        r.document.content = [this] {
            DocumentContent c = BlankDocumentContent(true);
            if (htmlAddresses != addresses) {
                html = QStringLiteral("<HTML><BODY><DIV id=qwd_comtmplt dir=rtl>")
                       + bench::BenchBodyHtml(addresses, PageCount) + QStringLiteral("</DIV></BODY></HTML>");
                htmlAddresses = addresses;
            }
            c.editorHtml[0] = html;
            c.editorHtml[1] = html;
            return c;
        };
        return r;
    }
};

BigDocument &bigDocument()
{
    static BigDocument doc = [] {
        BigDocument d;
        for (int i = 0; i < PictureCount; ++i) {
            const QString f = scratch().filePath(QStringLiteral("p%1.jpg").arg(i));
            QFile out(f);
            out.open(QIODevice::WriteOnly);
            out.write(bench::BenchPhoto(i));
            out.close();
            RegisterLocalPicture(f);
            d.addresses << QUrl::fromLocalFile(f).toString();
        }
        const SaveReport r = SaveThroughRecovery(d.request(d.path));
        if (r.outcome != SaveOutcome::Saved)
            qFatal("first save failed: %s", qPrintable(r.message));
        return d;
    }();
    return doc;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// cp of file to a scratch copy, then fsync of the copy.
double cpAndFsyncMs(const QString &file)
{
    const QString copy = scratch().filePath(QStringLiteral("copy.QWDoc"));
    QElapsedTimer t;
    t.start();
    QProcess::execute(QStringLiteral("/bin/cp"), {file, copy});
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    return msSince(t);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Adds cp_ms (the floor, timed between the iterations) and x_cp.
void reportAgainstCp(benchmark::State &state, const std::vector<double> &ms, const std::vector<double> &cp)
{
    bench::ReportPercentiles(state, ms);
    state.counters["cp_ms"] = median(cp);
    state.counters["x_cp"] = median(cp) > 0 ? median(ms) / median(cp) : 0;
}

void save(benchmark::State &state, bool autosave)
{
    BigDocument &doc = bigDocument();
    std::vector<double> ms, cp;
    // Where the time goes: ms from the previous stage of the write to each
    // stage ("created" holds the picture plan and the empty database, "rest"
    // the rename and the recovery file).
    std::map<QString, std::vector<double>> stages;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double last = 0;
        SaveThroughRecoveryRequest request = doc.request(autosave ? QString() : doc.path);
        request.document.options.stageHook = [&](const QString &stage) {
            const double now = msSince(t);
            stages[stage].push_back(now - last);
            last = now;
        };
        const SaveReport r = SaveThroughRecovery(request);
        ms.push_back(msSince(t));
        stages[QStringLiteral("rest")].push_back(ms.back() - last);
        if (r.outcome != SaveOutcome::Saved)
            state.SkipWithError("save failed");
        state.PauseTiming();
        cp.push_back(cpAndFsyncMs(autosave ? doc.recovery : doc.path));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
    state.counters["file_MB"] = double(QFile(doc.path).size()) / (1 << 20);
    reportAgainstCp(state, ms, cp);
    for (const auto &[stage, times] : stages)
        state.counters[(QStringLiteral("at_") + stage + QStringLiteral("_ms")).toStdString()] = median(times);
}

void BM_Save(benchmark::State &state)
{
    save(state, false);
    state.SetLabel("before: 106-165 ms, x_cp 3.4-4.2");
}
void BM_Autosave(benchmark::State &state)
{
    save(state, true);
    state.SetLabel("before: 72-76 ms, x_cp 1.7-1.9");
}

void BM_CopyWithCpAndFsync(benchmark::State &state)
{
    BigDocument &doc = bigDocument();
    for (auto _ : state)
        cpAndFsyncMs(doc.path);
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
}

// The whole Save of a frame holding the document: streams out of the
// editors, pictures, thumbnail, both files. The GUI thread does all of it.
void BM_FrameSave(benchmark::State &state)
{
    BigDocument &doc = bigDocument();
    RecoveredDocsFolder = scratch().filePath(QStringLiteral("Recovered/"));
    SettingsFile = scratch().filePath(QStringLiteral("none.set"));
    TQWDocFrm *frame = BuildDocFrame();
    frame->resize(1200, 900);
    DocumentLifecycle *life = Lifecycle(*frame);
    QEventLoop wait;
    QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
    life->OpenDocument(doc.path, 'e', false);
    wait.exec();
    engine::Element *paragraph = frame->ComposeRoot() ? frame->ComposeRoot()->firstElementChild() : nullptr;
    if (!paragraph) {
        state.SkipWithError("no paragraph");
        return;
    }
    std::vector<double> ms, cp;
    for (auto _ : state) {
        state.PauseTiming();
        // A typed character: the compose content differs from the last save.
        paragraph->appendChild(frame->ComposeDocument()->createTextNode(QStringLiteral("x")));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (life->Save() != SaveOutcome::Saved)
            state.SkipWithError("save failed");
        ms.push_back(msSince(t));
        state.PauseTiming();
        cp.push_back(cpAndFsyncMs(doc.path));
        state.ResumeTiming();
    }
    reportAgainstCp(state, ms, cp);
    state.counters["blocked_ms"] = median(ms);
    state.SetLabel("before: blocked 646-666 ms");
    life->RemoveFromRecoveryList();
    delete frame;
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCpAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

// The file binder: Add File and Save Out of a 500 MB file, each against cp
// of the same bytes followed by fsync (cp_ms; x_cp is the multiple, goal
// <= 2), with the process's peak resident memory while it runs
// (peak_rss_MB, the whole program, goal <= 150) and the heap's peak growth
// (peak_heap_MB); and listing a binder of 1,000 files into the grid (goal
// <= 100 ms).
//
// The attachment goes into a row whose bytes are its last column, so the
// insert reserves them without holding them in memory, and a document that
// holds little yet is first rebuilt with 64 KB pages; the bytes are then
// written in pieces.
//
// Measured on the shared build machine (load about 15): Add File 0.78 s
// against cp + fsync 0.61 s (x_cp 1.3; before, 6.2 s, x_cp 11), Save Out
// 0.81 s against 0.71 s (x_cp 1.1), peak resident memory of the whole
// program 31 MB for each.
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/binder/Tqwfile_embed.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace mirevo;

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString emptyDocument(const QString &name)
{
    const QString path = scratch().filePath(name);
    QFile::remove(path);
    DocumentWriteData data;
    data.content = BlankDocumentContent(false);
    WriteDocumentDatabase(path, data);
    return path;
}

// 500 MB of bytes that don't compress, made once.
const QString &bigFile()
{
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("big.bin"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("can't write %s", qPrintable(p));
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(500);
        for (int i = 0; i < 500; ++i) {
            gen.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
        return p;
    }();
    return path;
}

double cpAndFsyncMs(const QString &file)
{
    const QString copy = scratch().filePath(QStringLiteral("copy.bin"));
    QElapsedTimer t;
    t.start();
    QProcess::execute(QStringLiteral("/bin/cp"), {file, copy});
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    const double ms = msSince(t);
    QFile::remove(copy);
    return ms;
}

// The heap's highest use above where it stood, sampled while fn runs.
template <class Fn> double peakHeapGrowthMB(Fn fn)
{
    const qint64 base = bench::HeapBytesInUse();
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{base};
    std::thread sampler([&] {
        while (!done) {
            const qint64 now = bench::HeapBytesInUse();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    fn();
    done = true;
    sampler.join();
    return double(peak - base) / (1 << 20);
}

// The process's highest resident memory while fn runs: the kernel's mark
// is reset first (clear_refs 5), then read from VmHWM.
template <class Fn> double peakResidentMB(Fn fn)
{
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    fn();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void report(benchmark::State &state, const std::vector<double> &ms, const std::vector<double> &cp,
            const std::vector<double> &peak, const std::vector<double> &rss)
{
    bench::ReportPercentiles(state, ms);
    state.counters["cp_ms"] = median(cp);
    state.counters["x_cp"] = median(cp) > 0 ? median(ms) / median(cp) : 0;
    state.counters["peak_heap_MB"] = *std::max_element(peak.begin(), peak.end());
    state.counters["peak_rss_MB"] = *std::max_element(rss.begin(), rss.end());
}

void BM_AddFile500MB(benchmark::State &state)
{
    const QString big = bigFile();
    const QString doc = emptyDocument(QStringLiteral("add.QWDoc"));
    std::vector<double> ms, cp, peak, rss;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rss.push_back(peakResidentMB([&] { peak.push_back(peakHeapGrowthMB([&] { DocBinderStore(doc).add(big); })); }));
        ms.push_back(msSince(t));
        state.PauseTiming();
        DocBinderStore(doc).removeAll();
        SqliteDatabase(doc).exec(QStringLiteral("vacuum"));
        cp.push_back(cpAndFsyncMs(big));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(big).size());
    report(state, ms, cp, peak, rss);
}

void BM_SaveOut500MB(benchmark::State &state)
{
    const QString big = bigFile();
    const QString doc = emptyDocument(QStringLiteral("out.QWDoc"));
    const qint64 resid = DocBinderStore(doc).add(big);
    const QString target = scratch().filePath(QStringLiteral("saved out.bin"));
    std::vector<double> ms, cp, peak, rss;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString why;
        bool ok = false;
        rss.push_back(peakResidentMB(
            [&] { peak.push_back(peakHeapGrowthMB([&] { ok = DocBinderStore(doc).saveOut(resid, target, &why); })); }));
        ms.push_back(msSince(t));
        if (!ok)
            state.SkipWithError(qPrintable(why));
        state.PauseTiming();
        QFile::remove(target);
        cp.push_back(cpAndFsyncMs(big));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(big).size());
    report(state, ms, cp, peak, rss);
}

// The grid filled from a document holding 1,000 attached files.
void BM_ListBinder1000(benchmark::State &state)
{
    const QString doc = emptyDocument(QStringLiteral("list.QWDoc"));
    {
        const QString small = scratch().filePath(QStringLiteral("small.txt"));
        QFile f(small);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(2000, 's'));
        f.close();
        SqliteDatabase db(doc);
        SqliteTransaction tx(db);
        SqliteStatement ins(db, QStringLiteral("insert into resources (filename,rectype,sdate,data,comment) values (?,3,?,?,?);"));
        for (int i = 0; i < 1000; ++i) {
            ins.reset();
            ins.bind(1, QStringLiteral("attachment %1.pdf").arg(i)).bind(2, QStringLiteral("2026-12-13T12:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
            ins.bindBlob(3, QByteArray(2000, char('a' + i % 26))).bind(4, QStringLiteral("comment %1").arg(i));
            ins.exec();
        }
        tx.commit();
    }
    RecoveredDocsFolder = scratch().filePath(QStringLiteral("Recovered/"));
    SettingsFile = scratch().filePath(QStringLiteral("none.set"));
    TQWDocFrm *frame = BuildDocFrame();
    frame->resize(1200, 900);
    DocumentLifecycle *life = Lifecycle(*frame);
    QEventLoop wait;
    QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
    life->OpenDocument(doc, 'e', false);
    wait.exec();
    frame->ShowPage(TQWDocFrm::PageFile);
    auto *binder = qobject_cast<Tqwfile_embed *>(frame->BinderFrame());
    if (!binder) {
        state.SkipWithError("no binder");
        delete frame;
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        binder->LoadBinderList();
        ms.push_back(msSince(t));
    }
    if (binder->binderfiles->rowCount() != 1000)
        state.SkipWithError("the grid does not hold 1,000 rows");
    bench::ReportPercentiles(state, ms);
    life->RemoveFromRecoveryList();
    delete frame;
}

BENCHMARK(BM_AddFile500MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveOut500MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ListBinder1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

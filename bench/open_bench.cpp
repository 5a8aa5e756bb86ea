// Opening the generated 200-page document in a whole document frame (every
// part installed, 1200x900, shown): from the open until the first idle
// moment, when the GUI thread has had nothing to do for 300 ms (timers that
// wake it for under 2 ms, such as the caret's blink, do not count). Goal:
// idle_ms at most 1500 on a quiet machine.
//
// Counters: open_ms (OpenDocument returns), loaded_ms (the deferred load is
// done), idle_ms, and the GUI thread's busy stretches of 20 ms or more after
// the load (their count and the longest), which are where a key typed at
// once would wait.
//
// MemoryPerDocument: the live heap and resident memory one frame with the
// document adds, opened and idle, and a second one beside it (goal: at most
// 30 MB of resident memory for each further document).
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace mirevo;

namespace {

// Busy stretches of the GUI thread: from each wake-up to the next block.
class BusyWatch {
public:
    explicit BusyWatch(const QElapsedTimer &clock) : m_clock(clock)
    {
        QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
        m_awake = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] { m_since = now(); });
        m_block = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] {
            const double end = now();
            if (m_since >= 0 && end - m_since >= 2) {
                m_lastWork = end;
                if (end - m_since >= 20) {
                    ++m_long;
                    m_longest = std::max(m_longest, end - m_since);
                }
            }
            m_since = -1;
        });
    }
    ~BusyWatch()
    {
        QObject::disconnect(m_awake);
        QObject::disconnect(m_block);
    }
    double now() const { return m_clock.nsecsElapsed() / 1e6; }
    double lastWork() const { return m_lastWork; }
    int longStretches() const { return m_long; }
    double longest() const { return m_longest; }
    void reset()
    {
        m_long = 0;
        m_longest = 0;
    }

private:
    const QElapsedTimer &m_clock;
    QMetaObject::Connection m_awake, m_block;
    double m_since = -1;
    double m_lastWork = 0;
    int m_long = 0;
    double m_longest = 0;
};

void OpenUntilIdle(benchmark::State &state)
{
    const QString path = bench::BigLayoutDocument(bench::BigLayoutParts::BodyOnly);
    const QTemporaryDir &scratch = bench::BenchScratch();
    RecoveredDocsFolder = scratch.filePath(QStringLiteral("Recovered/"));
    SettingsFile = scratch.filePath(QStringLiteral("none.set"));
    UserDataFolder = scratch.filePath(QStringLiteral("user/"));
    QDir().mkpath(UserDataFolder);
    std::vector<double> open, loaded, idle, longest;
    std::vector<double> longCount;
    for (auto _ : state) {
        std::unique_ptr<TQWDocFrm> frame(BuildDocFrame());
        frame->resize(1200, 900);
        frame->show();
        QCoreApplication::processEvents();
        DocumentLifecycle *life = Lifecycle(*frame);
        QElapsedTimer clock;
        clock.start();
        BusyWatch busy(clock);
        double loadedAt = 0;
        QObject::connect(life, &DocumentLifecycle::loadFinished, life, [&] {
            loadedAt = busy.now();
            busy.reset();
        });
        life->OpenDocument(path, 'e', false);
        open.push_back(busy.now());
        // Idle: 300 ms since the last stretch of work, after the load.
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (loadedAt > 0 && busy.now() - std::max(busy.lastWork(), loadedAt) >= 300)
                wait.quit();
        });
        poll.start(5);
        wait.exec();
        loaded.push_back(loadedAt);
        idle.push_back(std::max(busy.lastWork(), loadedAt));
        longCount.push_back(busy.longStretches());
        longest.push_back(busy.longest());
        state.PauseTiming();
        life->RemoveFromRecoveryList();
        frame.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["open_ms"] = med(open);
    state.counters["loaded_ms"] = med(loaded);
    state.counters["idle_ms"] = med(idle);
    state.counters["busy20_after_load"] = med(longCount);
    state.counters["longest_after_load_ms"] = med(longest);
    state.SetLabel("goal: idle_ms <= 1500");
}
BENCHMARK(OpenUntilIdle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void MemoryPerDocument(benchmark::State &state)
{
    const QString path = bench::BigLayoutDocument(bench::BigLayoutParts::BodyOnly);
    auto open = [&] {
        auto opened = std::make_unique<bench::OpenDocumentFrame>(path, bench::BenchScratch(),
                                                                 bench::OpenDocumentFrame::StayOnCompose);
        // Whatever the first idle moments start.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return opened;
    };
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const qint64 heap0 = bench::HeapBytesInUse(), rss0 = bench::ResidentBytes();
        auto first = open();
        const qint64 heap1 = bench::HeapBytesInUse(), rss1 = bench::ResidentBytes();
        auto second = open();
        const qint64 heap2 = bench::HeapBytesInUse(), rss2 = bench::ResidentBytes();
        state.counters["heap_first_MB"] = double(heap1 - heap0) / 1e6;
        state.counters["rss_first_MB"] = double(rss1 - rss0) / 1e6;
        state.counters["heap_second_MB"] = double(heap2 - heap1) / 1e6;
        state.counters["rss_second_MB"] = double(rss2 - rss1) / 1e6;
    }
    state.SetLabel("goal: rss_second_MB <= 30");
}
BENCHMARK(MemoryPerDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

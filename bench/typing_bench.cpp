// Typing into the Compose page of a whole document frame (every part
// installed, shown) on the 200-page document, a key every 70 ms as a quick
// typist types, with the frame's timers running between the keys (word
// count, spelling, the undo step tracker, ...). A key's time runs from the
// moment it is due until it is handled and the editor repainted: work of a
// timer that holds the thread when the key comes counts too. Goal: the
// slowest of 1,000 keys at most 16 ms.
//
// Counters: p50, p99 and max_ms; late_ms, the longest wait before a key
// could be handled (a timer's work in its way); own_ms, the longest a key's
// own handling and repaint took; slow_keys, the keys over 16 ms. The
// latest keys are printed with the event handled last before each of them
// (most often the work that held the thread).
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/Selection.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/view/HtmlView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirevo;

namespace {

// Notes the last event the GUI thread began handling, other than the keys'
// own timer: what held the thread when a key came late.
class LastEvent : public QObject
{
public:
    explicit LastEvent(const QObject *ignored) : m_ignored(ignored) { QCoreApplication::instance()->installEventFilter(this); }
    ~LastEvent() override { QCoreApplication::instance()->removeEventFilter(this); }
    QString last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_ignored && (event->type() == QEvent::Timer || event->type() == QEvent::MetaCall
                                     || event->type() >= QEvent::User)) {
            QString name = QString::fromLatin1(watched->metaObject()->className());
            if (!watched->objectName().isEmpty())
                name += u' ' + watched->objectName();
            if (QObject *parent = watched->parent())
                name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
            last = QStringLiteral("%1 (event %2)").arg(name).arg(int(event->type()));
        }
        return false;
    }

private:
    const QObject *m_ignored;
};

void TypeThousandKeys(benchmark::State &state)
{
    constexpr int Keys = 1000;
    constexpr int IntervalMs = 70;
    bench::OpenDocumentFrame b(bench::BigLayoutParts::BodyOnly, bench::OpenDocumentFrame::StayOnCompose);
    engine::HtmlView *view = b.frame->com_le;
    view->setFocus();
    const engine::ElementList paras = view->document()->getElementsByTagName(u"p");
    engine::Element *p = paras.at(paras.size() / 2);
    view->selection()->setCaret(engine::DomPosition{p->firstChild(), 3});
    view->scrollRectIntoView(QRectF(0, view->rendered()->offsetTop(p), 10, 10), true);
    QCoreApplication::processEvents();
    const QString letters = QStringLiteral("\u0780\u07A6\u0781\u07A8 abc ");
    for (auto _ : state) {
        std::vector<double> ms, late, own;
        QElapsedTimer clock;
        clock.start();
        int i = 0;
        QEventLoop done;
        QTimer keys;
        keys.setTimerType(Qt::PreciseTimer);
        LastEvent probe(&keys);
        std::vector<std::pair<double, QString>> latest;
        auto press = [&] {
            const double due = double(i) * IntervalMs;
            const double start = clock.nsecsElapsed() / 1e6;
            const QChar c = letters.at(i % letters.size());
            const bool enter = i % 300 == 299, back = i % 8 == 7;
            const int code = enter ? Qt::Key_Return : back ? Qt::Key_Backspace : 0;
            const QString text = enter ? QStringLiteral("\r") : back ? QString() : QString(c);
            QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
            QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
            QApplication::sendEvent(view, &down);
            QApplication::sendEvent(view, &up);
            view->viewport()->repaint();
            const double end = clock.nsecsElapsed() / 1e6;
            ms.push_back(end - due);
            late.push_back(std::max(0.0, start - due));
            if (start - due > 16)
                latest.emplace_back(start - due, probe.last);
            own.push_back(end - start);
            if (++i == Keys)
                done.quit();
            else
                keys.start(std::max(0, int(double(i) * IntervalMs - clock.nsecsElapsed() / 1e6)));
        };
        keys.setSingleShot(true);
        QObject::connect(&keys, &QTimer::timeout, press);
        keys.start(0);
        done.exec();
        state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
        state.counters["late_ms"] = *std::max_element(late.begin(), late.end());
        state.counters["own_ms"] = *std::max_element(own.begin(), own.end());
        state.counters["slow_keys"] = double(std::count_if(ms.begin(), ms.end(), [](double x) { return x > 16; }));
        bench::ReportPercentiles(state, ms);
        std::sort(latest.begin(), latest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t k = 0; k < latest.size() && k < 8; ++k)
            std::printf("key %.0f ms late, after %s\n", latest[k].first, qPrintable(latest[k].second));
    }
    state.SetLabel("goal: max_ms <= 16");
}
BENCHMARK(TypeThousandKeys)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

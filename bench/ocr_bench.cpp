// The OCR page on a 300-dpi A4 page: straightening (goal at most 1 s),
// opening a 2,480 x 3,508 picture into the view (goal at most 300 ms), and
// how long the GUI thread is held at a time while Process OCR reads six
// regions with tesseract (goal: never more than 50 ms), measured by a
// timer probe.
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/view/HtmlView.h"
#include "ocr/Deskew.h"
#include "ocr/LatinOcr.h"
#include "ocr/OcrPictureFiles.h"
#include "ocr/OcrPictureView.h"
#include "ocr/Tqwfile_ocr.h"
#include "ocr/OcrTestPages.h"
#include "services/Launchers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace mirevo;

namespace {

// The page's text is 16 numbered paragraphs, each long enough to fill several printed lines.
QStringList paragraphs()
{
    QStringList out;
    for (int i = 0; i < 16; ++i)
        out << QStringLiteral("Paragraph %1 of the test page tells of ferries, markets and the monsoon, "
                              "in lines long enough to fill the measure of an ordinary printed page.")
                   .arg(i + 1);
    return out;
}

struct Pages {
    QImage straight = test::RenderOcrPage(test::EnglishParagraphs(paragraphs()));
    QImage turned = test::TurnedPage(straight, 3.7);
    // dir is declared before png because png's initializer calls dir.filePath, and members are
    // initialized in declaration order.
    QTemporaryDir dir;
    QString png = dir.filePath(QStringLiteral("page.png"));
    // The straight page is written to the temporary folder once, so the open benchmark reads a
    // real file.
    Pages() { straight.save(png); }
};

Pages &pages()
{
    return bench::SharedFixture<Pages>();
}

void DeskewA4Page(benchmark::State &state)
{
    // The turned copy gives the detector a skew to find; the angle from the last iteration is
    // reported as a counter.
    const QImage &page = pages().turned;
    double angle = 0;
    for (auto _ : state) {
        angle = DetectSkewAngle(page);
        benchmark::DoNotOptimize(RotatePage(page, angle));
    }
    state.counters["angle"] = angle;
}
BENCHMARK(DeskewA4Page)->Unit(benchmark::kMillisecond)->Iterations(5);

void OpenA4Picture(benchmark::State &state)
{
    const QString path = pages().png;
    OcrPictureView view;
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        QString why;
        // The picture is read from disk again on each iteration, and repaint draws the viewport at
        // once, so both are timed.
        view.setPicture(ReadOcrPicture(path, &why));
        view.viewport()->repaint();
    }
    state.counters["width"] = view.picture().width();
    state.counters["height"] = view.picture().height();
}
BENCHMARK(OpenA4Picture)->Unit(benchmark::kMillisecond)->Iterations(5);

void ProcessOcrGuiThreadHold(benchmark::State &state)
{
    const QString program = FindOutsideProgram(QStringLiteral("tesseract"));
    if (program.isEmpty()) {
        state.SkipWithError("tesseract is not installed");
        return;
    }
    // A missing tesseract skips the benchmark; otherwise the path found is handed to the OCR code.
    SetLatinOcrProgram(program);
    TQWDocFrm frame;
    frame.AddPart<ComposeEditor>();
    frame.com_le->setHtml(QStringLiteral("<html><body><div id=qwd_comtmplt dir=ltr><p>x</p></div></body></html>"));
    frame.resize(1000, 800);
    frame.show();
    auto *page = new Tqwfile_ocr(frame, &frame);
    page->resize(900, 700);
    page->show();
    page->ImageEnVect1->setPicture(pages().straight);
    QList<QRect> regions;
    for (int i = 0; i < 6; ++i)
        regions << QRect(250, 250 + i * 420, 1950, 400);
    page->ImageEnVect1->setRegions(regions, QStringLiteral("bench"));
    // The page is drawn once before the run (opening it is measured above).
    QCoreApplication::processEvents();
    page->repaint();

    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        double longest = 0;
        QTimer probe;
        // The 2 ms probe records the longest gap between its timeouts; a long gap means the GUI
        // thread was held. The first gap counts from the clock's start.
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, (now - last) / 1e6);
            last = now;
        });
        bool done = false;
        // The probe is the connection's context, so the connection goes away with the probe at the
        // end of each iteration.
        QObject::connect(page, &Tqwfile_ocr::OcrDone, &probe, [&] { done = true; });
        clock.start();
        probe.start();
        page->ProcessOcr();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worst = std::max(worst, longest);
    }
    state.counters["max_gui_hold_ms"] = worst;
    // The page is deleted before the frame, its parent, goes out of scope.
    delete page;
}
BENCHMARK(ProcessOcrGuiThreadHold)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

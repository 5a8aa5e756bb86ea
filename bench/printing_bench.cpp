// Printing the 200-page document into a PDF file through QPrinter, beside
// the engine's own paint of the same layout into a PDF in the same run (the
// ratio of the two), and the page template's preparation alone.
#include "common/BenchDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "engine/view/HtmlView.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/Printing.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

using namespace mirevo;

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &documentPath()
{
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("Pages.QWDoc"));
        QString html = bench::bigDocument();
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"), QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        DocumentWriteData data;
        data.content = BlankDocumentContent(true);
        data.content.editorHtml[0] = html;
        data.content.topMarginNote =
            QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");
        WriteDocumentDatabase(p, data);
        return p;
    }();
    return path;
}

struct PrintBench {
    std::unique_ptr<TQWDocFrm> frame;
    QString pdf = scratch().filePath(QStringLiteral("printed.pdf"));

    PrintBench()
    {
        RecoveredDocsFolder = scratch().filePath(QStringLiteral("Recovered/"));
        SettingsFile = scratch().filePath(QStringLiteral("none.set"));
        UserDataFolder = scratch().filePath(QStringLiteral("user/"));
        QDir().mkpath(UserDataFolder);
        QFile marker(UserDataFolder + QStringLiteral("layout.mrk"));
        marker.open(QIODevice::WriteOnly);
        frame.reset(BuildDocFrame());
        frame->resize(1200, 900);
        frame->show();
        DocumentLifecycle *life = Lifecycle(*frame);
        QEventLoop wait;
        QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
        life->OpenDocument(documentPath(), 'e', false);
        wait.exec();
        frame->ShowPage(TQWDocFrm::PageLayout);
        QCoreApplication::processEvents();
        Printing *printing = frame->Part<Printing>();
        printing->SetPrinterList([] { return QStringList{QStringLiteral("PDF")}; });
        printing->SetPrinterMaker([this] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
    }
    ~PrintBench()
    {
        if (DocumentLifecycle *life = Lifecycle(*frame))
            life->RemoveFromRecoveryList();
    }
    int pages() const { return int(frame->LayoutState().Pages().size()); }

    // The layout editor's own document painted page by page into a PDF at
    // the same resolution: the engine alone, no template.
    double enginePaintMs()
    {
        QElapsedTimer t;
        t.start();
        QPdfWriter writer(scratch().filePath(QStringLiteral("engine.pdf")));
        writer.setResolution(1200);
        engine::RenderedDocument *r = frame->lay_le->rendered();
        const QSizeF view = r->viewportSize();
        writer.setPageSize(QPageSize(QSizeF(view.width() * 0.75, view.height() * 0.75), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.scale(1200 / 96.0, 1200 / 96.0);
        engine::PaintOptions options;
        options.printAspect = true;
        for (const LayoutPage &page : frame->LayoutState().Pages()) {
            if (page.PageIndex > 0)
                writer.newPage();
            engine::DocumentPainter(r->layout()).paint(&p, QRectF(0, page.PageTop, view.width(), view.height()), options);
        }
        p.end();
        return t.nsecsElapsed() / 1e6;
    }
};

void PrintAllPagesToPdf(benchmark::State &state)
{
    PrintBench b;
    double printMs = 0, engineMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (b.frame->Part<Printing>()->PrintPages(Printing::AllPages) != Printing::Outcome::Printed)
            state.SkipWithError("the print failed");
        printMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        engineMs += b.enginePaintMs();
        ++runs;
        state.ResumeTiming();
    }
    state.counters["pages"] = b.pages();
    state.counters["print_ms"] = printMs / runs;
    state.counters["engine_ms"] = engineMs / runs;
    state.counters["ratio"] = engineMs > 0 ? printMs / engineMs : 0;
    state.SetLabel("goal: ratio <= 2, print_ms <= 1500");
}
BENCHMARK(PrintAllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PrintTemplatePreparation(benchmark::State &state)
{
    PrintBench b;
    for (auto _ : state) {
        auto pages = std::make_unique<PagePainter>(*b.frame);
        if (!pages->Prepare())
            state.SkipWithError("no template");
        // Emptying silentle again is not part of the preparation.
        state.PauseTiming();
        pages.reset();
        state.ResumeTiming();
    }
    state.SetLabel("template filled with the whole layout");
}
BENCHMARK(PrintTemplatePreparation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

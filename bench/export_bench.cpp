// Export of the 200-page document: to PDF, beside the engine's own paint of
// the same layout into a PDF in the same run (the ratio of the two), and to
// HTML with 50 pictures written beside the file.
#include "common/BenchDocument.h"
#include "common/BenchLayoutFrame.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "engine/view/HtmlView.h"
#include "exchange/export/Export.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPdfWriter>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace mirevo;

namespace {

// One temporary folder shared by every benchmark in the program. The function-local static is made
// on the first call and removed with its contents when the process exits. The database, both
// exports and the engine's own PDF all land in it.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &documentPath()
{
    // The immediately invoked lambda runs once per process. Later calls return the same path
    // without writing the database again, so both benchmarks open the same file.
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("Pages.QWDoc"));
        QString html = bench::bigDocument();
        // QString::replace changes every occurrence of the exact opening body/div text, giving
        // that div the id qwd_comtmplt. If the shared document spells the opening differently,
        // nothing is replaced.
        html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"), QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
        // 50 pictures spread over the document, each a row of its own.
        DocumentWriteData data;
        // The split ignores case and keeps empty parts, so joining with the same separator gives
        // back the original text plus the inserted tags.
        QStringList parts = html.split(QStringLiteral("</P>"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
        // For example, 2,001 parts give a step of 40, so pictures follow parts 0, 40, …, 1960.
        // Fewer than 100 parts give a step of 1, because of the max.
        const int step = std::max<qsizetype>(1, parts.size() / 50);
        // The second bound skips the last part, which comes after the final </P>. With too few
        // paragraphs it also stops short of 50 pictures. The tag number i + 1 and the appended
        // resource stay in step.
        for (int i = 0; i < 50 && i * step < parts.size() - 1; ++i) {
            parts[i * step] += QStringLiteral("<IMG src=\"http://mirevo.invalid/resources/%1.png\">").arg(i + 1);
            // Each picture is a solid 120 by 90 fill whose hue steps by 7 degrees. Picture 1 has
            // hue 0 and picture 50 has hue 343.
            QImage img(120, 90, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            // The PNG is encoded in memory through a QBuffer over the byte array. Nothing reaches
            // disk until the database is written.
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "PNG");
            data.resources.append(DocResource{1, png});
        }
        html = parts.join(QStringLiteral("</P>"));
        // The content starts from the blank template. Only the first editor stream and the top
        // margin note, with its page-number and total-pages spans, are replaced.
        data.content = BlankDocumentContent(true);
        data.content.editorHtml[0] = html;
        data.content.topMarginNote =
            QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");
        WriteDocumentDatabase(p, data);
        return p;
    }();
    return path;
}

// Opens the document in a frame through the OpenDocumentFrame base, on the layout page. The two
// export targets sit in the scratch folder, and every run overwrites them.
struct ExportBench : bench::OpenDocumentFrame {
    QString pdf = scratch().filePath(QStringLiteral("exported.pdf"));
    QString html = scratch().filePath(QStringLiteral("exported.html"));

    ExportBench()
        : OpenDocumentFrame(documentPath(), scratch(), ShowLayoutPage)
    {
    }

    // Paints the frame's layout to a separate PDF through a support helper and returns the
    // milliseconds it took.
    double enginePaintMs() { return bench::EnginePaintToPdfMs(*frame, scratch().filePath(QStringLiteral("engine.pdf")), 600); }
};

// The export is timed by hand. The engine paint runs in the same iteration with timing paused, so
// both see the same layout under the same machine load.
void ExportPdf(benchmark::State &state)
{
    ExportBench b;
    double exportMs = 0, engineMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A failed export marks the benchmark as an error, but the loop and the timing still run
        // to the end.
        if (!b.frame->Part<Exporter>()->ExportPdf(b.pdf))
            state.SkipWithError("the export failed");
        exportMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        engineMs += b.enginePaintMs();
        ++runs;
        state.ResumeTiming();
    }
    state.counters["pages"] = b.pages();
    state.counters["export_ms"] = exportMs / runs;
    state.counters["engine_ms"] = engineMs / runs;
    // The ratio divides summed export time by summed engine time. For example, 2,700 ms against
    // 1,350 ms gives 2.0. It is 0 if the engine time is 0.
    state.counters["ratio"] = engineMs > 0 ? exportMs / engineMs : 0;
    state.SetLabel("goal: ratio <= 2");
}
BENCHMARK(ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Each run exports the open frame to HTML through the converter path.
void ExportHtmlWithPictures(benchmark::State &state)
{
    ExportBench b;
    for (auto _ : state) {
        // Each run writes into a fresh folder, as a first export does.
        state.PauseTiming();
        // The removal is kept out of the timed span, so only the export and its picture writes are
        // measured.
        QDir(scratch().filePath(QStringLiteral("exported_files"))).removeRecursively();
        state.ResumeTiming();
        if (!b.frame->Part<Exporter>()->ExportThroughConverter(b.html))
            state.SkipWithError("the export failed");
    }
    // Counts only the files in exported_files after the last run; subfolders are not counted.
    state.counters["pictures"] = QDir(scratch().filePath(QStringLiteral("exported_files"))).entryList(QDir::Files).size();
    state.SetLabel("goal: <= 1000 ms");
}
BENCHMARK(ExportHtmlWithPictures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// Argument handling and the run itself are left to the shared GUI benchmark runner.
int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

// Saving and loading a large document: 200 pages of mixed Thaana and
// English text with 50 pictures, about 20 MB. The floor is copying the
// same file with cp (and cp followed by fsync, since a save syncs).
#include "common/BenchSavedDocument.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocResourceReader.h"
#include "docframe/docdb/DocumentFileReader.h"
#include "docframe/docdb/DocumentSaver.h"
#include "services/InternalHost.h"
#include "services/LocalPictureRegistry.h"
#include "services/SqliteDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace mirevo;

namespace {

constexpr int PictureCount = 50;
constexpr int PageCount = 200;

// A function-local static, so every benchmark shares one directory, created on first use and
// removed at exit, as QTemporaryDir does by default.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

struct BigDocument {
    QString path;
    QStringList addresses; // the pictures' internal addresses in path
    QString body;

    // Builds a blank document's content and puts the same 200-page HTML, with the given picture
    // addresses, into both editorHtml slots 0 and 1.
    DocumentContent content(const QStringList &pictures) const
    {
        DocumentContent c = BlankDocumentContent(true);
        const QString html = QStringLiteral("<HTML><BODY><DIV id=qwd_comtmplt dir=rtl>") + bench::BenchBodyHtml(pictures, PageCount)
                             + QStringLiteral("</DIV></BODY></HTML>");
        c.editorHtml[0] = html;
        c.editorHtml[1] = html;
        return c;
    }
};

// Each save rewrites the addresses; the bench only needs them to stay valid.
QList<PictureRef> refsFor(QStringList &addresses)
{
    QList<PictureRef> refs;
    for (int i = 0; i < addresses.size(); ++i)
        refs.append(PictureRef{PictureRef::Picture, addresses[i], [&addresses, i](const QString &a) { addresses[i] = a; }});
    return refs;
}

BigDocument &bigDocument()
{
    // Built once on first use: writes the 50 photos, registers each file and saves with the files'
    // URLs as addresses.
    static BigDocument doc = [] {
        BigDocument d;
        d.path = scratch().filePath(QStringLiteral("big.QWDoc"));
        QStringList files;
        for (int i = 0; i < PictureCount; ++i) {
            const QString f = scratch().filePath(QStringLiteral("p%1.jpg").arg(i));
            QFile out(f);
            out.open(QIODevice::WriteOnly);
            out.write(bench::BenchPhoto(i));
            out.close();
            RegisterLocalPicture(f);
            files << QUrl::fromLocalFile(f).toString();
        }
        SaveDocumentRequest r;
        r.target = d.path;
        r.pictures = refsFor(files);
        // The content is built during the save, from `files` captured by reference.
        r.content = [&] { return d.content(files); };
        const SaveDocumentResult res = SaveDocumentFile(r);
        // Every benchmark reads this file, so a failed first save ends the run.
        if (!res.ok)
            qFatal("first save failed: %s", qPrintable(res.detail));
        // Copied only after the save, once the callbacks have replaced the file URLs with the
        // addresses inside the saved document.
        d.addresses = files;
        return d;
    }();
    return doc;
}

void BM_SaveDocument(benchmark::State &state)
{
    BigDocument &doc = bigDocument();
    for (auto _ : state) {
        // A save of an open document: pictures come from the file itself.
        SaveDocumentRequest r;
        r.target = doc.path;
        // The pictures are read from the same file the save writes to.
        r.pictureSource = doc.path;
        r.pictures = refsFor(doc.addresses);
        r.content = [&] { return doc.content(doc.addresses); };
        const SaveDocumentResult res = SaveDocumentFile(r);
        if (!res.ok)
            state.SkipWithError("save failed");
    }
    // Uses the file's size after the last save, times the iteration count.
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
    // In MiB (divided by 1 << 20), not the 1e6 used for megabytes elsewhere.
    state.counters["file_MB"] = double(QFile(doc.path).size()) / (1 << 20);
}

void BM_LoadDocument(benchmark::State &state)
{
    BigDocument &doc = bigDocument();
    for (auto _ : state) {
        // What opening costs: the streams, then every picture as the
        // namespace handler serves it.
        const DocumentReadResult r = ReadDocumentFile(doc.path);
        benchmark::DoNotOptimize(r.content.editorHtml[0].size());
        SqliteDatabase db(doc.path, SqliteDatabase::ReadOnly);
        for (const QString &a : std::as_const(doc.addresses)) {
            // Each picture is read by the addresses left by the latest save, in the same way the
            // namespace handler serves them.
            const auto bytes = ReadDocResource(db, *ParseResourceAddress(a));
            benchmark::DoNotOptimize(bytes->size());
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
}

void copyWithCp(benchmark::State &state, bool sync)
{
    BigDocument &doc = bigDocument();
    const QString copy = scratch().filePath(QStringLiteral("copy.QWDoc"));
    for (auto _ : state) {
        // QProcess::execute waits for cp to exit, so the floor includes starting the process.
        QProcess::execute(QStringLiteral("/bin/cp"), {doc.path, copy});
        if (sync) {
            // The fsync flushes the copy to disk, matching the sync a save does.
            const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
            ::fsync(fd);
            ::close(fd);
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
}

void BM_CopyWithCp(benchmark::State &state) { copyWithCp(state, false); }
void BM_CopyWithCpAndFsync(benchmark::State &state) { copyWithCp(state, true); }

// Wall-clock time, since the copy, the fsync and the disk writes are mostly spent outside this
// process's CPU time.
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCpAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // A QCoreApplication is created before the benchmarks are initialised, and no GUI is set up.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

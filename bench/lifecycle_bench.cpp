// Saving a large document the crash-safe way: 200 pages of mixed Thaana and
// English text with 50 pictures. A save writes the recovery file and then
// copies it over the document, each synced; the floor is cp of the same
// file followed by fsync. FrameSave is the whole Save of an open frame, the
// time the window is blocked.
#include "common/BenchSupport.h"
#include "common/BenchSavedDocument.h"
#include "docframe/FrameParts.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "docframe/lifecycle/SaveProtocol.h"
#include "services/AppFolders.h"
#include "services/LocalPictureRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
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

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

struct BigDocument {
    QString path = scratch().filePath(QStringLiteral("big.QWDoc"));
    QString recovery = scratch().filePath(QStringLiteral("Recovered/big recovery.QWDoc"));
    QStringList addresses;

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
            const QString html = QStringLiteral("<HTML><BODY><DIV id=qwd_comtmplt dir=rtl>")
                                 + bench::BenchBodyHtml(addresses, PageCount) + QStringLiteral("</DIV></BODY></HTML>");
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

void save(benchmark::State &state, bool autosave)
{
    BigDocument &doc = bigDocument();
    for (auto _ : state) {
        const SaveReport r = SaveThroughRecovery(doc.request(autosave ? QString() : doc.path));
        if (r.outcome != SaveOutcome::Saved)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(doc.path).size());
    state.counters["file_MB"] = double(QFile(doc.path).size()) / (1 << 20);
}

void BM_Save(benchmark::State &state) { save(state, false); }
void BM_Autosave(benchmark::State &state) { save(state, true); }

void BM_CopyWithCpAndFsync(benchmark::State &state)
{
    BigDocument &doc = bigDocument();
    const QString copy = scratch().filePath(QStringLiteral("copy.QWDoc"));
    for (auto _ : state) {
        QProcess::execute(QStringLiteral("/bin/cp"), {doc.path, copy});
        const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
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
    for (auto _ : state) {
        frame->Modified = true;
        if (life->Save() != SaveOutcome::Saved)
            state.SkipWithError("save failed");
    }
    life->RemoveFromRecoveryList();
    delete frame;
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWithCpAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

// Copy and paste of the compose editor in a whole frame. Goals: copying 50
// pages of the generated document with 20 pictures (each written out as a
// file) at most 0.3 s; pasting a 1 MB page of 5,000 paragraphs from another
// program at most 0.5 s, and the same content copied inside the program at
// most 0.5 s. Each paste is undone between iterations, untimed.
//
// Measured on the shared 8-core build machine, load average 9-10 (median):
// copy 65-127 ms; foreign paste of 1.07 MB 296-435 ms; the same content
// copied here 710-1230 ms, of which the engine's own Paste command takes
// some 400 ms more than pasting the same fragment through pastit (307 ms).
#include "common/BenchSavedDocument.h"
#include "common/BenchSupport.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/editing/CommandTable.h"
#include "exchange/clipboard/ClipboardPart.h"
#include "services/AppFolders.h"
#include "services/InternalHost.h"
#include "shell/FrameParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace mirevo;

namespace {

constexpr int PageCount = 50;
constexpr int PictureCount = 20;
constexpr int ForeignParagraphs = 5000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeDocument(const QString &name, const QString &body, const QList<DocResource> &resources)
{
    const QString path = scratch().filePath(name);
    DocumentWriteData data;
    data.content = BlankDocumentContent(true);
    data.content.editorHtml[0] =
        QStringLiteral("<HTML><BODY><DIV id=qwd_comtmplt dir=rtl>") + body + QStringLiteral("</DIV></BODY></HTML>");
    data.resources = resources;
    WriteDocumentDatabase(path, data);
    return path;
}

// 50 pages with a picture every fourth page (13) and 7 more beside the
// chapter headings between them: 20 stored pictures.
QString picturesDocument()
{
    QStringList addresses;
    QList<DocResource> resources;
    for (int i = 0; i < PictureCount; ++i) {
        addresses << QStringLiteral("http://%1/resources/%2.jpg").arg(QLatin1String(InternalHost)).arg(i + 1);
        resources << DocResource{1, bench::BenchPhoto(i)};
    }
    QString body = bench::BenchBodyHtml(addresses, PageCount);
    int extra = (PageCount + 3) / 4;
    for (int page = 2; page <= PageCount && extra < PictureCount; page += 4, ++extra) {
        const QString heading = QStringLiteral("<H2 dir=ltr>Chapter %1</H2>").arg(page);
        body.replace(heading, heading + QStringLiteral("<DIV id=imagecover><IMG src=\"%1\"></DIV>").arg(addresses[extra]));
    }
    return writeDocument(QStringLiteral("Pictures.QWDoc"), body, resources);
}

// A page as a browser hands it over: styled paragraphs with inline markup,
// about 1 MB.
QString foreignPage()
{
    QString html = QStringLiteral("<html><head><style>p{margin:0}</style></head><body><!--StartFragment-->");
    for (int i = 0; i < ForeignParagraphs; ++i)
        html += QStringLiteral("<p style=\"font-family: Georgia; color: #333\">Paragraph %1 of the page with "
                               "<b>some</b> <i>markup</i> &amp; text that runs on for a line or so of the "
                               "article, and then a little further, as the lines of a long article do.</p>")
                    .arg(i);
    return html + QStringLiteral("<!--EndFragment--></body></html>");
}

struct Frame {
    std::unique_ptr<TQWDocFrm> frame;
    ComposeEditor *ed = nullptr;
    ClipboardPart *clip = nullptr;

    explicit Frame(const QString &path)
    {
        RecoveredDocsFolder = scratch().filePath(QStringLiteral("Recovered/"));
        SettingsFile = scratch().filePath(QStringLiteral("none.set"));
        UserDataFolder = scratch().filePath(QStringLiteral("user/"));
        QDir().mkpath(UserDataFolder);
        frame.reset(BuildDocFrame());
        frame->resize(1200, 900);
        DocumentLifecycle *life = Lifecycle(*frame);
        QEventLoop wait;
        QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
        life->OpenDocument(path, 'e', false);
        wait.exec();
        ed = frame->Part<ComposeEditor>();
        clip = frame->Part<ClipboardPart>();
    }
    ~Frame()
    {
        if (DocumentLifecycle *life = Lifecycle(*frame))
            life->RemoveFromRecoveryList();
    }
    void selectAll() { ed->ExecEditCommand(engine::CommandId::SelectAll); }
};

void CopyFiftyPagesWithTwentyPictures(benchmark::State &state)
{
    Frame f(picturesDocument());
    f.selectAll();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.clip->CopyAsHtml();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    state.counters["html_kb"] = m ? m->html().size() / 1024.0 : 0;
    state.counters["files"] = m ? m->html().count(QLatin1String("file:///")) : 0;
    bench::ReportPercentiles(state, ms);
}
BENCHMARK(CopyFiftyPagesWithTwentyPictures)->Unit(benchmark::kMillisecond)->Iterations(10);

// Pastes what the clipboard holds into a short document, then undoes it.
void timePastes(benchmark::State &state, Frame &f)
{
    const QString before = f.frame->ComposeRoot()->innerHTML();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.ed->ctpasteClick();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        f.ed->ctundoClick();
        if (f.frame->ComposeRoot()->innerHTML() != before)
            state.SkipWithError("the paste was not undone");
        state.ResumeTiming();
    }
    bench::ReportPercentiles(state, ms);
}

void PasteForeignPageOf5000Paragraphs(benchmark::State &state)
{
    Frame f(writeDocument(QStringLiteral("Short.QWDoc"), QStringLiteral("<P dir=rtl name=parablock>x</P>"), {}));
    const QString page = foreignPage();
    auto *mime = new QMimeData;
    mime->setHtml(page);
    mime->setText(QStringLiteral("text"));
    QGuiApplication::clipboard()->setMimeData(mime);
    state.counters["page_kb"] = page.toUtf8().size() / 1024.0;
    timePastes(state, f);
}
BENCHMARK(PasteForeignPageOf5000Paragraphs)->Unit(benchmark::kMillisecond)->Iterations(10);

void PasteSameContentCopiedHere(benchmark::State &state)
{
    Frame source(writeDocument(QStringLiteral("Short.QWDoc"), QStringLiteral("<P dir=rtl name=parablock>x</P>"), {}));
    auto *mime = new QMimeData;
    mime->setHtml(foreignPage());
    mime->setText(QStringLiteral("text"));
    QGuiApplication::clipboard()->setMimeData(mime);
    source.ed->ctpasteClick();
    source.selectAll();
    source.ed->ctcopyClick();
    Frame f(writeDocument(QStringLiteral("Target.QWDoc"), QStringLiteral("<P dir=rtl name=parablock>x</P>"), {}));
    state.counters["html_kb"] = QGuiApplication::clipboard()->mimeData()->html().toUtf8().size() / 1024.0;
    timePastes(state, f);
}
BENCHMARK(PasteSameContentCopiedHere)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return mirevo::bench::RunGuiBenchmarks(argc, argv);
}

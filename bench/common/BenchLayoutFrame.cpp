/*
 * Saves the generated long document in three variants, opens a document in a full frame whose
 * folders lie in a scratch folder, and paints a frame's layout into a PDF. BigLayoutDocument
 * writes each variant's file on its first call and then only returns the cached path. The
 * OpenDocumentFrame constructor redirects the folders, builds and shows the frame, and blocks
 * until the document has loaded. Only after that does it switch pages. EnginePaintToPdfMs walks
 * the frame's layout pages and paints each one onto its own PDF page.
 */
#include "common/BenchLayoutFrame.h"

#include "common/BenchDocument.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/docdb/BlankTemplates.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"
#include "engine/view/HtmlView.h"
#include "services/AppFolders.h"
#include "shell/FrameParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace mirevo::bench {

QTemporaryDir &BenchScratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &BigLayoutDocument(BigLayoutParts parts)
{
    // There is one cached path per enum value, indexed by int(parts); an empty path means that
    // variant has not been written yet.
    static QString paths[3];
    QString &p = paths[int(parts)];
    if (!p.isEmpty())
        return p;
    const QString folder = BenchScratch().filePath(QString::number(int(parts)));
    QDir().mkpath(folder);
    p = folder + QStringLiteral("/Pages.QWDoc");
    QString html = bigDocument();
    // The opening body tags appear once in the generated document; the replacement places the body
    // inside the compose template DIV, and for PageNumbersAndContents it also puts a contents
    // marker first.
    html.replace(QStringLiteral("<body dir=rtl><div dir=rtl>"),
                 parts == BigLayoutParts::PageNumbersAndContents
                     ? QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl><div toc=true></div>")
                     : QStringLiteral("<body dir=rtl><div id=qwd_comtmplt dir=rtl>"));
    DocumentWriteData data;
    data.content = BlankDocumentContent(true);
    data.content.editorHtml[0] = html;
    // Both page-number variants get the top margin note; BodyOnly leaves it empty.
    if (parts != BigLayoutParts::BodyOnly)
        data.content.topMarginNote =
            QStringLiteral("<P dir=ltr>Page <SPAN id=qwpno>[pageno]</SPAN> of <SPAN id=qwtotpages>[totpages]</SPAN></P>");
    WriteDocumentDatabase(p, data);
    return p;
}

OpenDocumentFrame::OpenDocumentFrame(const QString &docPath, const QTemporaryDir &scratch, Page page)
{
    // The program's folders are pointed into scratch before the frame is built and the document
    // opened.
    RecoveredDocsFolder = scratch.filePath(QStringLiteral("Recovered/"));
    SettingsFile = scratch.filePath(QStringLiteral("none.set"));
    UserDataFolder = scratch.filePath(QStringLiteral("user/"));
    QDir().mkpath(UserDataFolder);
    // Opening the file for writing creates it empty; its contents are not used.
    QFile marker(UserDataFolder + QStringLiteral("layout.mrk"));
    marker.open(QIODevice::WriteOnly);
    frame.reset(BuildDocFrame());
    frame->resize(1200, 900);
    frame->show();
    DocumentLifecycle *life = Lifecycle(*frame);
    QEventLoop wait;
    // The signal is connected before OpenDocument, so a load that finishes at once still ends the
    // wait.
    QObject::connect(life, &DocumentLifecycle::loadFinished, &wait, &QEventLoop::quit);
    life->OpenDocument(docPath, 'e', false);
    wait.exec();
    if (page == ShowLayoutPage)
        frame->ShowPage(TQWDocFrm::PageLayout);
    // Events queued by the load or by the page switch run here, before any caller starts timing.
    QCoreApplication::processEvents();
}

// Delegates to the constructor above, using the cached document and the shared scratch folder.
OpenDocumentFrame::OpenDocumentFrame(BigLayoutParts parts, Page page)
    : OpenDocumentFrame(BigLayoutDocument(parts), BenchScratch(), page)
{
}

OpenDocumentFrame::~OpenDocumentFrame()
{
    if (DocumentLifecycle *life = Lifecycle(*frame))
        life->RemoveFromRecoveryList();
}

int OpenDocumentFrame::pages() const
{
    return int(frame->LayoutState().Pages().size());
}

double EnginePaintToPdfMs(TQWDocFrm &frame, const QString &pdfPath, int dpi)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(pdfPath);
    writer.setResolution(dpi);
    engine::RenderedDocument *r = frame.lay_le->rendered();
    const QSizeF view = r->viewportSize();
    // The viewport is in pixels at 96 per inch and PDF points are 72 per inch, hence the factor
    // 0.75: an 800x1000 view gives a 600x750 pt page.
    writer.setPageSize(QPageSize(QSizeF(view.width() * 0.75, view.height() * 0.75), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    // This maps 96-dpi viewport pixels onto device pixels; at 300 dpi the factor is 3.125.
    p.scale(dpi / 96.0, dpi / 96.0);
    engine::PaintOptions options;
    options.printAspect = true;
    for (const LayoutPage &page : frame.LayoutState().Pages()) {
        // The writer starts with one page, so a new page is added only from the second layout page
        // on.
        if (page.PageIndex > 0)
            writer.newPage();
        // Each page is painted as a viewport-sized window starting at that page's top.
        engine::DocumentPainter(r->layout()).paint(&p, QRectF(0, page.PageTop, view.width(), view.height()), options);
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

} // namespace mirevo::bench

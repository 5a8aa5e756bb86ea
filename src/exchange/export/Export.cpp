/*
 * Builds the Export sheet's buttons and runs each export from the Layout view's document. A
 * button's tag picks a handler, which asks for a target through m_asker and calls ExportText,
 * ExportPdf or ExportThroughConverter. Text and PDF finish within the call. A converter export
 * writes HTML into a Conversion's temporary folder, starts the outside program and finishes in
 * conversionEnded, which the program's finished signal reaches queued. The handlers and
 * ExportThroughConverter return at once while m_busy is set, and m_conversion owns the running job
 * until it ends.
 */
#include "exchange/export/Export.h"

#include "docframe/TQWDocFrm.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "engine/view/ResourceProvider.h"
#include "exchange/export/ExportMarkup.h"
#include "exchange/printing/PagePainter.h"
#include "exchange/printing/PrintPlan.h"
#include "layoutpage/LayoutView.h"
#include "services/AppFolders.h"
#include "services/BusyFlag.h"
#include "services/FileReplacement.h"
#include "services/FileTextHelpers.h"
#include "services/Launchers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirevo {

// Lets callers name the converter variable through Exporter.
const char *const Exporter::ConverterVariable = mirevo::ConverterVariable;

namespace {

// Dynamic property holding each button's Kind value.
const char *const TagProperty = "Tag";

struct ButtonDef {
    const char *name;
    const char *caption;
    int tag;
};
// Buttons appear in this order, and Button and showWorking find them again by these object names;
// the tags are Kind values, so 2 has no button.
const ButtonDef Buttons[] = {
    {"unicodetextexpobtn", QT_TRANSLATE_NOOP("Exporter", "Unicode Text"), Exporter::UnicodeText},
    {"utftextexpobtn", QT_TRANSLATE_NOOP("Exporter", "UTF 8 Text"), Exporter::Utf8Text},
    {"htmlexpobtn", QT_TRANSLATE_NOOP("Exporter", "HTML"), Exporter::Html},
    {"mswordexpobtn", QT_TRANSLATE_NOOP("Exporter", "MS Word"), Exporter::Word},
    {"opendocexpobtn", QT_TRANSLATE_NOOP("Exporter", "Open Document"), Exporter::OpenDocument},
    {"openoffexpobtn", QT_TRANSLATE_NOOP("Exporter", "Open Office"), Exporter::OpenOffice},
    {"latexexpobtn", QT_TRANSLATE_NOOP("Exporter", "Latex"), Exporter::Latex},
    {"pdfexpobtn", QT_TRANSLATE_NOOP("Exporter", "PDF"), Exporter::Pdf},
};

// The converter's type word for a target extension (lower case, with dot).
QString converterType(const QString &ext)
{
    // Both LaTeX extensions give "latex"; an empty answer from ConverterTypeOfExt means the type
    // cannot be exported.
    if (ext == u".latex" || ext == u".tex")
        return QStringLiteral("latex");
    return ConverterTypeOfExt(ext);
}

// Lower case with the dot: "Report.DOCX" gives ".docx"; a name without a suffix gives an empty
// string.
QString extensionOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Exporter::Exporter(TQWDocFrm &frame) : QObject(&frame), FramePart(frame), m_converter(DocumentConverterProgram())
{
    // Default question: a modal save dialog opened in the documents folder. Cancel or an empty
    // selection gives an empty path, which every handler treats as "do nothing".
    m_asker = [this](const FileQuestion &q) {
        QFileDialog dialog(&Frame(), tr("Export"));
        dialog.setObjectName(q.dialogName);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(q.filter);
        dialog.setDefaultSuffix(q.defaultSuffix);
        dialog.setDirectory(DocumentsFolder);
        if (!q.proposedName.isEmpty())
            dialog.selectFile(q.proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

    // Without an Export sheet no buttons exist, but the export methods still work.
    QWidget *sheet = frame.FileActivitySheet(TQWDocFrm::FileActivity::Export);
    if (!sheet)
        return;
    auto *box = new QVBoxLayout;
    // Qt sets a layout only on a widget that has none, so the old one is deleted first.
    if (QLayout *old = sheet->layout())
        delete old;
    sheet->setLayout(box);
    auto *label = new QLabel(tr("Export To Format:"), sheet);
    box->addWidget(label);
    auto *row = new QHBoxLayout;
    box->addLayout(row);
    box->addStretch(1);
    for (const ButtonDef &button : Buttons) {
        auto *b = new QToolButton(sheet);
        b->setObjectName(QLatin1String(button.name));
        b->setText(tr(button.caption));
        b->setProperty(TagProperty, button.tag);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        const int tag = button.tag;
        // Text tags go to the text handler and Pdf to its own; the five remaining tags share
        // htmlexpobtnClick, whose switch picks the filter.
        connect(b, &QToolButton::clicked, this, [this, tag] {
            if (tag == UnicodeText || tag == Utf8Text)
                unicodetextexpobtnClick(tag);
            else if (tag == Pdf)
                pdfexpobtnClick();
            else
                htmlexpobtnClick(tag);
        });
    }
    row->addStretch(1);
    // While the converter runs: "Working" and a way out.
    m_working = new QWidget(sheet);
    m_working->setObjectName(QStringLiteral("exportworking"));
    auto *working = new QHBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->addWidget(new QLabel(tr("Working"), m_working));
    auto *cancel = new QPushButton(tr("Cancel"), m_working);
    cancel->setObjectName(QStringLiteral("exportcancelbtn"));
    connect(cancel, &QPushButton::clicked, this, &Exporter::CancelConversion);
    working->addWidget(cancel);
    working->addStretch(1);
    m_working->hide();
    // Index 2 places the bar after the label and the button row, before the stretch.
    box->insertWidget(2, m_working);
}

// A conversion running: its work folder, its target and the program,
// which goes (stopped, with all it started) before the folder does.
struct Exporter::Conversion {
    // QTemporaryDir fills in the X's and deletes the folder with all its contents on destruction.
    // run is the last member, so it is destroyed first, before the folder goes.
    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/mirevo-export-XXXXXX")};
    QString target, out;
    std::unique_ptr<OutsideProgramRun> run;
};

Exporter::~Exporter() = default;

void Exporter::showWorking(bool on)
{
    if (m_working)
        m_working->setVisible(on);
    // Found by object name under the frame, so the buttons are disabled for exactly as long as the
    // bar shows.
    for (const ButtonDef &button : Buttons)
        if (QToolButton *b = Frame().findChild<QToolButton *>(QLatin1String(button.name)))
            b->setEnabled(!on);
}

void Exporter::CancelConversion()
{
    // The job is not dropped here; it stays in m_conversion until conversionEnded takes it.
    if (m_conversion && m_conversion->run)
        m_conversion->run->cancel();
}

QToolButton *Exporter::Button(Kind kind) const
{
    for (const ButtonDef &button : Buttons)
        if (button.tag == kind)
            return Frame().findChild<QToolButton *>(QLatin1String(button.name));
    return nullptr;
}

QString DocumentFileBaseName(TQWDocFrm &f)
{
    // Example: an unsaved document with an empty title whose body starts "Annual budget for the
    // island" gets "Annual budget f", the first 15 characters, passed through TitleToFileName.
    QString name = QFileInfo(f.File().DocumentPath()).completeBaseName();
    if (name.isEmpty() && f.titletxt)
        name = TitleToFileName(f.titletxt->text().trimmed().left(60));
    if (name.isEmpty() && f.ComposeRoot())
        name = TitleToFileName(f.ComposeRoot()->innerText().simplified().left(15).trimmed());
    if (name.isEmpty())
        name = Exporter::tr("New Document");
    return name;
}

QString Exporter::ask(FileQuestion q)
{
    // This replaces any proposedName the caller set; with no asker the answer is empty, as on
    // Cancel.
    q.proposedName = DocumentFileBaseName(Frame()) + u'.' + q.defaultSuffix;
    return m_asker ? m_asker(q) : QString();
}

void Exporter::fail(const QString &why)
{
    // The general message always comes first, and the reason follows only when there is one.
    Frame().ShowDocMessage(tr("An error occured during processing"));
    if (!why.isEmpty())
        Frame().ShowDocMessage(why);
}

bool Exporter::syncLayout()
{
    TQWDocFrm &f = Frame();
    // Brings the Layout view up to date before it is read. Returns false when there is no layout
    // document or body, and callers then stop with "not ready".
    f.PrepareOutput(FramePart::Output::Export);
    if (LayoutView *layout = f.Part<LayoutView>())
        layout->SyncLayoutView();
    return f.lay_le && f.lay_le->document() && f.lay_le->document()->body();
}

// ---- handlers ----

void Exporter::unicodetextexpobtnClick(int tag)
{
    if (m_busy)
        return;
    const QString target = ask({QStringLiteral("Exportdialog"), tr("Text Files (*.txt)"), QStringLiteral("txt"), {}});
    if (target.isEmpty())
        return;
    Frame().ShowDocMessage(tr("Exporting to Text..."));
    if (ExportText(target, tag == UnicodeText))
        Frame().ShowDocMessage(tr("Done"));
}

void Exporter::htmlexpobtnClick(int tag)
{
    if (m_busy)
        return;
    FileQuestion q;
    q.dialogName = QStringLiteral("SaveDialog1");
    switch (tag) {
    case Html:
        q.filter = tr("HTML Files (*.html *.htm)");
        q.defaultSuffix = QStringLiteral("html");
        break;
    case Word:
        q.filter = tr("Word Files (*.docx *.doc)");
        q.defaultSuffix = QStringLiteral("docx");
        break;
    case OpenDocument:
        q.filter = tr("Open Document Files (*.odt)");
        q.defaultSuffix = QStringLiteral("odt");
        break;
    case OpenOffice:
        q.filter = tr("Open Office Writer Files (*.sxw)");
        q.defaultSuffix = QStringLiteral("sxw");
        break;
    case Latex:
        q.filter = tr("LaTex Files (*.latex *.tex)");
        q.defaultSuffix = QStringLiteral("latex");
        break;
    default:
        return;
    }
    Frame().ShowDocMessage(tr("Select file to export to"));
    const QString target = ask(q);
    if (target.isEmpty())
        return;
    Frame().ShowDocMessage(tr("Working"));
    ExportThroughConverter(target);
}

void Exporter::pdfexpobtnClick()
{
    if (m_busy)
        return;
    const QString target = ask({QStringLiteral("Exportdialog"), tr("PDF Files (*.pdf)"), QStringLiteral("pdf"), {}});
    if (target.isEmpty())
        return;
    Frame().ShowDocMessage(tr("Working"));
    if (ExportPdf(target))
        Frame().ShowDocMessage(tr("Done"));
}

// ---- exports ----

bool Exporter::ExportText(const QString &target, bool utf16)
{
    BusyFlag busy(m_busy);
    if (!syncLayout()) {
        fail(tr("The layout of the document is not ready"));
        return false;
    }
    const QString text = Frame().lay_le->document()->body()->innerText();
    QByteArray bytes;
    if (utf16) {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        // The bytes FF FE lead as the UTF-16LE byte-order mark; the UTF-8 branch writes no mark.
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(encoder(text));
    } else {
        bytes = text.toUtf8();
    }
    QString why;
    // The reason for a failed replacement comes back in why and is shown under the general
    // message.
    if (!ReplaceFileContents(target, bytes, &why)) {
        fail(why);
        return false;
    }
    emit exported(target);
    return true;
}

bool Exporter::writeHtml(const QString &htmlFile, bool forConverter, QString *why)
{
    TQWDocFrm &f = Frame();
    // The live layout document is parsed again from its root's inner HTML, so no export step
    // touches it.
    engine::Document *live = f.lay_le->document();
    std::unique_ptr<engine::Document> copy =
        engine::Document::fromHtml(QStringLiteral("<HTML>") + live->documentElement()->innerHTML() + QStringLiteral("</HTML>"));
    // The converter numbers every list 1, 2, 3: its lists carry their own
    // markers as text.
    if (forConverter)
        ListCoversAsMarkedParagraphs(*copy);
    else
        ConvertListCovers(*copy, f.File().IsRtl());

    std::shared_ptr<engine::ResourceProvider> provider = f.lay_le->resourceProvider();
    // Document pictures come from the layout's resource provider. A missing provider, an unfound
    // resource or empty data gives nullopt, and that picture's address is then left as it is.
    auto docPictures = [provider](const QString &address) -> std::optional<QByteArray> {
        if (!provider)
            return std::nullopt;
        engine::ResourceProvider::Resource r = provider->fetch(QUrl(address));
        if (!r.found || r.data.isEmpty())
            return std::nullopt;
        return r.data;
    };
    const QFileInfo info(htmlFile);
    // Pictures go to "<base>_files" beside the HTML file; for a converter run that folder is
    // inside the work folder.
    ExportPictures pictures(info.absolutePath(), info.completeBaseName() + QStringLiteral("_files"), docPictures);
    QString css;
    // When there is a layout style sheet, its text is the source of url()s rather than the sheet
    // element's own text.
    if (engine::StyleSheet *sheet = f.LayoutState().LayoutStyleSheet())
        css = sheet->cssText();
    // Discard removes every picture file written so far for this export.
    if (!pictures.RelocateAll(*copy, css, why)) {
        pictures.Discard();
        return false;
    }

    QString title = f.titletxt ? f.titletxt->text() : QString();
    CleanForExport(*copy, title);
    // Only the converter's copy gets class rules copied into style attributes and explicit rtl
    // styles; the HTML file keeps its style sheet.
    if (forConverter) {
        InlineClassFormatting(*copy);
        AddDirectionStyles(*copy);
    }
    // A failed write also discards the pictures, so no "_files" folder is left without its HTML.
    if (!ReplaceFileContents(htmlFile, ExportHtmlBytes(*copy, forConverter), why)) {
        pictures.Discard();
        return false;
    }
    return true;
}

bool Exporter::startConversion(const QString &target, QString *why)
{
    const QString ext = extensionOf(target);
    const QString type = converterType(ext);
    // An empty type stops the export before any folder or file is made.
    if (type.isEmpty()) {
        *why = tr("Can't export to files of the type \"%1\"").arg(ext);
        return false;
    }
    // A missing or non-executable converter is also caught before the work folder exists.
    if (m_converter.isEmpty() || !QFileInfo(m_converter).isExecutable()) {
        *why = tr("The converter abiword is not installed");
        return false;
    }
    auto job = std::make_unique<Conversion>();
    if (!job->work.isValid()) {
        *why = tr("Could not make a work folder: %1").arg(job->work.errorString());
        return false;
    }
    // Fixed names are enough because each conversion has its own folder: cwork.htm goes in, and
    // cwork plus the target's extension comes out, such as cwork.docx.
    const QString html = job->work.filePath(QStringLiteral("cwork.htm"));
    if (!writeHtml(html, true, why))
        return false;
    job->target = target;
    job->out = job->work.filePath(QStringLiteral("cwork") + ext);
    job->run = std::make_unique<OutsideProgramRun>();
    // The arguments are passed as a list: --to=<type>, then -o with the output path, then the HTML
    // input.
    job->run->setProgram(m_converter, {QStringLiteral("--to=") + type, QStringLiteral("-o"), job->out, html});
    job->run->setWorkingFolder(job->work.path());
    job->run->setTimeLimit(m_timeLimitMs);
    job->run->setOutputDiscarded(true);
    // Queued: the end is handled once the start has returned.
    connect(job->run.get(), &OutsideProgramRun::finished, this, &Exporter::conversionEnded, Qt::QueuedConnection);
    // The job is stored before start, so Converting is already true and Cancel has a run to reach.
    m_conversion = std::move(job);
    showWorking(true);
    m_conversion->run->start();
    return true;
}

void Exporter::conversionEnded()
{
    // Once the job has been taken, a later call does nothing.
    if (!m_conversion)
        return;
    // Moving the job into a local means the program and the work folder go when this function
    // returns, after the output has been read.
    const std::unique_ptr<Conversion> job = std::move(m_conversion);
    showWorking(false);
    const RunStatus status = job->run->status();
    const int code = job->run->exitCode();
    QString why;
    bool ok = false;
    // A cancel shows only its own message, calls no fail and emits no exported.
    if (status == RunStatus::Cancelled) {
        m_busy = false;
        Frame().ShowDocMessage(tr("Export cancelled"));
        emit exportEnded(false);
        return;
    }
    if (status == RunStatus::TimedOut) {
        // Example: the default limit of 120000 ms reads "120 seconds".
        why = tr("The converter did not finish within %1 seconds").arg(m_timeLimitMs / 1000.0);
    } else if (status != RunStatus::Finished || code != 0) {
        why = tr("The converter failed");
    } else {
        // A missing or empty output counts as a failure even when the exit code is 0.
        const QByteArray bytes = readAll(job->out);
        if (bytes.isEmpty())
            why = tr("The converter wrote nothing");
        else
            ok = ReplaceFileContents(job->target, bytes, &why);
    }
    endExport(job->target, ok, why);
}

void Exporter::endExport(const QString &target, bool ok, const QString &why)
{
    // Every converter export ends here and clears the m_busy set in ExportThroughConverter;
    // exportEnded is emitted whether or not it succeeded.
    m_busy = false;
    if (ok) {
        Frame().ShowDocMessage(tr("Done"));
        emit exported(target);
    } else {
        fail(why);
    }
    emit exportEnded(ok);
}

bool Exporter::ExportThroughConverter(const QString &target)
{
    if (m_busy)
        return false;
    // Set by hand because a started conversion outlives this call; every path that starts no
    // conversion clears it through endExport.
    m_busy = true;
    if (!syncLayout()) {
        endExport(target, false, tr("The layout of the document is not ready"));
        return false;
    }
    const QString ext = extensionOf(target);
    QString why;
    // HTML needs no converter: it is written straight to the target, with its pictures beside it.
    if (ext == u".html" || ext == u".htm") {
        const bool ok = writeHtml(target, false, &why);
        endExport(target, ok, why);
        return ok;
    }
    if (!startConversion(target, &why)) {
        endExport(target, false, why);
        return false;
    }
    // True means only that the run started; the result arrives later through exportEnded.
    return true;
}

bool Exporter::ExportPdf(const QString &target)
{
    BusyFlag busy(m_busy);
    if (!syncLayout()) {
        fail(tr("The layout of the document is not ready"));
        return false;
    }
    TQWDocFrm &f = Frame();
    PagePainter pages(f);
    if (!pages.Prepare()) {
        fail(pages.Error());
        return false;
    }
    // The PDF is painted into a replacement file, and the target is touched only by commit.
    FileReplacement replacement(target);
    QString why;
    if (!replacement.create(&why)) {
        fail(why);
        return false;
    }
    bool painted = false;
    {
        // The writer lives in this block, so it is gone before the file's size is checked and the
        // file committed.
        QPdfWriter writer(replacement.path());
        writer.setPageLayout(PaperLayout(pages.PageSetup()));
        // 600 dots per inch; the same resolution on both axes gives PageTransform its scale from
        // page units to device pixels.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Mirevo"));
        writer.setTitle(f.titletxt ? f.titletxt->text() : QString());
        QPainter painter;
        if (painter.begin(&writer)) {
            painted = true;
            const QTransform toDevice = PageTransform(QPointF(0, 0), writer.resolution(), writer.resolution());
            for (int i = 0; i < pages.PageCount(); ++i) {
                // Every page after the first needs newPage; if it fails, painting stops and the
                // export fails.
                if (i > 0 && !writer.newPage()) {
                    painted = false;
                    break;
                }
                pages.PaintPage(painter, i, toDevice);
            }
            // painted also requires that end succeeds.
            painted = painter.end() && painted;
        }
    }
    // An empty file counts as a failure even when painting reported success.
    if (!painted || QFileInfo(replacement.path()).size() == 0) {
        fail(tr("Could not write the PDF file"));
        return false;
    }
    if (!replacement.commit(&why)) {
        fail(why);
        return false;
    }
    emit exported(target);
    return true;
}

} // namespace mirevo

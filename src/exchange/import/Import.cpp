/*
 * Imports a file into a frame that holds no document yet and makes it a new document there.
 * ImportFile records the path and extension, then ConvertAndLoad either reads HTML and text files
 * at once or copies the file into a private temporary folder and starts the converter without
 * waiting. When the converter finishes, converted checks its status and output, and sourceRead
 * turns bytes into text or document markup and picks the direction. openTemplate opens the blank
 * template of that direction, and the frame's loadFinished triggers insert, which pastes the
 * result. m_busy blocks a second import while one runs, and each error branch ends in fail, which
 * clears the work folder and the run.
 */
#include "exchange/import/Import.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "exchange/import/ImportMarkup.h"
#include "services/AppFolders.h"
#include "services/Launchers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace mirevo {

namespace {

QString extensionOf(const QString &path)
{
    // "Report.DOCX" gives ".docx"; a name without a suffix gives an empty string, which no direct
    // extension matches, so such a file goes to the converter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

QString workParent()
{
    // ConvertAndLoad appends the folder template straight to this, so the result must end in a
    // separator.
    return UserConverterFolder.isEmpty() ? QDir::tempPath() + u'/' : UserConverterFolder;
}

} // namespace

Importer::Importer(TQWDocFrm &frame) : QObject(&frame), FramePart(frame), m_converter(DocumentConverterProgram()) {}

Importer::~Importer() = default;

bool Importer::IsReadDirectly(const QString &ext)
{
    return ext == u".html" || ext == u".htm" || IsTextExtension(ext);
}

bool Importer::IsTextExtension(const QString &ext)
{
    return ext == u".txt" || ext == u".text";
}

QString Importer::WorkFolder() const
{
    return m_work ? m_work->path() : QString();
}

void Importer::ImportFile(const QString &path)
{
    // A second call while busy is dropped, and no signal follows for it.
    if (m_busy)
        return;
    m_busy = true;
    m_path = path;
    m_ext = extensionOf(path);
    m_result.clear();
    ConvertAndLoad(path);
}

void Importer::ConvertAndLoad(const QString &path)
{
    Frame().ShowDocMessage(tr("Working"));
    if (IsReadDirectly(m_ext)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(tr("the file could not be read (%1)").arg(f.errorString()));
            return;
        }
        sourceRead(f.readAll(), path);
        return;
    }

    // Checked before any work folder exists, so a missing converter leaves nothing on disk.
    if (m_converter.isEmpty() || !QFileInfo(m_converter).isExecutable()) {
        fail(tr("the converter abiword is not installed"));
        return;
    }
    // A folder of this import alone: another tab may be converting too.
    QDir().mkpath(workParent());
    m_work = std::make_unique<QTemporaryDir>(workParent() + QStringLiteral("import-XXXXXX"));
    if (!m_work->isValid()) {
        const QString why = m_work->errorString();
        m_work.reset();
        fail(tr("no work folder could be made (%1)").arg(why));
        return;
    }
    // The copy keeps the source extension; the converter writes coutput.htm into the same folder.
    const QString input = m_work->filePath(QStringLiteral("coutput") + m_ext);
    if (!QFile::copy(path, input)) {
        fail(tr("the file could not be read"));
        return;
    }
    // The run's parent is this; m_run is a QPointer, so it reads null once the run is gone.
    auto *run = new OutsideProgramRun(this);
    m_run = run;
    run->setProgram(m_converter, {QStringLiteral("--to=html"), QStringLiteral("-o"),
                                  m_work->filePath(QStringLiteral("coutput.htm")), input});
    run->setWorkingFolder(m_work->path());
    run->setTimeLimit(m_timeLimitMs);
    connect(run, &OutsideProgramRun::finished, this, &Importer::converted);
    run->start();
}

void Importer::converted()
{
    OutsideProgramRun *run = m_run;
    // After fail or finishWork has cleared things, a late finished signal does nothing.
    if (!run || !m_work)
        return;
    // deleteLater because this slot runs inside the run's own finished signal; m_run is cleared so
    // finishWork won't delete it again.
    run->deleteLater();
    m_run = nullptr;
    switch (run->status()) {
    case RunStatus::Finished:
        if (run->exitCode() != 0) {
            fail(tr("the converter failed (exit code %1)").arg(run->exitCode()));
            return;
        }
        break;
    case RunStatus::TimedOut:
        // Whole seconds by integer division: 120000 ms shows 120, 1500 ms shows 1.
        fail(tr("the converter did not finish within %1 seconds").arg(m_timeLimitMs / 1000));
        return;
    case RunStatus::NotStarted:
        fail(tr("the converter could not be started"));
        return;
    default:
        fail(tr("the converter stopped unexpectedly"));
        return;
    }
    const QString output = m_work->filePath(QStringLiteral("coutput.htm"));
    QFile f(output);
    // An unreadable output counts as empty and fails as "wrote nothing".
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.trimmed().isEmpty()) {
        fail(tr("the converter wrote nothing"));
        return;
    }
    if (!LooksLikeHtml(bytes)) {
        fail(tr("the converter's result is not HTML"));
        return;
    }
    sourceRead(bytes, output);
}

void Importer::sourceRead(const QByteArray &bytes, const QString &file)
{
    bool rightToLeft = false;
    if (IsTextExtension(m_ext)) {
        m_result = DecodeImportedText(bytes);
        rightToLeft = ImportIsRightToLeft(QStringView(m_result));
    } else {
        // The file is the base URL, so relative picture addresses resolve against the folder the
        // HTML came from.
        const auto doc = engine::Document::fromHtml(DecodeImportedHtml(bytes), QUrl::fromLocalFile(file));
        engine::Element *body = doc ? doc->body() : nullptr;
        if (!body) {
            fail(tr("the file holds no HTML document"));
            return;
        }
        rightToLeft = ImportIsRightToLeft(body);
        // Pictures are copied out of the work folder here.
        ConvertImportedDom(body, m_result, 1, {rightToLeft, file});
    }
    // The work folder goes only after ConvertImportedDom has copied the pictures out of it.
    finishWork();
    openTemplate(rightToLeft);
}

void Importer::openTemplate(bool rightToLeft)
{
    TQWDocFrm &f = Frame();
    DocumentLifecycle *life = Lifecycle(f);
    if (!life) {
        fail(tr("the document frame can't open documents"));
        return;
    }
    QString plate = BlankTemplatePath(rightToLeft);
    // Right-to-left falls back to the language pack's template, then to the left-to-right blank
    // with a warning.
    if (rightToLeft && !QFileInfo::exists(plate)) {
        plate = CommonDataFolder + QStringLiteral("langpacks/Right to Left.QWPlate");
        if (!QFileInfo::exists(plate)) {
            plate = BlankTemplatePath(false);
            f.ShowDocMessage(tr("Right to left template is missing"));
            f.ShowDocMessage(tr("Some functions may not work"));
        }
    }
    if (!QFileInfo::exists(plate)) {
        fail(tr("the blank document template is missing"));
        return;
    }
    // Connected before opening so a loadFinished sent during OpenDocument still reaches insert;
    // single-shot so later loads don't insert again.
    connect(life, &DocumentLifecycle::loadFinished, this, &Importer::insert, Qt::SingleShotConnection);
    bool opened = false;
    try {
        opened = life->OpenDocument(plate, 'i', false);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened) {
        // Without this, a later load of the frame would run insert.
        disconnect(life, &DocumentLifecycle::loadFinished, this, &Importer::insert);
        fail(tr("the blank document template could not be opened"));
    }
}

void Importer::insert()
{
    // Loads that arrive after a failure or a finished import are ignored.
    if (!m_busy)
        return;
    TQWDocFrm &f = Frame();
    ComposeEditor *editor = f.Part<ComposeEditor>();
    if (!editor || !f.ComposeRoot()) {
        fail(tr("the new document could not be made"));
        return;
    }
    // Closing the undo step before and after makes the whole insertion one undo step.
    editor->CloseUndoStep();
    if (IsTextExtension(m_ext))
        editor->InsertPlainText(m_result);
    else
        // The line breaks between the elements only lay the markup out; in a
        // paste they would be text of the paragraph the caret stands in.
        editor->pastit(m_result.remove(QStringLiteral("\r\n")));
    editor->CloseUndoStep();
    m_result.clear();
    m_busy = false;
    f.ShowDocMessage(tr("Done"));
    emit importDone();
}

void Importer::fail(const QString &reason)
{
    finishWork();
    m_result.clear();
    m_busy = false;
    const QString message = tr("Could not import %1: %2").arg(QFileInfo(m_path).fileName(), reason);
    Frame().ShowDocMessage(message);
    emit importFailed(message);
}

void Importer::finishWork()
{
    // The run is deleted at once here; m_run is cleared first so converted ignores it.
    if (OutsideProgramRun *run = m_run) {
        m_run = nullptr;
        delete run;
    }
    m_work.reset();
}

} // namespace mirevo

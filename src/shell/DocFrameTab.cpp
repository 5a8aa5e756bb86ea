/*
 * Wraps a TQWDocFrm as a document tab that the host's tab set can open, save, close and title,
 * forwarding each call to the frame or its lifecycle object. The constructor wires the lifecycle's
 * requests to the host: opening new tabs, asking whether a path is open elsewhere, closing and
 * saved notices. The object is a QObject child of its frame, so it is destroyed with it; each
 * method checks m_frame first.
 */
#include "shell/DocFrameTab.h"

#include "shell/FrameParts.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "exchange/import/Import.h"
#include "shell/TQWHost.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace mirevo {

DocFrameTab::DocFrameTab(TQWDocFrm *frame) : QObject(frame), m_frame(frame)
{
    DocumentLifecycle *life = Lifecycle(*frame);
    if (!life)
        return;
    // Queued: each request is acted on after the click that made it.
    connect(life, &DocumentLifecycle::openInNewTab, this,
            [this](const QString &path, char kind) {
                if (DocumentTabs *tabs = hostDocumentTabs())
                    tabs->OpenDocumentTab(path, kind, false, m_frame);
            },
            Qt::QueuedConnection);
    // Lets the lifecycle ask whether a path is open in a tab other than this frame; with no host
    // tab set the answer is false.
    life->SetOpenElsewhereCheck([this](const QString &path) {
        DocumentTabs *tabs = hostDocumentTabs();
        return tabs && tabs->isOpenInAnotherTab(path, m_frame);
    });
    connect(life, &DocumentLifecycle::closeTabRequested, this, [this] {
        if (QWHost && m_frame)
            QWHost->CloseTabDeferred(m_frame);
    });
    connect(life, &DocumentLifecycle::documentSaved, this, [this] {
        if (QWHost && m_frame)
            QWHost->DocumentSaved(m_frame);
    });
}

DocumentTab *DocFrameTab::Make()
{
    TQWDocFrm *frame = BuildDocFrame();
    // Built hidden and on the compose page; showing it is left to whoever places the tab.
    frame->setVisible(false);
    frame->ShowPage(TQWDocFrm::PageCompose);
    return new DocFrameTab(frame);
}

QWidget *DocFrameTab::widget() const { return m_frame; }

bool DocFrameTab::OpenDocument(const QString &path, char kind, bool recovered)
{
    if (!m_frame)
        return false;
    // Qualified because the unqualified name would find this member instead of the free function
    // that opens the file into the frame.
    return mirevo::OpenDocument(*m_frame, path, kind, recovered);
}

bool DocFrameTab::openedBlankInstead() const
{
    // A document the frame could not read opens as a new blank one.
    return m_frame && m_frame->File().OpenKind() == TQWHost::OpenDocumentKind
           && m_frame->File().DocumentPath().isEmpty();
}

void DocFrameTab::ImportFile(const QString &path)
{
    Importer *importer = m_frame ? m_frame->Part<Importer>() : nullptr;
    if (!importer) {
        if (DocumentTabs *tabs = hostDocumentTabs())
            tabs->importFailed(m_frame, QStringLiteral("Could not import %1: importing is not available")
                                            .arg(QFileInfo(path).fileName()));
        return;
    }
    // Failures reach the host tab set with this frame both when no importer part exists and when
    // the importer reports one later.
    connect(importer, &Importer::importFailed, this, [this](const QString &message) {
        if (DocumentTabs *tabs = hostDocumentTabs())
            tabs->importFailed(m_frame, message);
    });
    importer->ImportFile(path);
}

QString DocFrameTab::DocumentPath() const { return m_frame ? m_frame->File().DocumentPath() : QString(); }

QStringList DocFrameTab::documentFiles() const
{
    if (!m_frame)
        return {};
    QStringList files{m_frame->File().DocumentPath(), m_frame->File().RecoveryPath()};
    if (const DocumentLifecycle *life = Lifecycle(*m_frame); life && life->IsRecoveredOpen())
        files << m_frame->File().OpenedPath();
    // Empty paths are dropped, so a new unsaved document without a recovery file gives an empty
    // list.
    files.removeAll(QString());
    return files;
}

QString DocFrameTab::documentTitle() const
{
    const QString title = m_frame && m_frame->titletxt ? m_frame->titletxt->text().trimmed() : QString();
    // The title field wins; when it is empty the file name loses its last suffix, e.g.
    // "notes.v2.mrv" gives "notes.v2".
    return title.isEmpty() ? QFileInfo(DocumentPath()).completeBaseName() : title;
}

bool DocFrameTab::isModified() const { return m_frame && m_frame->Modified(); }

void DocFrameTab::prepareClose()
{
    if (!m_frame)
        return;
    // Without a lifecycle nothing writes the document, so nothing needs to
    // stop writing.
    if (DocumentLifecycle *life = Lifecycle(*m_frame))
        life->PrepareClose();
}

DocumentSaveResult DocFrameTab::save()
{
    if (!m_frame)
        return DocumentSaveResult::Failed;
    switch (SaveDocument(*m_frame)) {
    case SaveOutcome::Saved:
        return DocumentSaveResult::Saved;
    case SaveOutcome::Cancelled:
        return DocumentSaveResult::Cancelled;
    case SaveOutcome::Failed:
        break;
    }
    // Any outcome not matched above counts as failed.
    return DocumentSaveResult::Failed;
}

void DocFrameTab::RemoveFromRecoveryList()
{
    // Qualified for the same reason as in OpenDocument().
    if (m_frame)
        mirevo::RemoveFromRecoveryList(*m_frame);
}

} // namespace mirevo

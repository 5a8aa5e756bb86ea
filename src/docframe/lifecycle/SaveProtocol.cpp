#include "docframe/lifecycle/SaveProtocol.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace mirevo {

QString CouldNotSaveMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not save to %1: %2").arg(path, reason);
}

namespace {

QString reasonOf(const QString &error, const QString &detail) { return detail.isEmpty() ? error : detail; }

void makePrivate(const QString &path, bool folder)
{
    ::chmod(QFile::encodeName(path).constData(), folder ? 0700 : 0600);
}

} // namespace

SaveReport SaveThroughRecovery(const SaveThroughRecoveryRequest &request)
{
    SaveReport report;
    const QString &recovery = request.recoveryPath;
    if (recovery.isEmpty()) {
        report.message = CouldNotSaveMessage(request.documentPath, QStringLiteral("No recovery file"));
        return report;
    }
    // The recovered-documents folder is the program's own: it comes back
    // when something removed it.
    const QString folder = QFileInfo(recovery).absolutePath();
    if (!QDir().mkpath(folder)) {
        report.message = CouldNotSaveMessage(recovery, QStringLiteral("The folder %1 can't be made").arg(folder));
        return report;
    }
    if (request.privateRecovery)
        makePrivate(folder, true);

    SaveDocumentRequest doc = request.document;
    doc.target = recovery;
    const SaveDocumentResult written = SaveDocumentFile(doc);
    report.problems = written.problems;
    if (!written.ok) {
        report.message = CouldNotSaveMessage(recovery, reasonOf(written.error, written.detail));
        return report;
    }
    report.recoveryWritten = true;
    if (request.privateRecovery)
        makePrivate(recovery, false);

    if (!request.documentPath.isEmpty()) {
        try {
            CopyDocumentFile(recovery, request.documentPath);
        } catch (const DocFileError &e) {
            report.message = CouldNotSaveMessage(request.documentPath, reasonOf(e.message(), e.detail()));
            return report;
        }
    }
    report.outcome = SaveOutcome::Saved;
    return report;
}

} // namespace mirevo

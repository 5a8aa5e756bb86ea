#include "docframe/lifecycle/SaveProtocol.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace mirevo {

QString CouldNotSaveMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not save to %1: %2").arg(path, reason);
}

namespace {

QString reasonOf(const QString &error, const QString &detail) { return detail.isEmpty() ? error : detail; }

void failed(SaveReport &report, const QString &path, const QString &reason)
{
    report.outcome = SaveOutcome::Failed;
    report.failedPath = path;
    report.reason = reason;
    report.message = CouldNotSaveMessage(path, reason);
}

void makePrivate(const QString &path, bool folder)
{
    ::chmod(QFile::encodeName(path).constData(), folder ? 0700 : 0600);
}

void sameModificationTime(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0);
}

} // namespace

QString RecoveryFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder is set for recovery copies");
    // The recovered-documents folder is the program's own: it comes back
    // when something removed it.
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 can't be made").arg(folder);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("The folder %1 can't be written").arg(folder);
    return {};
}

SaveReport SaveThroughRecovery(const SaveThroughRecoveryRequest &request)
{
    SaveReport report;
    const QString &recovery = request.recoveryPath;
    const QString folder = recovery.isEmpty() ? QString() : QFileInfo(recovery).absolutePath();
    report.recoveryUnavailable = RecoveryFolderProblem(folder);
    if (!report.recoveryUnavailable.isEmpty() && request.documentPath.isEmpty()) {
        failed(report, recovery.isEmpty() ? QStringLiteral("the recovery file") : recovery, report.recoveryUnavailable);
        return report;
    }
    const bool withRecovery = report.recoveryUnavailable.isEmpty();
    if (withRecovery && request.privateRecovery)
        makePrivate(folder, true);

    SaveDocumentRequest doc = request.document;
    auto writeRecovery = [&] {
        doc.target = recovery;
        const SaveDocumentResult written = SaveDocumentFile(doc);
        report.problems = written.problems;
        if (!written.ok)
            return written;
        report.recoveryWritten = true;
        report.currentFile = recovery;
        if (request.privateRecovery)
            makePrivate(recovery, false);
        return written;
    };

    if (request.documentPath.isEmpty()) {
        const SaveDocumentResult written = writeRecovery();
        if (!written.ok) {
            failed(report, recovery, reasonOf(written.error, written.detail));
            return report;
        }
        report.outcome = SaveOutcome::Saved;
        return report;
    }

    // The new state is written once, into a new file beside the document
    // that is synced, checked and renamed over it; the old document stays
    // whole until that rename.
    doc.target = request.documentPath;
    const SaveDocumentResult saved = SaveDocumentFile(doc);
    report.problems = saved.problems;
    if (!saved.ok) {
        failed(report, request.documentPath, reasonOf(saved.error, saved.detail));
        // The work is kept in the recovery file instead.
        if (withRecovery) {
            doc = request.document;
            writeRecovery();
        }
        return report;
    }
    report.outcome = SaveOutcome::Saved;
    report.currentFile = request.documentPath;
    if (!withRecovery)
        return report;
    // The recovery file becomes the same file: a second name where the
    // file system allows (a protected document's copy must stay private),
    // else a copy made the same crash-safe way.
    if (!request.privateRecovery && LinkDocumentFile(request.documentPath, recovery)) {
        report.recoveryWritten = true;
        report.currentFile = recovery;
        return report;
    }
    try {
        CopyDocumentFile(request.documentPath, recovery);
        // Written after the document, the copy must still not look newer
        // than it: a newer recovery file is offered as unsaved work.
        sameModificationTime(request.documentPath, recovery);
        report.recoveryWritten = true;
        report.currentFile = recovery;
        if (request.privateRecovery)
            makePrivate(recovery, false);
    } catch (const DocFileError &e) {
        // The document is saved; the recovery file is older than it and is
        // never offered in its place.
        report.problems.append(CouldNotSaveMessage(recovery, reasonOf(e.message(), e.detail())));
    }
    return report;
}

} // namespace mirevo

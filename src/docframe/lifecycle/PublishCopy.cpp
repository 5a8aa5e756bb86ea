/*
 * Makes a published copy of a saved document. IsSameFile first refuses a target that is the
 * document itself. The document is then copied into a private temporary folder, where the chosen
 * streams are deleted with secure_delete on and the file is rebuilt by VACUUM. Only a draft that
 * passes SQLite's integrity check is copied to target. Errors from the file copy or from SQLite
 * come back as the result's message, not as an exception, and the QTemporaryDir removes the
 * draft's folder when it leaves scope.
 */
#include "docframe/lifecycle/PublishCopy.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/docdb/DocumentFileWriter.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace mirevo {

bool IsSameFile(const QString &a, const QString &b)
{
    // A plain comparison of absolute paths comes first. canonicalFilePath resolves links but is
    // empty for a path that does not exist, so a missing target can never match through it.
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

PublishResult PublishDocumentCopy(const QString &documentPath, const QString &target, const PublishOptions &options)
{
    PublishResult result;
    if (IsSameFile(documentPath, target)) {
        result.message = QStringLiteral("A document can't be published over its own file");
        return result;
    }
    // The copy is cut down in a private folder, then put in place whole.
    QTemporaryDir work(TempFolder.isEmpty() ? QDir::tempPath() + QStringLiteral("/mirevo-publish")
                                            : TempFolder + QStringLiteral("publish"));
    // QTemporaryDir adds a random part to the template, so two publishes running at once work in
    // different folders.
    if (!work.isValid()) {
        result.message = QStringLiteral("No temporary folder: %1").arg(work.errorString());
        return result;
    }
    const QString draft = work.filePath(QStringLiteral("published.QWDoc"));
    try {
        CopyDocumentFile(documentPath, draft);
        {
            // The database lives in its own scope, so its handle is closed before the draft is
            // copied out to target.
            SqliteDatabase db(draft, SqliteDatabase::ReadWrite);
            db.exec(QStringLiteral("PRAGMA secure_delete=ON;"));
            // One prepared statement serves both deletes; reset lets it be bound and run a second
            // time.
            SqliteStatement del(db, QStringLiteral("delete from docstreams where rectype=?;"));
            if (options.removeResearch) {
                del.reset();
                del.bind(1, DocStream::ResearchAddresses).exec();
            }
            if (options.removePlanning) {
                del.reset();
                del.bind(1, DocStream::PlanData).exec();
            }
            // VACUUM rewrites the whole file, so no pages freed by the deletes remain in it. The
            // integrity check then guards the rebuilt draft before it reaches target.
            db.exec(QStringLiteral("VACUUM;"));
            const QVariant ok = db.scalar(QStringLiteral("PRAGMA integrity_check"));
            if (ok.toString() != QLatin1String("ok"))
                throw DocFileError(QStringLiteral("Publish failed"), ok.toString());
        }
        CopyDocumentFile(draft, target);
    } catch (const DocFileError &e) {
        // The detail, when there is one, is the more specific text; for a failed check it is what
        // integrity_check returned.
        result.message = e.detail().isEmpty() ? e.message() : e.detail();
        return result;
    } catch (const SqliteError &e) {
        result.message = e.message();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace mirevo

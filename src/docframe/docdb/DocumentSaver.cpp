/*
 * Runs one save as a fixed sequence: it plans the pictures, reads the attachments to carry over,
 * rewrites the editors' picture addresses, asks for the content and thumbnail, and writes the
 * database. A failure before the rewrite returns early with an error and a detail. A failure while
 * building the content or writing puts the old addresses back through the plan's revert. Picture
 * problems found by the plan are returned even when the save succeeds.
 */
#include "docframe/docdb/DocumentSaver.h"

#include "docframe/docdb/DocBinderStore.h"
#include "docframe/docdb/DocFileFormat.h"
#include "services/SqliteDb.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace mirevo {

SaveDocumentResult SaveDocumentFile(const SaveDocumentRequest &request)
{
    SaveDocumentResult result;
    // The plan reads every picture's bytes before anything changes. A plan that turns out too
    // large therefore stops the save with the editors untouched.
    PicturePlan plan = PicturePlan::make(request.pictures, PictureSources{request.pictureSource, request.placeholderPath});
    result.problems = plan.problems();
    if (plan.tooMany()) {
        result.error = QStringLiteral("Save failed");
        result.detail = QString::fromLatin1(TooManyPicturesMessage);
        return result;
    }

    DocumentWriteData data;
    // With no binder source given, the target's own attachments are read, so saving over an
    // existing file keeps its binder rows.
    const QString binderSource = request.binderSource.isEmpty() ? request.target : request.binderSource;
    if (QFileInfo(binderSource).isFile()) {
        try {
            data.binderFiles = ReadBinderFiles(binderSource);
        } catch (const SqliteError &e) {
            // A file that is no document database has no attachments to
            // keep; any other failure could lose them, so the save stops.
            if (e.code() != SQLITE_NOTADB && e.code() != SQLITE_CORRUPT && e.code() != SQLITE_ERROR) {
                result.error = QStringLiteral("Save failed");
                result.detail = QStringLiteral("The attached files of %1 can't be read: %2").arg(binderSource, e.message());
                return result;
            }
            // The save goes on without the attachments, and their loss is reported among the
            // problems.
            result.problems.append(QStringLiteral("%1 is damaged; its attached files could not be kept").arg(binderSource));
        }
    }

    data.resources = plan.resources();
    // Apply must come before content(), which is meant to see the rewritten addresses. Each catch
    // below reverts it.
    plan.apply();
    try {
        data.content = request.content ? request.content() : DocumentContent();
        if (request.thumbnail)
            data.thumbnailJpeg = request.thumbnail();
        WriteDocumentDatabase(request.target, data, request.options);
    } catch (const DocFileError &e) {
        plan.revert();
        result.error = e.message();
        result.detail = e.detail();
        return result;
    } catch (const std::exception &e) {
        plan.revert();
        result.error = QStringLiteral("Save failed");
        result.detail = QString::fromLocal8Bit(e.what());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace mirevo

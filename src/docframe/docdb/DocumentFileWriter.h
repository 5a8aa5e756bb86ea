#pragma once
#include "docframe/docdb/DocumentContent.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mirevo {

// A picture (rectype 1) or background picture (rectype 2). Row ids are
// given by position: the first resource becomes row 1, and so on.
struct DocResource {
    int rectype = 1;
    QByteArray data;
};

// An attached file of the binder (resources rectype 3).
struct BinderFile {
    qint64 resid = 0; // row id in the file it was read from
    QString filename;
    std::optional<QString> comment; // nullopt: NULL in the file
    QString sdate; // when it was attached
    QByteArray data;

    bool operator==(const BinderFile &) const = default;
};

struct DocumentWriteData {
    DocumentContent content;
    QList<DocResource> resources; // pictures first, then background pictures
    QList<BinderFile> binderFiles;
    // JPEG of the first page; when empty the properties row is written
    // without a thumbnail (generator "Ondrel version 2011", docver = version).
    QByteArray thumbnailJpeg;
};

struct DocumentWriteOptions {
    QString platePath;          // empty: the shared data folder's plate.dat
    QDateTime stamp;            // invalid: now
    // Called at each stage of the write ("created", "resources", "streams",
    // "properties", "committed", "synced", "checked"); a throw there fails
    // the write as any other error would. For tests.
    std::function<void(const QString &stage)> stageHook;
};

// Writes a whole document database to target, all or nothing: the new
// database is made in a new file beside the target from a copy of
// plate.dat, filled in one transaction, closed, synced to disk, checked
// (twenty docstreams with row id = rectype, one properties row, every
// resource row), and only then renamed over the target. On any failure the
// new file is deleted, the target is left as it was, and DocFileError is
// raised ("File creation error" when the new file could not be made,
// "Save failed" otherwise; detail() says why).
void WriteDocumentDatabase(const QString &target, const DocumentWriteData &data,
                           const DocumentWriteOptions &options = {});

// Copies a document file over target the same way (for the step of a save
// that copies the recovery file over the document file, and for copies the
// user makes): a new file beside the target, synced, compared in size, then
// renamed over it; the target's permissions and a symbolic link to it are
// kept. Raises DocFileError and leaves the target as it was on failure.
void CopyDocumentFile(const QString &source, const QString &target);

// Makes target a second name of the file source (a hard link made beside
// target and renamed over it), so that both hold the same bytes without
// writing them again. The folder is not synced: after a crash target may
// still name the file it named before, which the caller must accept (the
// recovery file after a save: it is then older than the saved document and
// is never offered in its place). False when the file system can't (another
// device, no links) or anything failed; target is then as it was.
// A writer in place calls SeparateDocumentFile first, so that its change
// (and its journal) belongs to one name only.
bool LinkDocumentFile(const QString &source, const QString &target);
// Gives path a file of its own when the file has other names (see
// LinkDocumentFile): a copy beside it, synced and renamed over it. Raises
// DocFileError and leaves the file as it was on failure.
void SeparateDocumentFile(const QString &path);

} // namespace mirevo

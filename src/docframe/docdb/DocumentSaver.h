#pragma once
#include "docframe/docdb/DocumentFileWriter.h"
#include "docframe/docdb/PicturePlan.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mirevo {

struct SaveDocumentRequest {
    QString target;
    // The file the editors are served from: the document's pictures are
    // read from it (the frame's source file before the save).
    QString pictureSource;
    // The saved file whose attached files (binder rows) the new file
    // carries; empty: the target itself.
    QString binderSource;
    // Every picture address of the editors (see CollectPictureRefs).
    QList<PictureRef> pictures;
    // Called once the picture addresses are rewritten: the streams and
    // properties as they are to be written.
    std::function<DocumentContent()> content;
    // Optional: the JPEG thumbnail of the first page; empty for none.
    std::function<QByteArray()> thumbnail;
    DocumentWriteOptions options;
    QString placeholderPath; // for "res:" pictures; empty: the shared one
};

struct SaveDocumentResult {
    bool ok = false;
    QString error;  // for the message list when !ok
    QString detail; // what went wrong, for the user
    // Pictures that could not be stored (the rest is saved).
    QStringList problems;
};

// Saves a document: works out its pictures, rewrites their addresses in
// the editors, writes the file all or nothing and, on success, makes the
// target the active document file. On failure the editors get their old
// addresses back and the target is left as it was.
SaveDocumentResult SaveDocumentFile(const SaveDocumentRequest &request);

inline constexpr const char *TooManyPicturesMessage =
    "This document has more than 1999 pictures and can't be saved. Remove some pictures and save again.";

} // namespace mirevo

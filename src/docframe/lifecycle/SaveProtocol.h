#pragma once
#include "docframe/docdb/DocumentSaver.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// What a save tells its caller (the close question needs to know).
enum class SaveOutcome { Saved, Cancelled, Failed };

struct SaveReport {
    SaveOutcome outcome = SaveOutcome::Failed;
    // "Could not save to <path>: <reason>" when Failed.
    QString message;
    // Things saved other than asked (pictures that could not be stored).
    QStringList problems;
    // The recovery file holds the new state (also when copying it over the
    // document failed): the editors' picture addresses now name its rows.
    bool recoveryWritten = false;
};

// "Could not save to <path>: <reason>"
QString CouldNotSaveMessage(const QString &path, const QString &reason);

struct SaveThroughRecoveryRequest {
    // The editors' state; its target is set to recoveryPath.
    SaveDocumentRequest document;
    QString recoveryPath;
    // The document file the recovery file is copied over; empty for an
    // autosave (the recovery file alone is written).
    QString documentPath;
    // Password-protected content: the recovery file is made 0600 in a
    // 0700 folder.
    bool privateRecovery = false;
};

// The crash-safe save: the new state is written into a new file beside
// the recovery file (synced, checked, renamed over it); then, for a save,
// the recovery file is copied to a new file beside the document, synced and
// renamed over it, and the folder synced. Any failure stops there and leaves
// both files as they were before that step (the recovery file may already
// hold the new state, the document never holds part of it).
SaveReport SaveThroughRecovery(const SaveThroughRecoveryRequest &request);

} // namespace mirevo

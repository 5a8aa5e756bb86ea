#pragma once
#include "docframe/docdb/DocumentSaver.h"

#include <QString>
#include <QStringList>

namespace mirevo {

// What a save tells its caller (the close question needs to know).
enum class SaveOutcome { Saved, Cancelled, Failed };

struct SaveReport {
    SaveOutcome outcome = SaveOutcome::Failed;
    // "Could not save to <path>: <reason>" when Failed, and its two parts.
    QString message;
    QString failedPath;
    QString reason;
    // Why no recovery file could be written (its folder can't be made or
    // written); empty when it could. The document itself is saved all the
    // same.
    QString recoveryUnavailable;
    // Things saved other than asked (pictures that could not be stored).
    QStringList problems;
    // The recovery file holds the new state (also when the document could
    // not be written).
    bool recoveryWritten = false;
    // The file holding the new state whose rows the editors' picture
    // addresses now name: the recovery file when it holds it, else the
    // document; empty when nothing was written.
    QString currentFile;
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

// Why recovery files can't be written into folder (made when missing):
// empty when they can.
QString RecoveryFolderProblem(const QString &folder);

// The crash-safe save. An autosave writes the new state into a new file
// beside the recovery file (synced, checked, renamed over it, the folder
// synced). A save writes it that way once, beside the document, and then
// makes the recovery file a second name of the new document (a copy where
// links can't be made, or the copy must stay private). When the document
// can't be written it is left as it was and the new state goes into the
// recovery file instead (recoveryWritten tells); the document never holds
// part of it. Without a usable recovery folder the document is saved alone
// (recoveryUnavailable tells why); an autosave then fails.
SaveReport SaveThroughRecovery(const SaveThroughRecoveryRequest &request);

} // namespace mirevo

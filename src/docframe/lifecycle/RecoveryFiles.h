#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace mirevo {

// The recovery file a frame writes its saves and autosaves into, in the
// recovered-documents folder (which must end in '/').
//  - a document with a file: "Auto saved version of <name> (<hash>).<ext>",
//    the hash being the first 8 hex digits of the SHA-1 of the document's
//    full path, so same-named documents of two folders never share one;
//    when that file exists and was not made by this process (a copy left
//    by a crash, or claimed by another frame) " 2", " 3", ... is added
//    before the extension;
//  - an untitled document: "Unsaved file N from D Mon YYYY.QWDoc", N the
//    first number whose file does not exist and is not claimed.
// The name returned is claimed for the caller (see RecoveryFileClaims).
QString RecoveryFileName(const QString &documentPath, const QString &recoveredDocsFolder,
                         const QDate &today = QDate::currentDate());

// Untitled name for day: "Unsaved file N from D Mon YYYY.QWDoc", the
// short month name from the system's locale.
QString UnsavedFileName(int n, const QDate &day);

// The recovery files frames of this process own: a frame writes only a
// file it claimed, and no two frames claim one file.
namespace RecoveryFileClaims {
// True when the path was free and is now claimed.
bool claim(const QString &path);
void release(const QString &path);
bool isClaimed(const QString &path);
} // namespace RecoveryFileClaims

// A recovery copy of documentPath listed in the folder's recovery list that
// no frame of this process owns and that was written after the document
// file was last changed (a crash or a closed program left it); empty when
// there is none. The newest such copy when there are several.
QString NewerRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder);

// A recovery copy of documentPath listed in the folder's recovery list
// that no frame owns and that is not newer than the document (a save came
// after its last write, so it holds no unsaved work): claimed for the caller,
// who may write it. Empty when there is none.
QString ClaimStaleRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder);

} // namespace mirevo

#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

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

// Whether a recovery copy holds nothing beyond its document: it is the same
// file (a second name) or holds the same bytes (a copy on another file
// system, whose time a crash may have left newer than the document's).
bool RecoveryCopyMatchesDocument(const QString &recoveryPath, const QString &documentPath);

// Whether file, in the recovered-documents folder, holds work that is in
// no document: not a copy that matches the document the list names for it.
bool HoldsUnsavedWork(const QString &file, const class RecoveryList &list);

// The files the Unsaved Files item lists: the documents in the recovered-
// documents folder that hold unsaved work, less those of documents open now
// (openFiles: the open frames' recovery files and documents).
QStringList UnsavedRecoveryFiles(const QString &recoveredDocsFolder, const QStringList &openFiles);

// A recovery copy of documentPath listed in the folder's recovery list that
// no frame of this process owns, that was written after the document file
// was last changed (a crash or a closed program left it) and that differs
// from it; empty when there is none. The newest such copy when there are
// several.
QString NewerRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder);

// A recovery copy of documentPath listed in the folder's recovery list
// that no frame owns and that is not newer than the document or matches it
// (so it holds no unsaved work): claimed for the caller,
// who may write it. Empty when there is none.
QString ClaimStaleRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder);

// A document keeps at most one recovery copy. For every document the list
// of the folder names: a copy that matches the saved document goes, and
// every copy older than the document's newest whole copy goes (its file and
// its line); copies that frames of this process own stay. Returns the files
// removed. Run at start-up.
QStringList TidyRecoveryCopies(const QString &recoveredDocsFolder);

// After a frame wrote kept, a whole recovery copy of documentPath: the
// document's other copies that no frame owns and that are not newer go.
void RemoveOlderRecoveryCopies(const QString &documentPath, const QString &kept,
                               const QString &recoveredDocsFolder);

} // namespace mirevo

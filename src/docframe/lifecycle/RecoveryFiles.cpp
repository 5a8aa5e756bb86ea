/*
 * Names, claims, finds and tidies the recovery copies of documents in the recovered-documents
 * folder. A process-wide set of claimed paths, added to by RecoveryFileName and
 * ClaimStaleRecoveryCopy and removed from by release, keeps two frames off one file. It also keeps
 * owned copies out of the searches and removals here. Copies are tied to their documents through
 * the folder's recovery list, which each call reloads from disk. A copy counts as unsaved work
 * unless it is the document's own file or equal to it byte for byte. Removals delete the files,
 * then rewrite the list once without their lines.
 */
#include "docframe/lifecycle/RecoveryFiles.h"

#include "docframe/lifecycle/InterruptedSaves.h"
#include "docframe/lifecycle/RecoveryList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace mirevo {

namespace {

QSet<QString> &claims()
{
    // One set for the whole process, made on first use. Paths are compared as exact strings, so
    // two spellings of one file are two claims.
    static QSet<QString> set;
    return set;
}

// A name counts as taken when a frame has claimed it, even before any file is written, or when a
// file of that name exists.
bool taken(const QString &path) { return claims().contains(path) || QFileInfo::exists(path); }

} // namespace

namespace RecoveryFileClaims {
bool claim(const QString &path)
{
    // An empty path is never claimed. Claiming a path already claimed returns false and leaves the
    // claim with its holder.
    if (path.isEmpty() || claims().contains(path))
        return false;
    claims().insert(path);
    return true;
}
void release(const QString &path) { claims().remove(path); }
bool isClaimed(const QString &path) { return claims().contains(path); }
} // namespace RecoveryFileClaims

QString UnsavedFileName(int n, const QDate &day)
{
    // The day has no leading zero and the month name comes from the system locale, so one day can
    // give different names under different locales.
    return QStringLiteral("Unsaved file %1 from %2 %3 %4.QWDoc")
        .arg(n)
        .arg(day.day())
        .arg(QLocale::system().monthName(day.month(), QLocale::ShortFormat))
        .arg(day.year());
}

QString RecoveryFileName(const QString &documentPath, const QString &recoveredDocsFolder, const QDate &today)
{
    QString name;
    if (documentPath.isEmpty()) {
        // Numbers count up from 1 until one is neither claimed nor on disk; the loop has no bound
        // and stops at the first free name.
        for (int n = 1;; ++n) {
            name = recoveredDocsFolder + UnsavedFileName(n, today);
            if (!taken(name))
                break;
        }
    } else {
        const QFileInfo fi(documentPath);
        // Only the first 8 hex digits of the path's hash are used; hashing the full path keeps
        // same-named documents of different folders apart.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(documentPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
        const QString stem = recoveredDocsFolder + QStringLiteral("Auto saved version of ") + fi.completeBaseName()
                             + QStringLiteral(" (") + hash + u')';
        const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
        name = stem + ext;
        // Example: if "Auto saved version of report (h).QWDoc" is taken, "Auto saved version of
        // report (h) 2.QWDoc" is tried next.
        for (int n = 2; taken(name); ++n)
            name = stem + u' ' + QString::number(n) + ext;
    }
    // The result of claim is ignored: the loops above already passed over claimed names, so the
    // name is free here.
    RecoveryFileClaims::claim(name);
    return name;
}

namespace {

// The unclaimed recovery copies of a document that the list names and that
// exist, each with whether it holds work newer than the document.
template <class Fn> void forUnclaimedCopies(const QString &documentPath, const QString &folder, Fn fn)
{
    const QFileInfo doc(documentPath);
    // Without a document file there is no time to compare against, so the callback is never run.
    if (!doc.isFile())
        return;
    const RecoveryList list = RecoveryList::load(RecoveryListPath(folder));
    for (const RecoveryEntry &e : list.entries()) {
        if (e.documentPath != documentPath || RecoveryFileClaims::isClaimed(e.recoveryPath))
            continue;
        const QFileInfo rec(e.recoveryPath);
        // A copy is newer only when its time is later than the document's and its bytes differ. A
        // later copy with the same bytes, as a copy across file systems can leave, is not newer.
        if (rec.isFile())
            fn(rec, rec.lastModified() > doc.lastModified() && !RecoveryCopyMatchesDocument(rec.filePath(), documentPath));
    }
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // A file that can't be opened, or sizes that differ, count as different before any read.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(Chunk);
        // An empty read before the end is taken as a difference. The final atEnd check catches fb
        // having bytes left over.
        if (x.isEmpty() || x != fb.read(Chunk))
            return false;
    }
    return fb.atEnd();
}

} // namespace

bool RecoveryCopyMatchesDocument(const QString &recoveryPath, const QString &documentPath)
{
    if (recoveryPath.isEmpty() || documentPath.isEmpty() || !QFileInfo(documentPath).isFile())
        return false;
    // The file-identity key is checked first, so a second name of the document matches without
    // reading either file.
    return SameFileKey(recoveryPath) == SameFileKey(documentPath) || sameBytes(recoveryPath, documentPath);
}

bool HoldsUnsavedWork(const QString &file, const RecoveryList &list)
{
    const QString document = ListedDocumentOf(list, file);
    // A file the list ties to no document, such as an untitled one's copy, always counts as
    // unsaved work.
    return document.isEmpty() || !RecoveryCopyMatchesDocument(file, document);
}

QStringList UnsavedRecoveryFiles(const QString &recoveredDocsFolder, const QStringList &openFiles)
{
    QSet<QString> open;
    for (const QString &file : openFiles)
        if (!file.isEmpty())
            open.insert(SameFileKey(file));
    const RecoveryList list = RecoveryList::load(RecoveryListPath(recoveredDocsFolder));
    QStringList files;
    // Only plain files are read, sorted by name ignoring case; the extension test below also
    // ignores case.
    const QFileInfoList entries = QDir(recoveredDocsFolder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        const QString ext = fi.suffix().toLower();
        if (ext != QLatin1String("qwdoc") && ext != QLatin1String("qwplate"))
            continue;
        const QString path = fi.absoluteFilePath();
        const QString document = ListedDocumentOf(list, path);
        // A file is skipped when it or its listed document is open, compared by SameFileKey so
        // that other spellings of a path still match.
        if (open.contains(SameFileKey(path)) || (!document.isEmpty() && open.contains(SameFileKey(document))))
            continue;
        if (HoldsUnsavedWork(path, list))
            files << path;
    }
    return files;
}

QString ClaimStaleRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder)
{
    QString stale;
    forUnclaimedCopies(documentPath, recoveredDocsFolder, [&](const QFileInfo &rec, bool newer) {
        // The first copy in list order that is not newer is taken; any later ones are left
        // unclaimed.
        if (!newer && stale.isEmpty())
            stale = rec.filePath();
    });
    if (!stale.isEmpty())
        RecoveryFileClaims::claim(stale);
    return stale;
}

QString NewerRecoveryCopy(const QString &documentPath, const QString &recoveredDocsFolder)
{
    QString best;
    QDateTime bestTime;
    forUnclaimedCopies(documentPath, recoveredDocsFolder, [&](const QFileInfo &rec, bool newer) {
        if (!newer)
            return;
        // Only newer copies compete. The latest time wins, and on equal times the copy earlier in
        // the list stays best.
        if (best.isEmpty() || rec.lastModified() > bestTime) {
            best = rec.filePath();
            bestTime = rec.lastModified();
        }
    });
    return best;
}


namespace {

// Removes the copies and their lines (written once); the files removed.
QStringList removeCopies(const QString &folder, const QList<RecoveryEntry> &gone)
{
    if (gone.isEmpty())
        return {};
    QStringList removed;
    const QString listFile = RecoveryListPath(folder);
    RecoveryList list = RecoveryList::load(listFile);
    for (const RecoveryEntry &e : gone) {
        // A file already gone counts as removed, so its stale line is dropped too. A file that
        // exists but can't be deleted keeps its line.
        if (QFile::remove(e.recoveryPath) || !QFileInfo::exists(e.recoveryPath)) {
            list.remove(e.documentPath, e.recoveryPath);
            removed << e.recoveryPath;
        }
    }
    // The list is reloaded here, not passed in, so lines written to the file since the caller read
    // it are kept. It is saved once for all removals.
    list.save(listFile);
    return removed;
}

// The listed copies of a document that exist and that no frame owns.
QList<RecoveryEntry> unclaimedCopies(const RecoveryList &list, const QString &documentPath)
{
    QList<RecoveryEntry> out;
    for (const RecoveryEntry &e : list.entries())
        if (e.documentPath == documentPath && !RecoveryFileClaims::isClaimed(e.recoveryPath)
            && QFileInfo(e.recoveryPath).isFile())
            out << e;
    return out;
}

} // namespace

QStringList TidyRecoveryCopies(const QString &recoveredDocsFolder)
{
    if (recoveredDocsFolder.isEmpty())
        return {};
    const RecoveryList list = RecoveryList::load(RecoveryListPath(recoveredDocsFolder));
    QStringList documents;
    for (const RecoveryEntry &e : list.entries())
        if (!documents.contains(e.documentPath))
            documents << e.documentPath;
    QList<RecoveryEntry> gone;
    for (const QString &document : std::as_const(documents)) {
        QList<RecoveryEntry> copies;
        QDateTime newestWhole;
        // First pass: copies matching the saved document go at once. Each other copy is kept as a
        // candidate, and the time of the newest one holding a whole document is noted.
        for (const RecoveryEntry &e : unclaimedCopies(list, document)) {
            if (RecoveryCopyMatchesDocument(e.recoveryPath, document)) {
                gone << e;
                continue;
            }
            copies << e;
            const QDateTime written = QFileInfo(e.recoveryPath).lastModified();
            if (HoldsWholeDocument(e.recoveryPath) && (!newestWhole.isValid() || written > newestWhole))
                newestWhole = written;
        }
        // Of copies written in the same second, one is kept.
        bool keptOne = false;
        // Second pass: copies written after the newest whole one stay, since they may hold later
        // work, and with no whole copy every candidate stays. Example: whole copies at 10:00 and
        // 10:05 plus a partial one at 10:07 keep only 10:05 and 10:07.
        for (const RecoveryEntry &e : std::as_const(copies)) {
            const QDateTime written = QFileInfo(e.recoveryPath).lastModified();
            if (!newestWhole.isValid() || written > newestWhole)
                continue;
            if (written == newestWhole && !keptOne && HoldsWholeDocument(e.recoveryPath)) {
                keptOne = true;
                continue;
            }
            gone << e;
        }
    }
    return removeCopies(recoveredDocsFolder, gone);
}

void RemoveOlderRecoveryCopies(const QString &documentPath, const QString &kept, const QString &recoveredDocsFolder)
{
    if (documentPath.isEmpty() || recoveredDocsFolder.isEmpty())
        return;
    // Unowned copies other than kept, compared by SameFileKey, go when their time is at most
    // kept's; a copy written after kept stays.
    const QDateTime written = QFileInfo(kept).lastModified();
    const QString keptKey = SameFileKey(kept);
    QList<RecoveryEntry> gone;
    const RecoveryList list = RecoveryList::load(RecoveryListPath(recoveredDocsFolder));
    for (const RecoveryEntry &e : unclaimedCopies(list, documentPath))
        if (SameFileKey(e.recoveryPath) != keptKey && QFileInfo(e.recoveryPath).lastModified() <= written)
            gone << e;
    removeCopies(recoveredDocsFolder, gone);
}

} // namespace mirevo

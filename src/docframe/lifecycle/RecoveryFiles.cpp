#include "docframe/lifecycle/RecoveryFiles.h"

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
    static QSet<QString> set;
    return set;
}

bool taken(const QString &path) { return claims().contains(path) || QFileInfo::exists(path); }

} // namespace

namespace RecoveryFileClaims {
bool claim(const QString &path)
{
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
        for (int n = 1;; ++n) {
            name = recoveredDocsFolder + UnsavedFileName(n, today);
            if (!taken(name))
                break;
        }
    } else {
        const QFileInfo fi(documentPath);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(documentPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
        const QString stem = recoveredDocsFolder + QStringLiteral("Auto saved version of ") + fi.completeBaseName()
                             + QStringLiteral(" (") + hash + u')';
        const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
        name = stem + ext;
        for (int n = 2; taken(name); ++n)
            name = stem + u' ' + QString::number(n) + ext;
    }
    RecoveryFileClaims::claim(name);
    return name;
}

namespace {

// The unclaimed recovery copies of a document that the list names and that
// exist, each with whether it holds work newer than the document.
template <class Fn> void forUnclaimedCopies(const QString &documentPath, const QString &folder, Fn fn)
{
    const QFileInfo doc(documentPath);
    if (!doc.isFile())
        return;
    const RecoveryList list = RecoveryList::load(RecoveryListPath(folder));
    for (const RecoveryEntry &e : list.entries()) {
        if (e.documentPath != documentPath || RecoveryFileClaims::isClaimed(e.recoveryPath))
            continue;
        const QFileInfo rec(e.recoveryPath);
        if (rec.isFile())
            fn(rec, rec.lastModified() > doc.lastModified() && !RecoveryCopyMatchesDocument(rec.filePath(), documentPath));
    }
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(Chunk);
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
    return SameFileKey(recoveryPath) == SameFileKey(documentPath) || sameBytes(recoveryPath, documentPath);
}

bool HoldsUnsavedWork(const QString &file, const RecoveryList &list)
{
    const QString document = ListedDocumentOf(list, file);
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
    const QFileInfoList entries = QDir(recoveredDocsFolder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        const QString ext = fi.suffix().toLower();
        if (ext != QLatin1String("qwdoc") && ext != QLatin1String("qwplate"))
            continue;
        const QString path = fi.absoluteFilePath();
        const QString document = ListedDocumentOf(list, path);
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
        if (best.isEmpty() || rec.lastModified() > bestTime) {
            best = rec.filePath();
            bestTime = rec.lastModified();
        }
    });
    return best;
}

} // namespace mirevo

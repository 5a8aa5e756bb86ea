#include "docframe/lifecycle/InterruptedSaves.h"

#include "docframe/docdb/DocFileFormat.h"
#include "docframe/lifecycle/RecoveryFiles.h"
#include "docframe/lifecycle/RecoveryList.h"
#include "services/FileReplacement.h"
#include "services/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace mirevo {

namespace {

// A new file that was not renamed over its target is the newer state when
// the target is gone or was last written before it.
bool newerThanTarget(const QFileInfo &newFile, const QString &target)
{
    const QFileInfo t(target);
    return !t.exists() || t.lastModified() < newFile.lastModified();
}

// Gives the new file a recovery file's name in folder and lists it for
// document (empty for an untitled one). Empty when it could not be moved:
// it then stays where it is, for the next start.
QString keepAsRecoveryFile(const QString &newFile, const QString &document, const QString &folder)
{
    const QString name = RecoveryFileName(document, folder);
    RecoveryFileClaims::release(name);
    // Across file systems a copy is made and the new file removed after it.
    if (!QFile::rename(newFile, name))
        return {};
    if (!document.isEmpty())
        AddToRecoveryList(folder, document, name);
    return name;
}

} // namespace

bool HoldsWholeDocument(const QString &path)
{
    // A journal beside it: SQLite was in the middle of a change.
    for (const char *suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return false;
    try {
        SqliteDatabase db(path, SqliteDatabase::ReadOnly);
        if (db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
            return false;
        if (db.scalar(QStringLiteral("select count(*) from properties;")).toLongLong() != 1)
            return false;
        return db.scalar(QStringLiteral("select count(distinct rectype) from docstreams where rectype between 1 and %1;")
                             .arg(DocStream::Count))
                   .toLongLong()
               == DocStream::Count;
    } catch (const std::exception &) {
        return false;
    }
}

QStringList RecoverInterruptedSaves(const QString &recoveredDocsFolder)
{
    QStringList kept;
    if (recoveredDocsFolder.isEmpty())
        return kept;
    const QString folder = QDir(recoveredDocsFolder).absolutePath() + u'/';
    const RecoveryList list = RecoveryList::load(RecoveryListPath(folder));

    // The folders to look in, each once: the recovered documents' and
    // those of the listed documents.
    QStringList folders;
    if (QFileInfo(folder).isDir())
        folders << folder;
    QSet<QString> seen{SameFileKey(folder)};
    for (const RecoveryEntry &e : list.entries()) {
        const QString dir = QFileInfo(e.documentPath).absolutePath();
        if (!e.documentPath.isEmpty() && QFileInfo(dir).isDir() && !seen.contains(SameFileKey(dir))) {
            seen.insert(SameFileKey(dir));
            folders << dir;
        }
    }
    QSet<QString> listedDocuments;
    for (const RecoveryEntry &e : list.entries())
        listedDocuments.insert(QDir::cleanPath(QFileInfo(e.documentPath).absoluteFilePath()));

    // Each writer's new file: those beside the listed documents and in the
    // recovered-documents folder, and every one a writer noted, wherever
    // it is (a Save Out, an export, a settings file).
    struct Candidate {
        QString path;
        bool ours;
    };
    QList<Candidate> candidates;
    QSet<QString> seenFiles;
    for (const QString &dir : std::as_const(folders)) {
        const bool inRecoveryFolder = dir == folder;
        for (const QString &newFile : StaleReplacementsIn(dir)) {
            // Beside a document, only a listed document's new files are ours.
            const bool ours = inRecoveryFolder || listedDocuments.contains(QDir::cleanPath(ReplacementTargetOf(newFile)));
            candidates.append({newFile, ours});
            seenFiles.insert(QDir::cleanPath(newFile));
        }
    }
    for (const QString &newFile : StaleNotedReplacements())
        if (!seenFiles.contains(QDir::cleanPath(newFile)))
            candidates.append({newFile, true});

    for (const Candidate &c : std::as_const(candidates)) {
        if (!c.ours)
            continue;
        const QString &newFile = c.path;
        const QString target = ReplacementTargetOf(newFile);
        const QFileInfo fi(newFile);
        const QString ext = QFileInfo(target).suffix().toLower();
        const bool document = ext == QLatin1String("qwdoc") || ext == QLatin1String("qwplate");
        if (target.isEmpty() || !document || !newerThanTarget(fi, target) || !HoldsWholeDocument(newFile)) {
            RemoveReplacementFile(newFile);
            continue;
        }
        // A recovery file's new file stands for the recovery file's document.
        QString of = target;
        if (SameFileKey(fi.absolutePath()) == SameFileKey(folder)) {
            const int line = list.findByRecovery(target);
            of = line >= 0 ? list.entries().at(line).documentPath : QString();
        }
        const QString made = keepAsRecoveryFile(newFile, of, folder);
        if (!made.isEmpty()) {
            ForgetNotedReplacement(newFile);
            kept << made;
        }
    }
    return kept;
}

} // namespace mirevo

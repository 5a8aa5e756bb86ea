/*
 * Moves files into the user's freedesktop.org trash. MoveToUserTrash first makes sure the trash,
 * files and info folders exist. It then reserves a free name by creating that name's .trashinfo
 * record exclusively, and only then moves the file into files under the same name. A rename is
 * tried first; across file systems a regular file is copied, synced, and the original removed.
 * Each failure after the record has been made removes it again, along with any partial copy, and
 * the reason goes out through the optional error pointer.
 */
#include "services/UserTrash.h"

#include "services/SyncToDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mirevo {

namespace {

// Stores the reason when the caller asked for one and returns false, so a caller can simply return
// fail(...).
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A folder of the trash, made private to the user when it is new.
bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    // If mkpath succeeds but setting the permissions fails, the folder stays in place and false is
    // returned.
    return QDir().mkpath(folder)
           && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString UserTrashFolder()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty data location gives an empty result, which MoveToUserTrash reports as having no
    // trash folder.
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/Trash");
}

bool MoveToUserTrash(const QString &path, QString *error)
{
    const QFileInfo source(path);
    // QFileInfo::exists follows links, so a dangling symlink reads as missing; the isSymLink check
    // still lets such a link be trashed.
    if (!source.exists() && !source.isSymLink())
        return fail(error, QStringLiteral("%1 does not exist").arg(path));
    const QString trash = UserTrashFolder();
    if (trash.isEmpty())
        return fail(error, QStringLiteral("there is no folder for the trash"));
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    if (!makeFolder(trash) || !makeFolder(files) || !makeFolder(info))
        return fail(error, QStringLiteral("the trash folder %1 can't be made").arg(trash));

    // The record is made first and exclusively: it reserves the name.
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    // The original path is percent-encoded with '/' kept literal. The deletion time is local time
    // without a zone.
    const QByteArray record = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(source.absoluteFilePath(), "/")
                              + "\nDeletionDate="
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                              + '\n';
    QString name, infoPath;
    // Candidate names are the file name itself, then "base (n).suffix" for n = 2, 3 and so on. For
    // example, notes.txt gives notes (2).txt, and archive.tar.gz gives archive.tar (2).gz, because
    // the suffix is taken after the last dot only.
    for (int n = 1;; ++n) {
        if (n > 10000)
            return fail(error, QStringLiteral("the trash holds too many files named %1").arg(source.fileName()));
        name = n == 1 ? source.fileName() : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        // A name already taken in files is skipped even when its record is missing.
        if (QFileInfo::exists(files + u'/' + name))
            continue;
        infoPath = info + u'/' + name + QStringLiteral(".trashinfo");
        QFile f(infoPath);
        // NewOnly fails when the record already exists, so two trashings at the same moment cannot
        // claim the same name.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = f.write(record) == record.size() && f.flush();
            f.close();
            if (!written) {
                QFile::remove(infoPath);
                return fail(error, QStringLiteral("the trash folder %1 can't be written to").arg(trash));
            }
            break;
        }
        // The open failed for some other reason than an existing record, such as permissions, so
        // the loop stops instead of trying up to 10000 names.
        if (!QFileInfo::exists(infoPath))
            return fail(error, QStringLiteral("the trash folder %1 can't be written to (%2)").arg(trash, f.errorString()));
    }

    const QString target = files + u'/' + name;
    // std::rename is used so that errno can tell a move across file systems (EXDEV) apart from
    // other failures.
    if (std::rename(QFile::encodeName(source.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // errno is saved at once, because the Qt calls that follow may change it.
    const int why = errno;
    // Only regular files are copied across file systems; folders and symlinks fail with the
    // rename's error.
    if (why == EXDEV && source.isFile()) {
        // Another disk: a whole copy in the trash first, then the original goes.
        if (QFile::copy(source.absoluteFilePath(), target) && SyncToDisk(target)) {
            if (QFile::remove(source.absoluteFilePath()))
                return true;
            // The original could not be removed, so the trash copy and its record are removed to
            // avoid keeping the file twice.
            QFile::remove(target);
            QFile::remove(infoPath);
            return fail(error, QStringLiteral("%1 can't be removed from its folder").arg(path));
        }
        QFile::remove(target);
    }
    QFile::remove(infoPath);
    return fail(error, QStringLiteral("%1 can't be moved into the trash (%2)")
                           .arg(path, QString::fromLocal8Bit(std::strerror(why))));
}

} // namespace mirevo

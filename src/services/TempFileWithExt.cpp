/*
 * Supplies a private temporary folder and creates uniquely named empty files in it. The folder is
 * TempFolder when that exists, otherwise a QTemporaryDir under the system temporary path, made
 * under a mutex and made again if it disappears. Files are created with O_EXCL, so each returned
 * path names a file this call created.
 */
#include "services/TempFileWithExt.h"

#include "services/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace mirevo {

namespace {
std::mutex folderMutex;
std::unique_ptr<QTemporaryDir> folder;
} // namespace

QString PrivateTempFolder()
{
    // The program's own temporary folder once start-up has set it.
    if (!TempFolder.isEmpty() && QDir(TempFolder).exists())
        return TempFolder.endsWith(u'/') ? TempFolder : TempFolder + u'/';
    std::lock_guard lock(folderMutex);
    // Made again when something outside removed it.
    if (!folder || !folder->isValid() || !QDir(folder->path()).exists()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirevo-XXXXXX"));
        if (!folder->isValid())
            return {};
        ::chmod(QFile::encodeName(folder->path()).constData(), 0700);
    }
    return folder->path() + u'/';
}

QString TempFileWithExt(const QString &ext)
{
    const QString dir = PrivateTempFolder();
    if (dir.isEmpty())
        return {};
    QString safeExt = ext;
    safeExt.remove(u'/');
    safeExt.remove(u'\\');
    safeExt.remove(QChar(0));
    // A random value in upper-case hex names each try, e.g. "~1A2B3C4D.jpg"; a clash retries up to
    // 100 times, any other error stops.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = dir + u'~' + QString::number(QRandomGenerator::global()->generate(), 16).toUpper()
                             + safeExt;
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace mirevo

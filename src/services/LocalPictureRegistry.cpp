/*
 * Keeps a process-wide, mutex-guarded set of picture paths that may be embedded, all compared by
 * one normalised key, and also admits any file lying directly in the private temporary folder.
 */
#include "services/LocalPictureRegistry.h"

#include "services/TempFileWithExt.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace mirevo {

namespace {
std::mutex registryMutex;

QSet<QString> &registry()
{
    static QSet<QString> paths;
    return paths;
}

// Compared by canonical path, so "a/../b" and symbolic links name one file.
QString keyOf(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // A path that does not exist has no canonical form, so it falls back to the cleaned absolute
    // path and can still be registered and matched.
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}
} // namespace

void RegisterLocalPicture(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString key = keyOf(path);
    std::lock_guard lock(registryMutex);
    registry().insert(key);
}

bool IsEmbeddableLocalPicture(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString key = keyOf(path);
    {
        std::lock_guard lock(registryMutex);
        if (registry().contains(key))
            return true;
    }
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return false;
    const QString tempKey = keyOf(temp) + u'/';
    // Only direct children count: with a temporary folder of /tmp/x, /tmp/x/a.png passes but
    // /tmp/x/sub/a.png and /tmp/xy/a.png do not.
    return key.startsWith(tempKey) && !key.mid(tempKey.size()).contains(u'/');
}

} // namespace mirevo

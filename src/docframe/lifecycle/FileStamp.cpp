/*
 * Takes a file's device, inode, size and modification time from stat, which follows symbolic
 * links.
 */
#include "docframe/lifecycle/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace mirevo {

FileStamp FileStamp::of(const QString &path)
{
    FileStamp s;
    struct stat st {};
    // An empty path or a failed stat returns the default stamp, with exists false.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

} // namespace mirevo

/*
 * Gives a byte buffer a path that a library can open. The constructor first tries an anonymous
 * memfd, reached through /proc/self/fd. Failing that, it writes the data to a QTemporaryFile, and
 * an empty path marks total failure. The file stays openable while the object lives.
 */
#include "services/spell/MemoryFile.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace mirevo {

namespace {
// Partial writes are continued and EINTR is retried. A zero-byte write or any other error returns
// false.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}
} // namespace

MemoryFile::MemoryFile(const char *label, const QByteArray &data)
{
    // With MFD_CLOEXEC the descriptor is closed in processes started through exec.
    m_fd = ::memfd_create(label, MFD_CLOEXEC);
    if (m_fd >= 0) {
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(m_fd);
        // The library opens the file by path, which needs /proc.
        if (writeAll(m_fd, data) && ::access(path.constData(), R_OK) == 0) {
            m_path = path;
            return;
        }
        ::close(m_fd);
        // The memfd is given up whenever it cannot be filled or opened by path, so the temporary
        // file is the only backing left.
        m_fd = -1;
    }
    m_temp = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/mirevo-XXXXXX"));
    // If open, write or flush fails, m_path stays empty and isValid() is false.
    if (m_temp->open() && m_temp->write(data) == data.size() && m_temp->flush())
        m_path = QFile::encodeName(m_temp->fileName());
}

MemoryFile::~MemoryFile()
{
    // Only the memfd needs closing here; m_temp's destructor removes the temporary file.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace mirevo

#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace mirevo {

// A buffer presented as a file that a library can open by path, for
// libraries that only load from files. Lives in memory (memfd_create) and
// is gone when the object dies; where memfd is refused, a private temporary
// file stands in and is removed with the object.
class MemoryFile {
public:
    MemoryFile(const char *label, const QByteArray &data);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // A path the library can open while this object lives.
    QByteArray path() const { return m_path; }

private:
    int m_fd = -1;
    std::unique_ptr<QTemporaryFile> m_temp;
    QByteArray m_path;
};

} // namespace mirevo

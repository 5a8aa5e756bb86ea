#pragma once
#include <QString>
#include <QtGlobal>

namespace mirevo {

// What tells one state of a file on disk from another: the file (device
// and inode), its size and its modification time. A file renamed over the
// name, or written, gives a different stamp.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    // The file a symbolic link names.
    static FileStamp of(const QString &path);
    bool operator==(const FileStamp &) const = default;
};

} // namespace mirevo

/*
 * Reads a file whole into memory, or returns nullopt with an optional reason when it can't be
 * opened or read completely.
 */
#include "services/ReadWholeFile.h"

#include <QFile>

namespace mirevo {

std::optional<QByteArray> ReadWholeFile(const QString &path, QString *error)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        // A sequential device has no size to compare, so for it only a read error refuses the
        // bytes.
        if (f.error() == QFileDevice::NoError && (f.isSequential() || bytes.size() == f.size()))
            return bytes;
        if (error && f.error() == QFileDevice::NoError)
            *error = QStringLiteral("The file changed while it was read");
    }
    if (error && f.error() != QFileDevice::NoError)
        *error = f.errorString();
    return std::nullopt;
}

} // namespace mirevo

#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace mirevo {

// The whole content of a file; nullopt when it can't be opened or a read
// fails half-way (QFile::readAll would return the part it got), with
// *error telling why.
std::optional<QByteArray> ReadWholeFile(const QString &path, QString *error = nullptr);

} // namespace mirevo

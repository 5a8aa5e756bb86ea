#pragma once
#include "services/InternalHost.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirevo {

class SqliteDatabase;

// The bytes of one picture of a document file, as the namespace handler
// serves it: rectype 1 rows by row id, rectype 2 rows by row id + 2000.
// nullopt when there is no such row.
std::optional<QByteArray> ReadDocResource(SqliteDatabase &db, const ResourceRef &ref);

// The picture that an internal address (with or without its extension)
// names in documentFile. nullopt for another address, a missing row or a
// file that can't be read.
std::optional<QByteArray> ReadDocResource(const QString &documentFile, const QString &address);

} // namespace mirevo

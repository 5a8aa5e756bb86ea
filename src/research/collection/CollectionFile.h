#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mirevo {

// Collection files (.QWInfo from the collection's menu, .tmcol from the
// view's buttons): the entries of a collection in their order, in a small
// format of our own. A header line "MIREVO-COLLECTION 1 <count>", then per
// entry its length in bytes as a decimal line and its text in UTF-8
// followed by a line feed.
namespace CollectionFile {

QByteArray Encode(const QStringList &entries);
// False, with why, when the bytes are no whole collection.
bool Decode(const QByteArray &bytes, QStringList &entries, QString *why = nullptr);

// Written through FileReplacement: a failure leaves the old file whole.
bool Write(const QString &path, const QStringList &entries, QString *why = nullptr);
// Reads the whole file; on any failure entries are left as they were.
bool Read(const QString &path, QStringList &entries, QString *why = nullptr);

// Files larger than this are no collection of ours.
inline constexpr qint64 MaxFileSize = 64ll << 20;

} // namespace CollectionFile

} // namespace mirevo

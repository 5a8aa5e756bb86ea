/*
 * Small helpers for text and files. They test and filter characters, turn a title into a file name
 * and a local path into a file URL, and map extensions to converter types. Others delete the
 * entries of a folder by mask and copy a picture stored in a document's resources table into a
 * file.
 */
#include "services/FileTextHelpers.h"
#include "services/ReadOnlyDocument.h"

#include "services/InternalHost.h"
#include "services/SqliteDb.h"
#include "services/thaana/ThaanaText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace mirevo {

QString FilterTextChars(const QString &text)
{
    return StripPunctuationAndDigits(text);
}

bool ContainsThaana(const QString &text)
{
    // True at the first character from U+0780 to U+07B1 inclusive; an empty text gives false.
    for (const QChar c : text)
        if (c.unicode() >= 0x0780 && c.unicode() <= 0x07B1)
            return true;
    return false;
}

QString TitleToFileName(const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\t\\n\\r \"*/:?\\\\|]+"));
    QString name = title;
    name.replace(unsafe, QStringLiteral(" "));
    return name.trimmed();
}

QString PathToFileUrl(const QString &path)
{
    // A network path ("//server/share") stays as it is.
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")))
        return path;
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString UrlFileName(const QString &address)
{
    // With no '/', lastIndexOf gives -1, so the whole address is returned; an address ending in
    // '/' gives an empty name.
    return address.mid(address.lastIndexOf(u'/') + 1);
}

QString ConverterTypeOfExt(const QString &extension)
{
    static const struct {
        const char *ext, *type;
    } types[] = {{".docx", "docx"}, {".doc", "doc"}, {".odt", "odt"},
                 {".sxw", "sxw"},   {".latex", "tex"}, {".wpd", "wpd"}};
    // Extensions compare exactly, with the dot and in the given letter case. ".latex" maps to
    // "tex"; any other extension gives an empty string.
    for (const auto &t : types)
        if (extension == QLatin1String(t.ext))
            return QString::fromLatin1(t.type);
    return {};
}

void ShellDeleteFile(const QString &folder, const QString &name, bool alsoFolders)
{
    // A name holding '/' or a dot entry could reach outside folder, so it is refused; an empty
    // folder or name does nothing.
    if (folder.isEmpty() || name.isEmpty() || name.contains(u'/') || name == QStringLiteral("..")
        || name == QStringLiteral("."))
        return;
    // "*.*" means every entry, as on the system these masks come from.
    const QString mask = name == QStringLiteral("*.*") ? QStringLiteral("*") : name;
    QDir dir(folder);
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (alsoFolders)
        filters |= QDir::Dirs;
    for (const QFileInfo &fi : dir.entryInfoList({mask}, filters)) {
        // A real folder goes with all its content; a link to a folder is removed as a link,
        // leaving what it points to.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

bool ExtractDocResource(const QString &address, const QString &targetFile, const QString &documentFile)
{
    // Only a bare number: an address with an extension names no row here.
    const auto parts = SplitInternalAddress(address);
    // Goes on only when the folder part is "resources" and the identifier has no dot.
    // ParseResourceAddress must then give the row id and rectype used in the query.
    if (!parts || parts->folder != QLatin1String("resources") || parts->identifier.contains(u'.'))
        return false;
    const auto ref = ParseResourceAddress(address);
    if (!ref)
        return false;

    // Any SqliteError, from opening the document to reading the row, ends as no data, and so does
    // a missing row.
    std::optional<QByteArray> data;
    try {
        ReadOnlyDocument doc(documentFile);
        doc.requireTable("resources", {"rectype", "data"});
        SqliteStatement q(doc.db(), QStringLiteral("select data from resources where rowid=? and rectype=?;"));
        q.bind(1, ref->rowId).bind(2, ref->rectype);
        if (q.step())
            data = q.blob(0);
    } catch (const SqliteError &) {
        data.reset();
    }
    QFile target(targetFile);
    if (!data) {
        // No picture: an empty file made for it (TempFileWithExt) goes too.
        const QFileInfo fi(targetFile);
        if (fi.isFile() && fi.size() == 0)
            QFile::remove(targetFile);
        return false;
    }
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or a failed flush removes the partial target file, and the result is false.
    if (target.write(*data) == data->size() && target.flush())
        return true;
    target.close();
    target.remove();
    return false;
}

} // namespace mirevo

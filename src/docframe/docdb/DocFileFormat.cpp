/*
 * Holds the format helpers the docdb code shares: the error that keeps the shown message apart
 * from its detail, minute-precision time stamps, the empty database's schema, and the paths of
 * plate.dat and the blank templates under the shared data folder.
 */
#include "docframe/docdb/DocFileFormat.h"

#include "services/ShareDir.h"

namespace mirevo {

// what() carries the same text as message(), as a standard string.
DocFileError::DocFileError(const QString &message, const QString &detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
{
}

QString DocTimeStamp(const QDateTime &localTime)
{
    // Converting first writes any UTC or offset time as local wall-clock time, and the format
    // drops seconds, so 14:05:59 becomes "…T14:05".
    return localTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

QString PlateSchemaSql()
{
    // Only the columns the format names; the binder adds "comment" and
    // "filename" to resources when it first lists a file.
    return QStringLiteral(
        "CREATE TABLE properties (author TEXT, company TEXT, version TEXT, authorid TEXT, generator TEXT, "
        "doctitle TEXT, docver TEXT, summary TEXT, keyword TEXT, curview INTEGER, thumb BLOB);\n"
        "CREATE TABLE docstreams (rectype INTEGER, content, sdate TEXT);\n"
        "CREATE TABLE resources (resid INTEGER PRIMARY KEY, rectype INTEGER, sdate TEXT, data BLOB);\n");
}

QString PlateDatPath() { return sharedDataFolder() + QStringLiteral("plate.dat"); }

QString BlankTemplateFolderName() { return QStringLiteral("Blank Documents"); }

QString BlankTemplateFileName(bool rightToLeft)
{
    return rightToLeft ? QStringLiteral("Right to Left.QWPlate") : QStringLiteral("Left to Right.QWPlate");
}

QString BlankTemplatePath(bool rightToLeft)
{
    return sharedDataFolder() + QStringLiteral("Templates/") + BlankTemplateFolderName() + u'/'
           + BlankTemplateFileName(rightToLeft);
}

} // namespace mirevo

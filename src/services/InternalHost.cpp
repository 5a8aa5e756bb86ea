/*
 * Builds and takes apart addresses on the internal host, each made of the shared prefix, a folder,
 * and an identifier after a slash. Picture addresses fold the rectype into the number, so
 * ResourceAddress and ParseResourceAddress must agree on the 2000 offset.
 */
#include "services/InternalHost.h"

namespace mirevo {

QString InternalAddressPrefix()
{
    return QStringLiteral("http://") + QLatin1String(InternalHost) + u'/';
}

QString DocStreamAddress(int rectype)
{
    return InternalAddressPrefix() + QStringLiteral("docstreams/") + QString::number(rectype);
}

QString ResourceAddress(qint64 rowId, int rectype, const QString &ext)
{
    // Row 5 of a background picture becomes "resources/2005"; ParseResourceAddress reverses this.
    const qint64 number = rectype == 2 ? rowId + 2000 : rowId;
    return InternalAddressPrefix() + QStringLiteral("resources/") + QString::number(number) + ext;
}

std::optional<InternalAddress> SplitInternalAddress(const QString &address)
{
    const QString prefix = InternalAddressPrefix();
    if (!address.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = address.mid(prefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    // With no slash after the prefix, the whole rest is the folder and the identifier is empty.
    if (slash < 0)
        return InternalAddress{rest, QString()};
    return InternalAddress{rest.left(slash), rest.mid(slash + 1)};
}

std::optional<ResourceRef> ParseResourceAddress(const QString &address)
{
    const auto parts = SplitInternalAddress(address);
    if (!parts || parts->folder.compare(QLatin1String("resources"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QString digits = parts->identifier;
    const qsizetype dot = digits.indexOf(u'.');
    // The identifier may carry the extension that ResourceAddress appends, so "12.jpg" reads as
    // 12.
    if (dot >= 0)
        digits.truncate(dot);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    // Empty digits, as in "resources/.jpg", fail toLongLong and give nullopt.
    if (!ok || number < 0)
        return std::nullopt;
    // "2005" gives row 5 of rectype 2; "12" gives row 12 of rectype 1.
    if (number >= 2000)
        return ResourceRef{number - 2000, 2};
    return ResourceRef{number, 1};
}

} // namespace mirevo

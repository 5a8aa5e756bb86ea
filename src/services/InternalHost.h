#pragma once
#include <QString>

#include <optional>

namespace mirevo {

// Host name of the internal document namespace ("http://mirevo.invalid/...").
inline constexpr const char *InternalHost = "mirevo.invalid";

// "http://mirevo.invalid/"
QString InternalAddressPrefix();

// Address of one docstream row (row id = rectype).
QString DocStreamAddress(int rectype);

// Address of a picture: rectype 1 rows by their row id, rectype 2 rows
// (background pictures) by row id + 2000. ext keeps its dot (".jpg").
QString ResourceAddress(qint64 rowId, int rectype, const QString &ext);

// An internal address split as the namespace handler splits it.
struct InternalAddress {
    QString folder;     // "docstreams", "resources", ...
    QString identifier; // what follows the folder and its slash
};

// nullopt when the address is not on the internal host (compared
// without regard to case, as the handler does).
std::optional<InternalAddress> SplitInternalAddress(const QString &address);

// A picture row named by an internal "resources" address.
struct ResourceRef {
    qint64 rowId = 0;
    int rectype = 1; // 1 picture, 2 background picture
};

// The number is the identifier up to its first full stop; 2000 and more
// name rectype 2 at number - 2000. nullopt for other folders or no number.
std::optional<ResourceRef> ParseResourceAddress(const QString &address);

} // namespace mirevo

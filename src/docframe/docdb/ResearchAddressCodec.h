#pragma once
#include <QByteArray>
#include <QStringList>

namespace mirevo {

inline constexpr int ResearchBrowserCount = 11;

// Docstream 16: the eleven research addresses, one per line, each ended by
// CR LF, in Windows-1252. Characters outside printable ASCII are written
// percent-encoded (UTF-8), so no address turns into "?".
QByteArray EncodeResearchAddresses(const QStringList &addresses);

// The stored lines (a leading UTF-16 byte-order mark selects UTF-16, else
// Windows-1252), at most eleven, percent-encoded non-ASCII characters
// decoded. Only a stream of more than five lines names the addresses: for
// five or fewer the result is empty and the addresses stay as they are.
QStringList DecodeResearchAddresses(const QByteArray &stream);

} // namespace mirevo

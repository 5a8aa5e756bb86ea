#pragma once
#include "docframe/docdb/DocumentContent.h"

#include <QByteArray>
#include <QStringList>

namespace mirevo {

inline constexpr int ResearchBrowserCount = 11;

// Docstream 16: the eleven research addresses, one per line, each ended by
// CR LF, in Windows-1252. Controls and characters the code page can't hold
// are written percent-encoded (UTF-8), so no address turns into "?".
QByteArray EncodeResearchAddresses(const QStringList &addresses);

// Docstream 16 of a save: the stream as it was read while the addresses
// are still what the reader made of it, else the addresses encoded.
QByteArray EncodeResearchStream(const DocumentContent &content);

// The stored lines (a leading UTF-16 byte-order mark selects UTF-16, else
// Windows-1252), at most eleven, percent-encoded non-ASCII characters
// decoded. Only a stream of more than five lines names the addresses: for
// five or fewer the result is empty and the addresses stay as they are.
QStringList DecodeResearchAddresses(const QByteArray &stream);

} // namespace mirevo

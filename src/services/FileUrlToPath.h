#pragma once
#include <QString>

namespace mirevo {

// The local path of a file address ("file:///home/a/b%20c.png" gives
// "/home/a/b c.png"). Percent escapes are decoded; case is kept. Empty
// when the address is not a local file address.
QString FileUrlToPath(const QString &url);

} // namespace mirevo

#pragma once
#include <QString>

namespace mirevo {

// The File page's size text: below 1024 bytes "N Bytes"; below 1 MB the
// size in kilobytes with two decimals ("1.50 KB"); else in megabytes.
QString FileSizeText(qint64 bytes);

} // namespace mirevo

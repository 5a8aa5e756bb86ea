#pragma once
#include <QByteArray>
#include <QString>

namespace mirevo {

// 8-bit ("ANSI") text in stored formats is Windows-1252. The five bytes the
// code page leaves undefined map to the C1 controls of the same value, so
// every byte decodes and encodes back unchanged.
QString FromWindows1252(const QByteArray &bytes);

// Characters outside the code page become '?'; *lossless tells whether
// that happened.
QByteArray ToWindows1252(const QString &text, bool *lossless = nullptr);

} // namespace mirevo

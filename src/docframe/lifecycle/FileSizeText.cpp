/*
 * Formats a byte count for the File page in the system locale, without group separators, as bytes,
 * kilobytes or megabytes.
 */
#include "docframe/lifecycle/FileSizeText.h"

#include <QLocale>

namespace mirevo {

QString FileSizeText(qint64 bytes)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Bytes");
    if (bytes < 1048576)
        return locale.toString(bytes / 1024.0, 'f', 2) + QStringLiteral(" KB");
    return locale.toString(bytes / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

} // namespace mirevo

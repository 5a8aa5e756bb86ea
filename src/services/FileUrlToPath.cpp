/*
 * Turns a local file address into its path via QUrl; other addresses give empty.
 */
#include "services/FileUrlToPath.h"

#include <QUrl>

namespace mirevo {

QString FileUrlToPath(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    if (!u.isValid() || !u.isLocalFile())
        return {};
    return u.toLocalFile();
}

} // namespace mirevo

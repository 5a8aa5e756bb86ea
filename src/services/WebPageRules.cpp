/*
 * Allows only http, https, data and blob addresses, and rejects any whose host equals
 * InternalHost, compared without regard to case.
 */
#include "services/WebPageRules.h"

#include "services/InternalHost.h"

namespace mirevo {

bool WebPageMayLoad(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("data")
        && scheme != QLatin1String("blob"))
        return false;
    return url.host().compare(QLatin1String(InternalHost), Qt::CaseInsensitive) != 0;
}

} // namespace mirevo

/*
 * Opens an address in a web browser found on the system. OpenInWebBrowser tries browserProgram
 * first, which scans $BROWSER and then a fixed list of program names. Only when that finds nothing
 * does it fall back to the desktop opener, and only if xdg-mime names an installed handler for
 * https or http. A browser that is found but fails to start does not lead on to the desktop
 * opener. Either way the caller then gets the no-browser message.
 */
#include "services/WebBrowser.h"

#include "services/Launchers.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace mirevo {

namespace {

// A browser program: $BROWSER (a colon-separated list, as sensible-browser
// reads it), then the Debian alternatives, then browsers by name.
QString browserProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("BROWSER");
    for (const QString &entry : fromEnvironment.split(u':', Qt::SkipEmptyParts)) {
        // Only the first word of each entry is kept, so "firefox --new-window" runs firefox
        // without the option.
        const QString program = entry.trimmed().section(u' ', 0, 0);
        const QString found = QFileInfo(program).isAbsolute() ? program : FindOutsideProgram(program);
        if (!found.isEmpty() && QFileInfo(found).isExecutable())
            return found;
    }
    // Tried in this order, so the system-wide alternatives win over any browser found by name.
    for (const char *name : {"x-www-browser", "www-browser", "firefox-esr", "firefox", "chromium", "google-chrome",
                             "epiphany-browser", "epiphany", "falkon", "konqueror"})
        if (const QString found = FindOutsideProgram(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

// Whether the desktop names a program for http addresses whose entry is
// installed.
bool desktopHasBrowser()
{
    const QString xdgMime = FindOutsideProgram(QStringLiteral("xdg-mime"));
    const QString xdgOpen = FindOutsideProgram(QStringLiteral("xdg-open"));
    if (xdgMime.isEmpty() || xdgOpen.isEmpty())
        return false;
    // https is asked about first. A query that has not finished within 5 seconds, or exits with a
    // non-zero code, moves on to http.
    for (const char *scheme : {"x-scheme-handler/https", "x-scheme-handler/http"}) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(scheme)});
        if (!query.waitForFinished(5000) || query.exitCode() != 0)
            continue;
        const QString entry = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
        // A handler counts only when its desktop entry is found in an applications folder, so a
        // default that names an uninstalled program is ignored.
        if (!entry.isEmpty()
            && !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString NoWebBrowserMessage(const QUrl &address)
{
    // Local files are shown as native paths, and other addresses as written.
    return QStringLiteral("No web browser is set up to open %1")
        .arg(address.isLocalFile() ? QDir::toNativeSeparators(address.toLocalFile()) : address.toString());
}

bool OpenInWebBrowser(const QUrl &address, QString *message)
{
    if (const QString browser = browserProgram(); !browser.isEmpty()) {
        // A result of 0 from RunHidden counts as success. Any other result ends in the no-browser
        // message without trying the desktop opener.
        if (RunHidden(browser, {address.toString(QUrl::FullyEncoded)}) == 0)
            return true;
    } else if (desktopHasBrowser() && QDesktopServices::openUrl(address)) {
        return true;
    }
    if (message)
        *message = NoWebBrowserMessage(address);
    return false;
}

} // namespace mirevo

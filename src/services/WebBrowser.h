#pragma once
#include <QString>
#include <QUrl>

namespace mirevo {

// Opens an address (a web page or a local help page) in the user's web
// browser: the first of $BROWSER, x-www-browser, www-browser and the usual
// browsers found on PATH, else the desktop's opener when the desktop has a
// web browser set up for http addresses. False, with *message "No web
// browser is set up to open <address>", when there is none; nothing is
// started then (the desktop's opener would fail without a word, or hand a
// local page to some other program).
bool OpenInWebBrowser(const QUrl &address, QString *message);

// What a writer is told when no browser is set up for address.
QString NoWebBrowserMessage(const QUrl &address);

} // namespace mirevo

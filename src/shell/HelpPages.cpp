/*
 * Opens the help page in the web browser, and when that fails shows why in the document frame
 * where help was asked for, or else in the host's message list. The host's own help file is used
 * when set, otherwise the contents page in the common data folder.
 */
#include "shell/HelpPages.h"

#include "docframe/TQWDocFrm.h"
#include "services/AppFolders.h"
#include "services/WebBrowser.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QUrl>

namespace mirevo {

QString HelpContentsPage()
{
    return CommonDataFolder + QStringLiteral("help/index.htm");
}

bool OpenHelpPage(const QString &page, QString *message)
{
    // A missing path or a folder fails here with its own message, before the browser is asked.
    if (!QFileInfo(page).isFile()) {
        *message = QStringLiteral("The help is missing (%1 was not found); reinstall Mirevo to have it").arg(page);
        return false;
    }
    return OpenInWebBrowser(QUrl::fromLocalFile(page), message);
}

void ShowHelpContentsHere(QWidget *where)
{
    QString message;
    if (OpenHelpPage(QWHost && !QWHost->helpFile.isEmpty() ? QWHost->helpFile : HelpContentsPage(), &message))
        return;
    // Told where the key was pressed: in the document in front, or on the
    // start page.
    auto *frame = qobject_cast<TQWDocFrm *>(where);
    // A tab page may hold the frame inside it rather than be the frame.
    if (!frame && where)
        frame = where->findChild<TQWDocFrm *>();
    if (frame)
        frame->ShowDocMessage(message);
    else if (QWHost)
        QWHost->HostMessage(message);
}

void InstallHelpHooks(StartupHooks &hooks)
{
    hooks.showHelpContents = [] {
        // A current page with no frame in it sends the message to the host.
        ShowHelpContentsHere(QWHost ? QWHost->documentTabs()->currentWidget() : nullptr);
    };
}

} // namespace mirevo

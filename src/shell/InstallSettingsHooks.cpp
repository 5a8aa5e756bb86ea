/*
 * Connects the settings record, the skin and the settings page to start-up. loadSettings reads
 * SettingsFile into HostSettings, and applySkin uses that record's skin name, hue and saturation.
 * The side bar gets an Application Settings item whose page OpenSettingsPage builds.
 * showSettingsPage opens that item, unless an earlier hook already set it.
 */
#include "shell/InstallSettingsHooks.h"

#include "panels/pickers/Pickers.h"
#include "services/AppFolders.h"
#include "services/settings/OndrelSettings.h"
#include "shell/SkinManager.h"
#include "shell/StartPageSideBar.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/qwhost_settings.h"

#include <QVBoxLayout>

namespace mirevo {

Tqwhost_settings *OpenSettingsPage(QWidget *container)
{
    // Only a direct child counts, so each container holds at most one settings page, reused on
    // every call.
    auto *page = container->findChild<Tqwhost_settings *>(QString(), Qt::FindDirectChildrenOnly);
    if (!page) {
        if (!container->layout())
            new QVBoxLayout(container);
        page = new Tqwhost_settings(SettingsFile, HostSettings(), container);
        container->layout()->addWidget(page);
        QObject::connect(page, &Tqwhost_settings::hostMessage, page, [](const QString &text) {
            if (QWHost)
                QWHost->HostMessage(text);
        });
    }
    // A page already on view is refreshed here, because showing it again would do nothing.
    if (page->isVisible())
        page->refresh();
    else
        page->show();
    return page;
}

void InstallSettingsHooks(StartupHooks &hooks)
{
    hooks.createStartupObjects.push_back([] { CreatePickers(); });
    hooks.loadSettings = [] { LoadSettings(SettingsFile, HostSettings()); };
    hooks.applySkin = [] {
        const TOndrelSettings &s = HostSettings();
        // An empty skin name leaves the current skin as it is.
        if (!s.SkinName.isEmpty())
            skinManager().setSkin(s.SkinName, s.SkinHue, s.SkinSaturation);
    };
    // The side bar's Application Settings item; the start page adds its
    // other items to the same bar.
    auto previousSideBar = hooks.buildStartPageSideBar;
    hooks.buildStartPageSideBar = [previousSideBar](TQWHost &host) {
        // The earlier builder runs first, so its items come before Application Settings on the
        // bar.
        if (previousSideBar)
            previousSideBar(host);
        if (StartPageSideBar *bar = startPageSideBar(host.startPageSideBar()))
            bar->addItem(QStringLiteral("Application Settings"), [](QWidget *container) -> QWidget * {
                return OpenSettingsPage(container);
            });
    };
    if (!hooks.showSettingsPage)
        hooks.showSettingsPage = [] {
            if (!QWHost)
                return;
            if (StartPageSideBar *bar = startPageSideBar(QWHost->startPageSideBar()))
                bar->openItem(QStringLiteral("Application Settings"));
        };
}

} // namespace mirevo

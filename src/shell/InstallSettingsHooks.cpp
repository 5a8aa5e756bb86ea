#include "shell/InstallSettingsHooks.h"

#include "panels/pickers/Pickers.h"
#include "services/AppFolders.h"
#include "services/settings/OndrelSettings.h"
#include "shell/SkinManager.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/qwhost_settings.h"

#include <QVBoxLayout>

namespace mirevo {

Tqwhost_settings *OpenSettingsPage(QWidget *container)
{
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
        if (!s.SkinName.isEmpty())
            skinManager().setSkin(s.SkinName, s.SkinHue, s.SkinSaturation);
    };
    // Until the start page has its side bar, the page opens in the side
    // bar's place.
    if (!hooks.showSettingsPage)
        hooks.showSettingsPage = [] {
            if (QWHost && QWHost->startPageSideBar())
                OpenSettingsPage(QWHost->startPageSideBar());
        };
}

} // namespace mirevo

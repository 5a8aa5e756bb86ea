/*
 * Wires dictionary lending into start-up and the settings page. Lending's messages go to the
 * host's message list, detection reports its problems there and refreshes any open settings pages,
 * and the settings page reads the detected list and readiness through its backends.
 */
#include "shell/InstallDictionaryHooks.h"

#include "services/spell/DictionaryLending.h"
#include "shell/SettingsPageBackends.h"
#include "shell/StartupHooks.h"
#include "shell/TQWHost.h"
#include "shell/qwhost_settings.h"

#include <QCoreApplication>

namespace mirevo {

void InstallDictionaryHooks(StartupHooks &hooks)
{
    SetDictionaryMessageSink([](const QString &text) {
        if (QWHost)
            QWHost->HostMessage(text);
    });
    hooks.detectDictionaries = [](std::function<void()> done) {
        DetectDictionaries([done](const QStringList &problems) {
            if (QWHost) {
                for (const QString &p : problems)
                    QWHost->HostMessage(p);
                // A settings page opened while detection ran fills its lists now.
                for (Tqwhost_settings *page : QWHost->findChildren<Tqwhost_settings *>())
                    page->refresh();
            }
            // done runs even when the host window is gone, so start-up goes on either way.
            if (done)
                done();
        });
    };
    SettingsPageBackends &backends = settingsPageBackends();
    backends.availableDictionaries = [] {
        QList<AvailableDictionary> list;
        for (const QString &line : std::as_const(AvailableDictionaries)) {
            // "en_US=English" gives the pair ("en_US", "English"); a line with no '=' or one
            // starting with '=' (eq <= 0) is skipped.
            const int eq = line.indexOf(u'=');
            if (eq > 0)
                list.append({line.left(eq), line.mid(eq + 1)});
        }
        return list;
    };
    backends.dictionariesReady = [] { return DictionariesDetected(); };
    hooks.freeDictionaries = [] { FreeAllDictionaries(); };
}

} // namespace mirevo

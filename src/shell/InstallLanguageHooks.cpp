/*
 * Sets up language tools. At start-up it finds the outside speech and PHP programs and makes the
 * shared keyboard layouts. It also gives the settings page its keyboard list and the launcher for
 * the desktop's keyboard settings.
 */
#include "shell/InstallLanguageHooks.h"

#include "language/tools/SpeechOutput.h"
#include "services/Launchers.h"
#include "services/PhpBridge.h"
#include "services/keyboard/KeyboardLayouts.h"
#include "shell/SettingsPageBackends.h"
#include "shell/StartupHooks.h"

#include <QCoreApplication>
#include <QPointer>

namespace mirevo {

KeyboardLayouts &ProgramKeyboardLayouts()
{
    // Owned by the application object, which outlives every frame.
    static QPointer<KeyboardLayouts> layouts;
    // The QPointer turns null if the layouts object is destroyed, so the next call makes them
    // again rather than using a dangling pointer.
    if (!layouts)
        layouts = KeyboardLayouts::ForThisSession(QCoreApplication::instance()).release();
    return *layouts;
}

void InstallLanguageHooks(StartupHooks &hooks)
{
    hooks.createStartupObjects.push_back([] {
        SpeechOutput::SetProgram(FindOutsideProgram(QStringLiteral("espeak-ng")));
        PhpBridge::SetInterpreter(FindOutsideProgram(QStringLiteral("php8.2")));
        ProgramKeyboardLayouts();
    });
    SettingsPageBackends &backends = settingsPageBackends();
    backends.listKeyboardLayouts = [] {
        QList<tkeylayout> list;
        for (const KeyboardLayout &k : ProgramKeyboardLayouts().layouts())
            list.append({k.name, k.id, qint64(k.handle)});
        return list;
    };
    backends.addKeyboards = [] { return StartDesktopKeyboardSettings(); };
}

} // namespace mirevo

#include "docframe/DocNamespaceProvider.h"
#include "ocr/LatinOcr.h"
#include "services/Launchers.h"
#include "services/AppFolders.h"
#include "shell/InstallDictionaryHooks.h"
#include "shell/DocFrameTab.h"
#include "shell/InstallGestureHooks.h"
#include "shell/InstallLanguageHooks.h"
#include "shell/HelpPages.h"
#include "shell/InstallSettingsHooks.h"
#include "shell/InstallStartPageHooks.h"
#include "shell/StartupHooks.h"

// Each feature that plugs into start-up declares its install function here
// and calls it below, one line each.

namespace mirevo {

void InstallStartupHooks(StartupHooks &hooks)
{
    // The start page adds its side-bar items before Application Settings.
    InstallStartPageHooks(hooks);
    InstallSettingsHooks(hooks);
    InstallDocumentTabHooks(hooks, &DocFrameTab::Make);
    InstallDictionaryHooks(hooks);
    InstallLanguageHooks(hooks);
    hooks.registerNamespaceHandler = RegisterNamespaceHandler;
    InstallGestureHooks(hooks);
    InstallHelpHooks(hooks);
    // The OCR page's Latin route runs the tesseract found at start-up.
    hooks.createStartupObjects.push_back([] { SetLatinOcrProgram(FindOutsideProgram(QStringLiteral("tesseract"))); });
}

} // namespace mirevo

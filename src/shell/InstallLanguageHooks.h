#pragma once

namespace mirevo {

class KeyboardLayouts;
struct StartupHooks;

// The program's keyboard layouts (the X server's groups, or the program's
// own layouts), made on first use; every document frame and the settings
// page share them.
KeyboardLayouts &ProgramKeyboardLayouts();

// Gives the settings page its keyboard lists and "Add new Keyboards", and
// finds the speech program at start-up.
void InstallLanguageHooks(StartupHooks &hooks);

} // namespace mirevo

#pragma once

class QWidget;

namespace mirevo {

struct StartupHooks;
class Tqwhost_settings;

// Plugs the settings store, the skin and the settings page into start-up:
// the pickers are made, the settings record loaded and the skin applied.
void InstallSettingsHooks(StartupHooks &hooks);

// Shows the Application Settings page inside container, making it on first
// use (its lines go to the host's message list); every showing reads the
// settings again.
Tqwhost_settings *OpenSettingsPage(QWidget *container);

} // namespace mirevo

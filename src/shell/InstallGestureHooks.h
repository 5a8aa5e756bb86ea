#pragma once

namespace mirevo {

struct StartupHooks;

// The host's mouse-gesture recogniser (margin 10): a recognised gesture over
// the host window goes to hooks.mouseGestureExecute as its text.
void InstallGestureHooks(StartupHooks &hooks);

} // namespace mirevo

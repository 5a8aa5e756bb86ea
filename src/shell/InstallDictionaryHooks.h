#pragma once

namespace mirevo {

struct StartupHooks;

// Dictionary detection at start-up, the settings page's dictionary lists
// and lending's messages in the host's list.
void InstallDictionaryHooks(StartupHooks &hooks);

} // namespace mirevo

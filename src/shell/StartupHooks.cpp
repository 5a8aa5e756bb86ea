/*
 * Creates the program's one StartupHooks on its first call and returns that same instance every
 * time.
 */
#include "shell/StartupHooks.h"

namespace mirevo {

StartupHooks &startupHooks()
{
    static StartupHooks hooks;
    return hooks;
}

} // namespace mirevo

/*
 * Decides when autosave runs: an interval from the environment or a default, combined with state
 * checks.
 */
#include "docframe/lifecycle/AutosaveClock.h"

#include <QtGlobal>

namespace mirevo {

int AutosaveIntervalSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(AutosaveSecondsVariable, &ok);
    // A missing, non-numeric, zero or negative value falls back to 480 seconds.
    return ok && seconds > 0 ? seconds : 8 * 60;
}

bool AutosaveDue(const AutosaveState &state, const QDateTime &now, int intervalSeconds)
{
    return state.changedSinceAutosave && !state.busy && state.openTime.isValid()
           && state.openTime.secsTo(now) >= intervalSeconds && state.idleTenths >= AutosaveIdleTenths;
}

} // namespace mirevo

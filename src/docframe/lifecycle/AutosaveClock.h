#pragma once
#include <QDateTime>

namespace mirevo {

// Seconds between autosaves: 8 minutes, or the whole number of seconds in
// the environment variable MIREVO_AUTOSAVE_SECONDS (tests and scripts).
inline constexpr const char *AutosaveSecondsVariable = "MIREVO_AUTOSAVE_SECONDS";
int AutosaveIntervalSeconds();

// The user must have been idle this long (tenths of a second).
inline constexpr int AutosaveIdleTenths = 8;

struct AutosaveState {
    bool changedSinceAutosave = false;
    QDateTime openTime; // opened or last auto-saved
    int idleTenths = 0;
    // A save, a close or a load is under way: no autosave runs then.
    bool busy = false;
};

// Whether the change-tracking tick should autosave now.
bool AutosaveDue(const AutosaveState &state, const QDateTime &now, int intervalSeconds = AutosaveIntervalSeconds());

} // namespace mirevo

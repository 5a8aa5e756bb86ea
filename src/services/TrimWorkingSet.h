#pragma once

namespace mirevo {

// Hands memory the program no longer uses back to the system, then lets
// pending events run. Errors are ignored.
void TrimWorkingSet();

} // namespace mirevo

#pragma once
#include <QString>

// Checks of the program's own rules while it runs. In verifying builds (the
// CMake option MIREVO_VERIFY: on in debug and test builds, off in release
// builds) a check whose rule fails stops the program with the rule's name
// and the values involved; the checks run in debug builds, and in others
// when the environment asks (MIREVO_VERIFY=1, which the test suite sets).
// In release builds the checks compile to nothing.
//
//   MIREVO_VERIFY(depth > 0, "change batch closed while none is open",
//                 QStringLiteral("depth %1").arg(depth));
//
// The values are worked out only when the rule fails; checks that cost
// more than a comparison go inside if (MIREVO_VERIFYING()).

namespace mirevo {

bool verifyEnabled();
[[noreturn]] void verifyFailed(const char *rule, const QString &values, const char *file, int line);

} // namespace mirevo

#ifdef MIREVO_VERIFY_BUILD
#define MIREVO_VERIFYING() (::mirevo::verifyEnabled())
#define MIREVO_VERIFY(condition, rule, values)                                                                        \
    do {                                                                                                              \
        if (::mirevo::verifyEnabled() && !(condition))                                                                \
            ::mirevo::verifyFailed(rule, values, __FILE__, __LINE__);                                                 \
    } while (false)
#else
#define MIREVO_VERIFYING() false
#define MIREVO_VERIFY(condition, rule, values)                                                                        \
    do {                                                                                                              \
    } while (false)
#endif

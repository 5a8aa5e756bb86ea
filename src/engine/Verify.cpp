/*
 * Turns the checks on or off once per process and, when a check fails, prints the rule, the values
 * and the place to stderr, then aborts.
 */
#include "engine/Verify.h"

#include <cstdio>
#include <cstdlib>

namespace mirevo {

bool verifyEnabled()
{
    static const bool on = [] {
        const QByteArray asked = qgetenv("MIREVO_VERIFY");
        // A set variable wins: any value but "0" turns checks on.
        if (!asked.isEmpty())
            return asked != "0";
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }();
    return on;
}

void verifyFailed(const char *rule, const QString &values, const char *file, int line)
{
    std::fprintf(stderr, "verify failed: %s: %s (%s:%d)\n", rule, qPrintable(values), file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace mirevo

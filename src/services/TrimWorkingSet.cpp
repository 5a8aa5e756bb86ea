/*
 * Returns freed heap memory to the system on glibc, then processes pending events.
 */
#include "services/TrimWorkingSet.h"

#include <QCoreApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mirevo {

void TrimWorkingSet()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}

} // namespace mirevo

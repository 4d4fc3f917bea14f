/*
 * Fills both callables with the running system's own timer and Sleep.
 */
#include "WaitClock.h"

#include <kcl/PreciseTime.h>

#include <windows.h>

namespace CKavrel {

WaitClock WaitClock::real()
{
    return {[] { return kcl::getPreciseTime(); }, [](unsigned long ms) { Sleep(ms); }};
}

} // namespace CKavrel

/*
 * Fills just one timeval field: 2500 gives 2 s, 999 gives 999000 microseconds.
 */
#include "WaitTime.h"

namespace CKavrel {

timeval waitTimeFor(int timeoutMs)
{
    timeval wait{};
    if (timeoutMs / 1000 >= 1)
        wait.tv_sec = timeoutMs / 1000;
    else
        wait.tv_usec = static_cast<long>(timeoutMs) * 1000;
    return wait;
}

} // namespace CKavrel

/*
 * Reads time as counter ticks divided by ticks per second: 25,000,000 ticks at 10,000,000 per
 * second give 2.5.
 */
#include "ncl/Time.h"

#include "ncl/Exceptions.h"

#include <windows.h>

#include <cmath>

namespace ncl {
namespace {

// Read once, on the first successful call.
double g_frequency = 0.0;

} // namespace

double secondsNow()
{
    // Zero means not read yet, so a failed attempt is repeated on the next call.
    if (g_frequency == 0.0) {
        LARGE_INTEGER frequency{};
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
            throw ETime();
        g_frequency = static_cast<double>(frequency.QuadPart);
    }
    LARGE_INTEGER counter{};
    if (!QueryPerformanceCounter(&counter))
        throw ETime();
    return static_cast<double>(counter.QuadPart) / g_frequency;
}

void sleepSeconds(double seconds)
{
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0.0))
        throw EThread();
    Sleep(static_cast<DWORD>(std::floor(seconds * 1000.0)));
}

} // namespace ncl

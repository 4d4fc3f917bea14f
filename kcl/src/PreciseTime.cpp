#include "kcl/PreciseTime.h"

#include "kcl/Exception.h"

#include <atomic>

namespace kcl {
namespace {

// Read on the first call; 0 until a read succeeded. Racing first calls read the same value.
std::atomic<LONGLONG> g_frequency{0};

LONGLONG counterFrequency()
{
    LONGLONG frequency = g_frequency.load();
    if (frequency != 0)
        return frequency;
    LARGE_INTEGER value;
    if (!QueryPerformanceFrequency(&value) || value.QuadPart == 0)
        throw EKCL();
    g_frequency.store(value.QuadPart);
    return value.QuadPart;
}

} // namespace

double getPreciseTime()
{
    const LONGLONG frequency = counterFrequency();
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter))
        throw EKCL();
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency);
}

} // namespace kcl

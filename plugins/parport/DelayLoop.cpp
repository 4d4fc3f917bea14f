/*
 * Provides the time base for bus delays: the performance counter measures the empty loop, and the
 * result converts seconds into loop counts. Calibration runs on the first request for the loop's
 * cost, so callers of countFor need no separate step.
 */
#include "DelayLoop.h"

#include <windows.h>

#include <mutex>

namespace CKavrel {

namespace {

int64_t counterFrequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<int64_t>(value.QuadPart);
    }();
    return frequency;
}

double g_secondsPerIteration = 0.0;
std::once_flag g_calibrated;

constexpr double minimumCalibrationTime = 5e-6;

double measureLoop()
{
    // Doubles the count until the run is long enough to measure. At 2 ns per iteration, 1600
    // iterations take 3.2 us and are too short; 3200 take 6.4 us, which gives 2 ns again.
    for (int64_t n = 100;; n *= 2) {
        // Yields first, to make it less likely that the thread is switched out during the timed
        // run.
        Sleep(0);
        const int64_t start = PerformanceCounter::now();
        DelayLoop::run(n);
        const int64_t elapsed = PerformanceCounter::now() - start - PerformanceCounter::overhead();
        const double seconds = PerformanceCounter::toSeconds(elapsed);
        if (seconds >= minimumCalibrationTime)
            return seconds / static_cast<double>(n);
    }
}

} // namespace

int64_t PerformanceCounter::now()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

double PerformanceCounter::toSeconds(int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(counterFrequency());
}

int64_t PerformanceCounter::overhead()
{
    static const int64_t cost = [] {
        Sleep(0);
        const int64_t first = now();
        // Two reads back to back differ by about the cost of one read.
        return now() - first;
    }();
    return cost;
}

void DelayLoop::calibrate()
{
    // Later callers must not time a bus with an unmeasured loop: they wait for the first.
    std::call_once(g_calibrated, [] { g_secondsPerIteration = measureLoop(); });
}

double DelayLoop::secondsPerIteration()
{
    calibrate();
    return g_secondsPerIteration;
}

int64_t DelayLoop::countFor(double seconds)
{
    return static_cast<int64_t>(seconds / secondsPerIteration());
}

void DelayLoop::run(int64_t count)
{
    // volatile keeps the empty loop: its executed cost is the unit of every delay.
    for (volatile int64_t n = count; n > 0;) {
        const int64_t next = n - 1;
        n = next;
    }
}

} // namespace CKavrel

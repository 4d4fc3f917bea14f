// Busy-wait timing: an empty count-down loop whose cost per iteration is measured once per
// process against the performance counter, and is the unit of every bus delay.
#pragma once

#include <cstdint>

namespace CKavrel {

class PerformanceCounter {
public:
    static int64_t now();
    static double toSeconds(int64_t ticks);
    // The cost of reading the counter, measured once.
    static int64_t overhead();
};

class DelayLoop {
public:
    // Measures the loop once; concurrent first callers wait for that measurement.
    static void calibrate();
    // Seconds per iteration (after calibrate).
    static double secondsPerIteration();
    // trunc(seconds / cost per iteration).
    static int64_t countFor(double seconds);
    // Runs the loop `count` times; 0 or less waits not at all.
    static void run(int64_t count);
};

} // namespace CKavrel

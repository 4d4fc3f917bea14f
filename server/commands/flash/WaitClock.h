// The time source and the sleep of the polls and waits of the flash exchanges: the performance
// counter in seconds and the system's sleep, or a test's own.
#pragma once

#include <functional>

namespace CKavrel {

struct WaitClock {
    std::function<double()> now;                   // seconds
    std::function<void(unsigned long ms)> sleep;

    static WaitClock real();
};

} // namespace CKavrel

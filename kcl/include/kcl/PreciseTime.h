#pragma once

namespace kcl {

// Seconds from the performance counter, from an arbitrary origin; never goes backwards.
// Throws kcl::EKCL "Requested function is not supported on this platform." without a counter.
double getPreciseTime();

} // namespace kcl

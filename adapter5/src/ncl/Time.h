// Seconds from the performance counter, and a sleep in seconds.
#pragma once

namespace ncl {

// Throws ETime when the counter or its frequency cannot be read.
double secondsNow();
// Sleeps floor(seconds * 1000) ms; 0 or less throws EThread.
void sleepSeconds(double seconds);

} // namespace ncl

#pragma once

#include <functional>

namespace MdiShellTest {

// Dispatches queued messages through the pre-translation of the frames, as the application's
// loop does, until the condition holds or 10 s have passed.
bool pumpUntil(const std::function<bool()>& done);
inline void pump()
{
    pumpUntil([] { return true; });
}

} // namespace MdiShellTest

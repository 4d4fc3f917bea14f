// The idle exit's gate for incoming calls (atl/AtlIncomingCalls.h): the channel hook's side.
#pragma once

namespace ATL::incomingCalls {

// A call's reply is being made: counts it, and waits while the gate is closed.
void passCall() noexcept;

} // namespace ATL::incomingCalls

// One request of the simulator's control channel: a command line out, its reply line back.
#pragma once

#include "boardsim/Net.h"

#include <string>

namespace boardsim {

// The reply ("ok ...", "error ..."); throws std::runtime_error when the channel closes.
std::string exchangeControlLine(const Socket& control, LineBuffer& replies, const std::string& line);

} // namespace boardsim

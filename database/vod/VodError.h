// The failure of a compile or of a read operation; what() is the message reported to callers.
#pragma once

#include <stdexcept>

namespace vod {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vod

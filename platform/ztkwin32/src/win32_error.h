#pragma once

#include "ztk/string.h"

namespace ztk {
namespace win32 {

// "<what>: <the system's text for error_code>", without the text's line end.
string describe_error(const string& what, unsigned long error_code);

} // namespace win32
} // namespace ztk

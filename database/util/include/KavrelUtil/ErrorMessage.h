// The user's text of a failed call.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <comdef.h>

namespace KavrelUtil {

// Appends to `message`, each part on a line of its own: the error's description, the system's
// text of its code unless empty or the same as the description, and "Error Code: 0x...".
KAVRELUTIL_API void ExpandErrorMessage(_bstr_t& message, _com_error& error);

} // namespace KavrelUtil

/*
 * Turns a Win32 error code into message text by way of the thread's last-error value, which the
 * call overwrites.
 */
#include "win32_error.h"

#include <windows.h>

#include "ztk/exception.h"

namespace ztk {
namespace win32 {

string describe_error(const string& what, unsigned long error_code)
{
    SetLastError(error_code);
    string text = get_last_error();
    text.trim(" \r\n.");
    if (text.empty())
        text.format("error %lu", error_code);
    return what + ": " + text;
}

} // namespace win32
} // namespace ztk

/*
 * Gives COM callers a clock, a sleep and the error code found in a message text, turning
 * exceptions into E_FAIL.
 */
#include "com/Util.h"

#include "com/AnsiText.h"
#include "ncl/Time.h"

#include <cstdlib>

namespace Kavrel {

long errorCodeOf(const std::string& message)
{
    static constexpr char kMarker[] = "(Error Code:";
    const std::size_t marker = message.rfind(kMarker);
    if (marker == std::string::npos)
        return 0;
    // sizeof counts the terminating null, hence the 1 taken off.
    const std::size_t digits = marker + sizeof(kMarker) - 1;
    if (message.find(')', digits) == std::string::npos)
        return 0;
    // "(Error Code:5) (Error Code:-12)" gives -12. Text without digits gives 0, the same as a real
    // code 0.
    return std::strtol(message.c_str() + digits, nullptr, 10);
}

STDMETHODIMP CUtil::get_Time(double* seconds)
{
    if (!seconds)
        return E_POINTER;
    try {
        *seconds = ncl::secondsNow();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CUtil::Delay(double val)
{
    try {
        ncl::sleepSeconds(val);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CUtil::ParseMsgErrorCode(BSTR msg, long* code)
{
    if (!code)
        return E_FAIL;
    try {
        *code = errorCodeOf(ansiText(msg));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace Kavrel

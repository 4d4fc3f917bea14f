#include "SerialErrors.h"
#include "WinHandle.h"

namespace CKavrel {

void throwSystemError(const std::string& what, unsigned long error)
{
    throw SerialError(what + " (system error " + std::to_string(error) + ")");
}

WinHandle createEvent(bool manualReset)
{
    WinHandle event(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
    if (!event.valid())
        throw SerialError("Cannot create Win32 Event");
    return event;
}

} // namespace CKavrel

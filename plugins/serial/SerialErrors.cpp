#include "SerialErrors.h"
#include "WinHandle.h"

#include <algorithm>
#include <iterator>

namespace CKavrel {

namespace {

const unsigned long kDeviceGoneErrors[] = {
    ERROR_BROKEN_PIPE,          // the far end of the line closed: a pseudo-terminal's hang-up
    ERROR_NOT_READY,            // under Wine, reads and ClearCommError after it
    ERROR_BAD_COMMAND,          // a USB-serial port's ClearCommError after the unplug
    ERROR_ACCESS_DENIED,        // a USB-serial port's ReadFile after the unplug
    ERROR_DEV_NOT_EXIST,
    ERROR_DEVICE_NOT_CONNECTED, // an FTDI adapter unplugged
    ERROR_DEVICE_REMOVED,
};

} // namespace

void throwSystemError(const std::string& what, unsigned long error)
{
    throw SerialSystemError(what, error);
}

bool meansDeviceGone(unsigned long error)
{
    return std::find(std::begin(kDeviceGoneErrors), std::end(kDeviceGoneErrors), error) != std::end(kDeviceGoneErrors);
}

WinHandle createEvent(bool manualReset)
{
    WinHandle event(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
    if (!event.valid())
        throw SerialError("Cannot create Win32 Event");
    return event;
}

} // namespace CKavrel

#include "LinkStatus.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <iterator>

namespace CKavrel {
namespace {

constexpr int kSystemErrorBase = 2000;

const wchar_t* const kSystemErrorPlugins[] = {
    L"PARALLEL_I2C_PLUGIN", L"SERIAL_PLUGIN", L"TCP_PLUGIN", L"USB_I2C_PLUGIN", L"VRX_USB_I2C_PLUGIN",
};

const int kLinkClosedErrors[] = {
    WSAECONNRESET,              // the peer closed or reset the connection
    WSAECONNABORTED,            // the connection was aborted on this side
    WSAENETRESET,               // the network dropped it
    WSAENOTCONN,                // the socket is no longer connected
    WSAESHUTDOWN,               // the socket was shut down
    ERROR_DEVICE_NOT_CONNECTED, // the adapter was unplugged
    ERROR_DEV_NOT_EXIST,
};

} // namespace

bool reportsSystemErrors(const std::wstring& pluginName)
{
    return std::find(std::begin(kSystemErrorPlugins), std::end(kSystemErrorPlugins), pluginName) !=
           std::end(kSystemErrorPlugins);
}

bool isLinkClosedStatus(int status)
{
    return status > kSystemErrorBase && std::find(std::begin(kLinkClosedErrors), std::end(kLinkClosedErrors),
                                                  status - kSystemErrorBase) != std::end(kLinkClosedErrors);
}

} // namespace CKavrel

// The bus scan: every present bridge recorded in the shared table, ready ones as such, and
// the firmware downloaded into each unconfigured one, whose ready path is then recorded as
// loading until it comes back.
#pragma once

#include "SharedTable.h"
#include "UsbHost.h"

#include <string>

namespace usblink {

constexpr uint16_t bridgeVendor = 0x12B7;
constexpr uint16_t unconfiguredProduct = 0x0002;
constexpr uint16_t readyProduct = 0x0003;

// Under the scan mutex; firmware files come from the folder (with its trailing separator).
void scanAllDevices(SharedTable& table, UsbHost& host, const std::wstring& firmwareFolder);

// The vendor and product of a device path "\\?\usb#vid_vvvv&pid_pppp#...", or false.
bool parseUsbIds(std::wstring_view path, uint16_t* vendor, uint16_t* product);
// The path the unconfigured device has once its firmware runs: pid_0002 becomes pid_0003.
std::wstring readyPathOf(std::wstring_view unconfiguredPath);
// Whether a path is one of a ready bridge's device interface: the only paths the library
// opens from the shared table, which any local process can write.
bool isReadyBridgePath(std::wstring_view path);

} // namespace usblink

// Bringing an unconfigured bridge up: the loader and then the firmware, from Intel HEX files,
// written into its microcontroller with vendor control transfers.
#pragma once

#include "IntelHex.h"
#include "UsbHost.h"

namespace usblink {

// Holds (true) or releases the microcontroller's CPU reset.
void setCpuReset(UsbDeviceLink& device, bool hold);

// The leading run of external-memory records (above 0x1B3F) with request 0xA3 while the CPU
// runs the loader, then the CPU held in reset and the leading run of internal-memory records
// with request 0xA0. Each run ends at the first record of another type or memory.
void downloadRecords(UsbDeviceLink& device, const std::vector<HexRecord>& records);

// Opens the device and downloads "ldr_12b7_0002.hex" and then "fw_12b7_0002.hex" from the
// folder (with its trailing separator); a file that does not load whole ends the download.
void loadFirmware(UsbHost& host, const std::wstring& devicePath, const std::wstring& folder);

// The folder of the running program's executable, with its trailing separator.
std::wstring programFolder();

} // namespace usblink

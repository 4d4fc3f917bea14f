// The argument text of the Connect command: "key=value" settings separated by ";", keys and
// values lower-cased (A-Z only), at most 255 characters each; and the PC device name of a port
// ("lpt1" to "lpt4" their addresses, an address "0x..." as "parallel 0x...").
#pragma once

#include <map>
#include <string>

namespace CKavrel::connect {

using Settings = std::map<std::wstring, std::wstring>;

// The settings of the text; a later key replaces an earlier one. A key or value longer than
// 255 characters fails with "Invalid parameter.".
Settings parseParameters(const std::wstring& text);

// The port after the parallel-port table ("lpt2" gives "0x278"), before the device prefix.
std::wstring portAddress(const std::wstring& port);
// The device name the PC component's connector has for the port ("parallel 0x278").
std::wstring portDeviceName(const std::wstring& port);

} // namespace CKavrel::connect

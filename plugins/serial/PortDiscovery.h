// Which serial ports this PC has: the COM names the system answers for, and the FTDI adapters
// attached now with the COM port names the registry gives them.
#pragma once

#include "kvp/Loggers.h"

#include <map>
#include <set>
#include <string>

namespace CKavrel {

// "COM1" to "COM255", those GetDefaultCommConfigW answers for, in string order.
std::set<std::wstring> comPortNames();

// Port name -> serial number of every attached FTDI adapter that the registry maps to a port.
// Logs its progress; a failure anywhere logs "Failed to check for FTDI ports" and gives none.
std::map<std::wstring, std::wstring> ftdiPorts(const kvp::Loggers& loggers);

} // namespace CKavrel

// Which of the PC's connector features a previous-generation port text stands for.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Kavrel {

// One property that picks the connector ("Name" or "UID", and its value).
using ConnectorFilter = std::pair<std::wstring, std::wstring>;

// The filters to try, in order, for the port text (case-sensitive): a COM port by its name, the
// parallel ports 0x378 / 0x278, a USB bridge, the TCP connector for "ETHERNET1"; empty when the
// text names none.
std::vector<ConnectorFilter> pcConnectorFilters(const std::string& port);

} // namespace Kavrel

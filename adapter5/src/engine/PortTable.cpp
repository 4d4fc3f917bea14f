/*
 * Translates a port text into the property filters that find the PC's connector. The rules run
 * from top to bottom and the first match wins, so their order matters.
 */
#include "engine/PortTable.h"

#include <comdef.h>

namespace Kavrel {
namespace {

std::wstring wide(const std::string& text)
{
    // An empty _bstr_t may convert to a null pointer, from which a std::wstring must not be built.
    const _bstr_t converted(text.c_str());
    return converted.length() ? static_cast<const wchar_t*>(converted) : L"";
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

std::vector<ConnectorFilter> pcConnectorFilters(const std::string& port)
{
    // Any text containing "COM" stops here, even one that also contains "USB".
    if (contains(port, "COM"))
        return {{L"Name", wide(port)}};
    if (port == "0x378" || port == "0X378")
        return {{L"UID", L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"}};
    if (port == "0x278" || port == "0X278")
        return {{L"UID", L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-1"}};
    if (contains(port, "USB"))
        return {{L"UID", L"USB_I2C_PLUGIN-CONNECTOR-UID-0"}, {L"UID", L"VRX_USB_I2C_PLUGIN-CONNECTOR-UID-0"}};
    if (contains(port, "ETHERNET1"))
        return {{L"UID", L"TCP_PLUGIN-CONNECTOR-UID-0"}};
    return {};
}

} // namespace Kavrel

/*
 * Brings the shared device table in line with the bridges that are present. scanAllDevices marks
 * the slots absent, then takes each path from the host, reads its ids and records a ready bridge
 * as such. An unconfigured one gets its firmware, and the path it will come back under is recorded
 * as loading. Slots are found by path and not freed here, so a bridge that returns under the same
 * path keeps its id.
 */
#include "BusScan.h"

#include "DebugText.h"
#include "FirmwareDownload.h"

#include <cwctype>

namespace usblink {

namespace {

constexpr size_t vendorAt = 12;
constexpr size_t productAt = 21;
constexpr size_t productLastDigit = 24;
constexpr std::wstring_view readyPrefix = L"\\\\?\\usb#vid_12b7&pid_0003#";
constexpr std::wstring_view interfaceSuffix = L"#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}";

// Reads exactly four hex digits of either case, so the result always fits 16 bits. The output is
// written only on success.
bool hexAt(std::wstring_view text, size_t at, uint16_t* value)
{
    if (text.size() < at + 4)
        return false;
    unsigned result = 0;
    for (size_t i = at; i < at + 4; ++i) {
        if (!std::iswxdigit(text[i]))
            return false;
        const wchar_t c = static_cast<wchar_t>(std::towlower(text[i]));
        result = result << 4 | static_cast<unsigned>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    *value = static_cast<uint16_t>(result);
    return true;
}

bool equalNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Case counts here, unlike in isReadyBridgePath. An empty path would match an unused slot, so
// callers must pass one that has been parsed.
DeviceSlot* slotWithPath(SharedData& data, std::wstring_view path)
{
    for (int id = slotCount - 1; id >= 0; --id)
        if (slotPath(data.slots[id]) == path)
            return &data.slots[id];
    return nullptr;
}

// Sets the state of the slot holding the path, or puts the path in the lowest free slot.
// A path too long for a slot, or a device beyond the eight slots, is not recorded.
void record(SharedData& data, std::wstring_view path, SlotState state)
{
    if (DeviceSlot* slot = slotWithPath(data, path)) {
        slot->state = state;
        return;
    }
    // A path as long as the capacity is refused too, because the terminator needs a place.
    if (path.size() >= pathCapacity)
        return;
    // An empty path marks a free slot, not the state Absent: an absent device keeps its slot and
    // so its id.
    for (DeviceSlot& slot : data.slots) {
        if (slot.path[0] != L'\0')
            continue;
        path.copy(slot.path, path.size());
        slot.path[path.size()] = L'\0';
        slot.hash = pathHash(data.crcTable, path);
        slot.state = state;
        ++data.deviceCount;
        return;
    }
}

} // namespace

bool parseUsbIds(std::wstring_view path, uint16_t* vendor, uint16_t* product)
{
    return hexAt(path, vendorAt, vendor) && hexAt(path, productAt, product);
}

// Changing the last digit is enough because the caller has already found the product to be 0x0002;
// a path too short to have that digit comes back unchanged.
std::wstring readyPathOf(std::wstring_view unconfiguredPath)
{
    std::wstring path(unconfiguredPath);
    if (path.size() > productLastDigit)
        path[productLastDigit] = L'3';
    return path;
}

bool isReadyBridgePath(std::wstring_view path)
{
    // Asking for the length of prefix and suffix together keeps the two from overlapping and the
    // substr positions in range.
    if (path.size() >= pathCapacity || path.size() < readyPrefix.size() + interfaceSuffix.size() ||
        !equalNoCase(path.substr(0, readyPrefix.size()), readyPrefix) ||
        !equalNoCase(path.substr(path.size() - interfaceSuffix.size()), interfaceSuffix))
        return false;
    // Past "\\?\" nothing may lead elsewhere than to the device.
    return path.find_first_of(L"\\/", 4) == std::wstring_view::npos;
}

void scanAllDevices(SharedTable& table, UsbHost& host, const std::wstring& firmwareFolder)
{
    // Held during the firmware downloads as well, so a scan in another process waits and then
    // finds the slot already loading.
    ScanLock hold(table.mutex());
    SharedData& data = table.data();
    // Loading slots keep their state, since that mark is what stops the firmware from being sent
    // again while the device is still listed as unconfigured.
    for (DeviceSlot& slot : data.slots)
        if (slot.state != Loading)
            slot.state = Absent;
    const auto paths = host.presentDevices();
    // Without a list the scan ends here, and the slots stay absent apart from the loading ones.
    if (!paths) {
        debugText("ScanAllDevices(): ERROR: hDeviceInfo invalid");
        return;
    }
    for (const std::wstring& path : *paths) {
        if (path.empty()) {
            debugText("GetDeviceHandle() ERROR: lpDevicePath is empty\n");
            continue;
        }
        uint16_t vendor = 0;
        uint16_t product = 0;
        if (!parseUsbIds(path, &vendor, &product) || vendor != bridgeVendor)
            continue;
        if (product == unconfiguredProduct) {
            const std::wstring readyPath = readyPathOf(path);
            const DeviceSlot* slot = slotWithPath(data, readyPath);
            if (slot == nullptr || slot->state != Loading) {
                loadFirmware(host, path, firmwareFolder);
                record(data, readyPath, Loading);
            }
        } else if (product == readyProduct) {
            record(data, path, Ready);
        }
    }
}

} // namespace usblink

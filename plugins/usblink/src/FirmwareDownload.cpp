/*
 * Loads a bridge in two stages through vendor requests. loadFirmware opens the device and sends
 * the loader file, then the firmware file, which is skipped when the loader file cannot be read.
 * For each file, loadFile holds the CPU in reset, has downloadRecords send the records and lets
 * the CPU run again.
 */
#include "FirmwareDownload.h"

#include "DebugText.h"

namespace usblink {

namespace {

constexpr uint8_t internalRequest = 0xA0;
constexpr uint8_t externalRequest = 0xA3;
constexpr uint16_t lastInternalAddress = 0x1B3F;
constexpr uint16_t resetAddresses[] = {0x7F92, 0xE600};
constexpr uint8_t dataRecord = 0;
constexpr size_t folderCapacity = 520;

constexpr const wchar_t* loaderFile = L"ldr_12b7_0002.hex";
constexpr const wchar_t* firmwareFile = L"fw_12b7_0002.hex";

// Sends the leading run of data records that lie in the memory; false when one failed.
bool sendRun(UsbDeviceLink& device, const std::vector<HexRecord>& records, uint8_t request,
             bool external)
{
    for (const HexRecord& record : records) {
        // 0x1B3F still counts as internal and 0x1B40 as external. Meeting the other memory ends
        // the run with success, so a run that sends nothing also returns true.
        if (record.type != dataRecord || (record.address > lastInternalAddress) != external)
            break;
        if (!device.vendorRequest(request, record.address, record.data, record.length)) {
            debugText("VRX-DRV:60: Rq=x%x Val=x%x Dat=x%x Rslt=x%x\n", request, record.address,
                      record.length > 0 ? record.data[0] : 0, 0);
            return false;
        }
    }
    return true;
}

bool loadFile(UsbDeviceLink& device, const std::wstring& path, const char* doneText)
{
    const auto records = loadHexFile(path);
    if (!records)
        return false;
    setCpuReset(device, true);
    downloadRecords(device, *records);
    setCpuReset(device, false);
    debugText("%s", doneText);
    return true;
}

} // namespace

// Writes both addresses and ignores the results, so a refused request does not stop the load.
void setCpuReset(UsbDeviceLink& device, bool hold)
{
    const uint8_t value = hold ? 1 : 0;
    for (uint16_t address : resetAddresses)
        device.vendorRequest(internalRequest, address, &value, 1);
}

// Both runs begin at the first record, so its address decides which of them sends anything; the
// other ends at once.
void downloadRecords(UsbDeviceLink& device, const std::vector<HexRecord>& records)
{
    if (!sendRun(device, records, externalRequest, true))
        return;
    setCpuReset(device, true);
    sendRun(device, records, internalRequest, false);
}

void loadFirmware(UsbHost& host, const std::wstring& devicePath, const std::wstring& folder)
{
    OpenFailure failure = OpenFailure::None;
    const auto device = host.open(devicePath, &failure);
    if (!device)
        return;
    if (loadFile(*device, folder + loaderFile, "LoadFWCode() loader ok\n"))
        loadFile(*device, folder + firmwareFile, "LoadFWCode() firmware ok\n");
}

std::wstring programFolder()
{
    wchar_t path[folderCapacity] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, folderCapacity);
    // A length equal to the capacity means the path was cut off, so it is refused like a failure.
    if (length == 0 || length >= folderCapacity)
        return {};
    std::wstring folder(path, length);
    // Keeps the trailing separator, so loadFirmware can append a file name directly. With no
    // separator, npos + 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

} // namespace usblink

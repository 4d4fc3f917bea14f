// The D2XX entry points over the simulated adapters, and the stand-in's control entries.
#include "AdapterLink.h"   // winsock2.h before windows.h
#include "ftd2xx_sim.h"

#include <cstdio>
#include <cstring>
#include <map>

using ftd2xx_sim::Adapter;
using ftd2xx_sim::AdapterLink;
using ftd2xx_sim::AdapterTable;

namespace {

// The handles this library has given out: EEPROM handles (FT_Open) name an adapter; serial-port
// handles (FT_W32_CreateFile) own its link.
class Handles {
public:
    static Handles& instance()
    {
        static Handles handles;
        return handles;
    }

    FT_HANDLE addDevice(std::shared_ptr<Adapter> adapter)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const FT_HANDLE handle = nextHandle();
        m_devices[handle] = std::move(adapter);
        return handle;
    }
    // An unknown handle gives null. The returned pointer keeps the adapter alive even if the
    // handle is closed meanwhile.
    std::shared_ptr<Adapter> device(FT_HANDLE handle)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_devices.find(handle);
        return found == m_devices.end() ? nullptr : found->second;
    }
    bool removeDevice(FT_HANDLE handle)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_devices.erase(handle) == 1;
    }

    FT_HANDLE addLink(std::shared_ptr<AdapterLink> link)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const FT_HANDLE handle = nextHandle();
        m_links[handle] = std::move(link);
        return handle;
    }
    std::shared_ptr<AdapterLink> link(FT_HANDLE handle)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_links.find(handle);
        return found == m_links.end() ? nullptr : found->second;
    }
    // Hands the link to the caller instead of destroying it here: its destructor joins the
    // receiver thread, which should not happen while m_lock blocks every other handle.
    std::shared_ptr<AdapterLink> removeLink(FT_HANDLE handle)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_links.find(handle);
        if (found == m_links.end())
            return nullptr;
        auto link = std::move(found->second);
        m_links.erase(found);
        return link;
    }

private:
    // Called under m_lock. Both maps draw from this one counter, so a device and a link do not
    // share a value and a closed handle is not given out again; the first one is 0x1001.
    FT_HANDLE nextHandle() { return reinterpret_cast<FT_HANDLE>(++m_counter); }

    std::mutex m_lock;
    uintptr_t m_counter = 0x1000;
    std::map<FT_HANDLE, std::shared_ptr<Adapter>> m_devices;
    std::map<FT_HANDLE, std::shared_ptr<AdapterLink>> m_links;
};

// Copies the terminator as well and skips a null buffer. No size is passed, so the caller's buffer
// must have room for the whole text.
void copyText(const std::string& text, char* buffer)
{
    if (buffer != nullptr)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// A W32 call on a serial-port handle; an unknown handle fails with ERROR_INVALID_HANDLE.
template <class Call>
BOOL onLink(FT_HANDLE handle, Call&& call)
{
    // This local reference keeps the link alive for the whole call, even if another thread closes
    // the handle during it.
    const auto link = Handles::instance().link(handle);
    if (!link) {
        // With no link to record the error in, it goes to the thread's last error. Failures inside
        // the link are kept there and read through FT_W32_GetLastError.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return call(*link) ? TRUE : FALSE;
}

} // namespace

FTD2XX_API FT_STATUS WINAPI FT_CreateDeviceInfoList(LPDWORD count)
{
    if (count == nullptr)
        return FT_INVALID_PARAMETER;
    *count = static_cast<DWORD>(AdapterTable::instance().count());
    return FT_OK;
}

// The index counts adapters in the order they were attached, from 0. The open flag is neither
// checked nor set, so this handle can exist beside a serial-port handle to the same adapter.
FTD2XX_API FT_STATUS WINAPI FT_Open(int index, FT_HANDLE* handle)
{
    if (handle == nullptr || index < 0)
        return FT_INVALID_PARAMETER;
    const auto serialNumber = AdapterTable::instance().serialNumberAt(static_cast<size_t>(index));
    if (!serialNumber)
        return FT_DEVICE_NOT_FOUND;
    *handle = Handles::instance().addDevice(AdapterTable::instance().find(*serialNumber));
    return FT_OK;
}

// Takes handles from FT_Open only; a serial-port handle is not in the device map and gives
// FT_INVALID_HANDLE.
FTD2XX_API FT_STATUS WINAPI FT_Close(FT_HANDLE handle)
{
    return Handles::instance().removeDevice(handle) ? FT_OK : FT_INVALID_HANDLE;
}

// Fills in the ids and those texts for which the caller supplied a buffer; Version and the
// reserved tail are left as they were. The handle holds the adapter itself, so this also works
// after it was unplugged.
FTD2XX_API FT_STATUS WINAPI FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data)
{
    const auto adapter = Handles::instance().device(handle);
    if (!adapter)
        return FT_INVALID_HANDLE;
    // The caller must set both signatures before the call: 0 in the first, all bits in the second.
    if (data == nullptr || data->Signature1 != 0 || data->Signature2 != 0xFFFFFFFF)
        return FT_INVALID_PARAMETER;
    data->VendorId = 0x0403;
    data->ProductId = 0x6001;
    copyText("BoardSim", data->Manufacturer);
    copyText("BS", data->ManufacturerId);
    copyText("Simulated serial adapter", data->Description);
    copyText(adapter->serialNumber, data->SerialNumber);
    return FT_OK;
}

// Opens an adapter exclusively by its serial number. Failures return INVALID_HANDLE_VALUE, not
// null, and leave their reason in the thread's last error, as there is no link yet to hold it.
FTD2XX_API FT_HANDLE WINAPI FT_W32_CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                                              DWORD creation, DWORD flags, HANDLE)
{
    const auto adapter = name != nullptr && (flags & FT_OPEN_BY_SERIAL_NUMBER) ? AdapterTable::instance().find(name)
                                                                             : nullptr;
    if (!adapter || creation != OPEN_EXISTING || access != (GENERIC_READ | GENERIC_WRITE) || share != 0) {
        // A missing adapter takes precedence over wrong arguments. A null name or a missing
        // serial-number flag also counts as not found.
        SetLastError(adapter ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    {
        // The scope must end before the link is made, because its constructor takes this same
        // mutex to set the open flag.
        std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
        if (adapter->state.open) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    try {
        // The constructor reports a failed connection by throwing a DWORD, which becomes the last
        // error below; no handle is used up then.
        return Handles::instance().addLink(std::make_shared<AdapterLink>(adapter));
    } catch (DWORD error) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
}

// Unless another call still holds the link, it is destroyed before this returns: the receiver has
// ended and the adapter can be opened again.
FTD2XX_API BOOL WINAPI FT_W32_CloseHandle(FT_HANDLE handle)
{
    // The link's last reference may be a call still under way on another thread.
    return Handles::instance().removeLink(handle) ? TRUE : FALSE;
}

// FALSE does not always mean failure: when FT_W32_GetLastError gives ERROR_IO_PENDING, the read
// has started and FT_W32_GetOverlappedResult collects it.
FTD2XX_API BOOL WINAPI FT_W32_ReadFile(FT_HANDLE handle, LPVOID buffer, DWORD count, LPDWORD transferred,
                                       LPOVERLAPPED overlapped)
{
    return onLink(handle, [&](AdapterLink& link) { return link.read(buffer, count, transferred, overlapped); });
}

FTD2XX_API BOOL WINAPI FT_W32_WriteFile(FT_HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD transferred,
                                        LPOVERLAPPED overlapped)
{
    return onLink(handle, [&](AdapterLink& link) { return link.write(buffer, count, transferred, overlapped); });
}

FTD2XX_API BOOL WINAPI FT_W32_GetOverlappedResult(FT_HANDLE handle, LPOVERLAPPED overlapped, LPDWORD transferred,
                                                  BOOL wait)
{
    return onLink(handle, [&](AdapterLink& link) { return link.overlappedResult(overlapped, transferred, wait); });
}

FTD2XX_API BOOL WINAPI FT_W32_ClearCommError(FT_HANDLE handle, LPDWORD errors, LPCOMSTAT status)
{
    return onLink(handle, [&](AdapterLink& link) { return link.clearError(errors, status); });
}

FTD2XX_API BOOL WINAPI FT_W32_GetCommState(FT_HANDLE handle, LPDCB dcb)
{
    return onLink(handle, [&](AdapterLink& link) { return link.getState(dcb); });
}

FTD2XX_API BOOL WINAPI FT_W32_GetCommTimeouts(FT_HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    return onLink(handle, [&](AdapterLink& link) { return link.getTimeouts(timeouts); });
}

// Returns the code itself, so it cannot go through onLink, whose result is TRUE or FALSE. An
// unknown handle is answered with the matching error code.
FTD2XX_API DWORD WINAPI FT_W32_GetLastError(FT_HANDLE handle)
{
    const auto link = Handles::instance().link(handle);
    return link ? link->lastError() : ERROR_INVALID_HANDLE;
}

FTD2XX_API BOOL WINAPI FT_W32_PurgeComm(FT_HANDLE handle, DWORD flags)
{
    return onLink(handle, [&](AdapterLink& link) { return link.purge(flags); });
}

FTD2XX_API BOOL WINAPI FT_W32_SetCommMask(FT_HANDLE handle, DWORD mask)
{
    return onLink(handle, [&](AdapterLink& link) { return link.setMask(mask); });
}

FTD2XX_API BOOL WINAPI FT_W32_SetCommState(FT_HANDLE handle, LPDCB dcb)
{
    return onLink(handle, [&](AdapterLink& link) { return link.setState(dcb); });
}

FTD2XX_API BOOL WINAPI FT_W32_SetCommTimeouts(FT_HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    return onLink(handle, [&](AdapterLink& link) { return link.setTimeouts(timeouts); });
}

// Ends the link's pending read, whichever thread started it.
FTD2XX_API BOOL WINAPI FT_W32_CancelIo(FT_HANDLE handle)
{
    return onLink(handle, [&](AdapterLink& link) { return link.cancel(); });
}

// Ports from 1 to 65535 are accepted, so the cast below loses nothing. No connection is made yet;
// that happens when the adapter is opened as a serial port.
FTD2XX_API int WINAPI BoardSim_AttachAdapter(const char* serialNumber, int dataPort)
{
    if (serialNumber == nullptr || dataPort <= 0 || dataPort > 0xFFFF)
        return -1;
    AdapterTable::instance().attach(serialNumber, static_cast<uint16_t>(dataPort));
    return 0;
}

// From here on the adapters cannot be found by serial number either, so BoardSim_AdapterState
// returns -1 for them.
FTD2XX_API void WINAPI BoardSim_DetachAdapters()
{
    AdapterTable::instance().detachAll();
}

FTD2XX_API int WINAPI BoardSim_AdapterState(const char* serialNumber, char* text, int capacity)
{
    const auto adapter = serialNumber != nullptr ? AdapterTable::instance().find(serialNumber) : nullptr;
    if (!adapter || text == nullptr || capacity <= 0)
        return -1;
    // Taken only after find(), which locks the same mutex itself. Holding it through the
    // formatting gives a consistent picture of the state.
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    const auto& s = adapter->state;
    const int length = std::snprintf(
        text, static_cast<size_t>(capacity),
        "open=%d baud=%lu bits=%u parity=%u checking=%u stop=%u timeouts=%lu,%lu,%lu,%lu,%lu mask=%lu purges=%u",
        s.open ? 1 : 0, s.dcb.BaudRate, s.dcb.ByteSize, s.dcb.Parity, s.dcb.fParity, s.dcb.StopBits,
        s.timeouts.ReadIntervalTimeout, s.timeouts.ReadTotalTimeoutMultiplier, s.timeouts.ReadTotalTimeoutConstant,
        s.timeouts.WriteTotalTimeoutMultiplier, s.timeouts.WriteTotalTimeoutConstant, s.mask, s.purges);
    // snprintf returns the length the full text needs, even when it was cut. The terminator needs
    // a place too, so a text of 100 characters requires a capacity of at least 101.
    return length >= 0 && length < capacity ? length : -1;
}

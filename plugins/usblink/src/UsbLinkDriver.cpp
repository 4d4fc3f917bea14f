// The VRXUsb_ exports: the shared table, and the devices this process has opened.
#include "usblink/UsbLink.h"

#include "BusScan.h"
#include "DebugText.h"
#include "FirmwareDownload.h"

#include <algorithm>
#include <mutex>

using namespace usblink;

namespace {

// What this process keeps: its view of the table and, per slot it owns, the opened device.
struct ProcessState {
    // Guards the devices array and the attaching of the table within this process. It is not
    // recursive, so the helpers called while it is held, such as slotOf and pickSlot, must not
    // take it. Between processes the slot's owner field does the guarding instead.
    std::mutex lock;
    SharedTable table;
    // Shared pointers, because a transfer holds its own reference while it runs outside the lock.
    std::shared_ptr<UsbDeviceLink> devices[slotCount];
};

ProcessState& process()
{
    static ProcessState state;
    return state;
}

// The slot of an id, or null (also before VRXUsb_InitDriver).
DeviceSlot* slotOf(int id)
{
    ProcessState& state = process();
    if (id < 0 || id >= slotCount || !state.table.attached())
        return nullptr;
    return &state.table.data().slots[id];
}

// The interlocked calls need a LONG on a 4-byte boundary. The packed layout keeps to that: the
// first owner lies at 8 + 2060 = 2068, and each further slot adds 2108, both multiples of 4.
volatile LONG* ownerOf(DeviceSlot& slot)
{
    return reinterpret_cast<volatile LONG*>(&slot.owner);
}

bool processRunning(DWORD processId)
{
    // Opening fails with ERROR_INVALID_PARAMETER when the id names no process. Any other error,
    // such as denied access, counts as running, so that a live owner does not lose its device.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER;   // no such process
    // A process handle is signalled once the process has ended, so a wait of zero length that
    // times out means it still runs.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// A process that ended with a device open never closed it: the slot is free again.
void releaseIfOwnerGone(DeviceSlot& slot)
{
    // Read once, so that the process tested is the same one the exchange below compares with.
    const DWORD owner = slot.owner;
    if (owner == 0 || processRunning(owner))
        return;
    // Succeeds only while the slot still names the ended process. If another process has freed or
    // claimed the slot meanwhile, its entry stays as it is.
    if (InterlockedCompareExchange(ownerOf(slot), 0, static_cast<LONG>(owner)) == static_cast<LONG>(owner))
        slot.fileHandle = slot.interfaceHandle = -1;
}

// A negative id: the first free ready slot, else the last free one being loaded.
int pickSlot(SharedData& data)
{
    // With slots 0 and 2 loading and 5 ready, all free, the result is 5; without the ready one it
    // is 2, and with no free slot in either state -1.
    int loading = -1;
    for (int id = 0; id < slotCount; ++id) {
        DeviceSlot& slot = data.slots[id];
        releaseIfOwnerGone(slot);
        if (slot.owner != 0)
            continue;
        if (slot.state == Ready)
            return id;
        if (slot.state == Loading)
            loading = id;
    }
    return loading;
}

void fillPipes(DeviceSlot& slot, const std::vector<uint8_t>& pipes)
{
    slot.readPipeCount = slot.writePipeCount = 0;
    for (uint8_t pipe : pipes) {
        // Bit 7 of a USB endpoint address gives the direction: 0x81 goes to the read pipes, 0x02
        // to the write pipes.
        const bool in = (pipe & 0x80) != 0;
        uint32_t& count = in ? slot.readPipeCount : slot.writePipeCount;
        // Keeps the count within the slot's arrays; pipes beyond the sixteenth of a direction are
        // dropped.
        if (count < maxPipes)
            (in ? slot.readPipes : slot.writePipes)[count++] = pipe;
    }
}


// The opened device of a slot this process owns, or null.
std::shared_ptr<UsbDeviceLink> ownDevice(int id)
{
    // The owner test comes from the shared table, the pointer from this process. Returning a copy
    // of the pointer lets the caller run its transfer without the lock, so a slow transfer does
    // not block other devices.
    ProcessState& state = process();
    std::lock_guard<std::mutex> hold(state.lock);
    DeviceSlot* slot = slotOf(id);
    if (slot == nullptr || slot->owner != state.table.processId() || slot->interfaceHandle == -1)
        return nullptr;
    return state.devices[id];
}

// Copies at most 16 bytes but returns the slot's full pipe count, which can exceed size. Only the
// first entries up to that count are pipe ids. The device need not be open in this process.
int copyPipes(int id, unsigned char* buffer, unsigned size, bool read)
{
    DeviceSlot* slot = slotOf(id);
    if (slot == nullptr || buffer == nullptr)
        return -1;
    const uint8_t* pipes = read ? slot->readPipes : slot->writePipes;
    std::copy_n(pipes, std::min<size_t>(size, maxPipes), buffer);
    return static_cast<int>(read ? slot->readPipeCount : slot->writePipeCount);
}

} // namespace

VRXUSB_API int VRXUsb_InitDriver()
{
    ProcessState& state = process();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.table.attach()) {
            debugText("VRXUsb_InitDriver() ERROR: Cannot open shared memory\n");
            return 0;
        }
        if (state.table.initializeOnce())
            debugText("VRXUsb_InitDriver() Init VRXShareObjects!\n");
    }
    // Runs after the lock is released, so a scan does not hold up threads that need the lock for
    // transfers.
    return VRXUsb_RescanBus();
}

// Leaves the table attached and the devices open; the view goes when the process state is
// destroyed.
VRXUSB_API int VRXUsb_FreeDriver()
{
    debugText("FreeVRXShareMemory()");
    return 1;
}

VRXUSB_API int VRXUsb_RescanBus()
{
    ProcessState& state = process();
    if (!state.table.attached())
        return 0;
    scanAllDevices(state.table, usbHost(), programFolder());
    return 1;
}

VRXUSB_API int VRXUsb_GetDeviceCount()
{
    ProcessState& state = process();
    return state.table.attached() ? state.table.data().deviceCount : 0;
}

VRXUSB_API int VRXUsb_OpenDevice(int id)
{
    ProcessState& state = process();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.table.attached())
        return VRXUsb_NoDevice;
    if (id < 0)
        id = pickSlot(state.table.data());
    // The -1 of a fruitless pickSlot ends here too, since slotOf gives null for it.
    DeviceSlot* slot = slotOf(id);
    if (slot == nullptr || slot->state == Absent)
        return VRXUsb_NoDevice;
    // pickSlot has done this for a negative id; a slot named by the caller still needs it.
    releaseIfOwnerGone(*slot);
    if (slot->owner != 0)
        return VRXUsb_NoDevice;
    if (slot->state == Loading) {
        debugText("set DeviceID = loadingDeviceID\n");
        return VRXUsb_Loading;
    }
    // Copied out first: another process may write the table meanwhile.
    const std::wstring path(slotPath(*slot));
    if (path.empty())
        return VRXUsb_NoDevice;
    if (!isReadyBridgePath(path)) {
        debugText("VRXUsb_OpenDevice(): ERROR: not a bridge device path\n");
        return VRXUsb_NoDevice;
    }
    debugText("ID=%d = Path[%s]", id, asciiText(path).c_str());
    // The claim is one atomic step, so two processes cannot both take the device.
    const DWORD self = state.table.processId();
    // From here on the slot belongs to this process, so each way out must either give the claim
    // back or finish the open.
    if (InterlockedCompareExchange(ownerOf(*slot), static_cast<LONG>(self), 0) != 0)
        return VRXUsb_NoDevice;
    OpenFailure failure = OpenFailure::None;
    std::unique_ptr<UsbDeviceLink> device = usbHost().open(path, &failure);
    if (!device) {
        // The handles are reset before the owner is cleared; the other way round, the reset could
        // overwrite the entries of a process that claims the slot in between.
        slot->fileHandle = slot->interfaceHandle = -1;
        InterlockedExchange(ownerOf(*slot), 0);
        debugText(failure == OpenFailure::File
                      ? "VRXUsb_OpenDevice(): ERROR 1: Cannot open DeviceHandle }\n"
                      : "VRXUsb_OpenDevice(): ERROR 2: Cannot open WinUSBHandle }\n");
        return VRXUsb_NoDevice;
    }
    // Filled in only after the claim, as the slot's entries are shared with other processes.
    fillPipes(*slot, device->bulkPipes());
    slot->fileHandle = device->fileMarker();
    slot->interfaceHandle = device->interfaceMarker();
    state.devices[id] = std::move(device);
    return id;
}

// Returns 1 for any valid slot, even one this process does not own, which is left untouched.
VRXUSB_API int VRXUsb_CloseDevice(int id)
{
    debugText("ReleaseDeviceInfo()\n");
    ProcessState& state = process();
    std::lock_guard<std::mutex> hold(state.lock);
    DeviceSlot* slot = slotOf(id);
    if (slot == nullptr)
        return 0;
    if (slot->owner == state.table.processId()) {
        // A transfer still running keeps the device until it ends.
        state.devices[id].reset();
        slot->fileHandle = slot->interfaceHandle = -1;
        // Cleared last, since from this moment another process may claim the slot.
        InterlockedExchange(ownerOf(*slot), 0);
    }
    return 1;
}

VRXUSB_API int VRXUsb_GetDeviceStatus(int id)
{
    const DeviceSlot* slot = slotOf(id);
    if (slot == nullptr)
        return VRXUsb_NoDevice;
    // Tested before the state, so a slot being loaded reports Loading only when it also shows an
    // open interface.
    if (slot->interfaceHandle == -1)
        return VRXUsb_NotOpen;
    if (slot->state == Loading)
        return VRXUsb_Loading;
    if (slot->state != Ready)
        return VRXUsb_NotOpen;
    return slot->owner == process().table.processId() ? VRXUsb_OpenHere : VRXUsb_OpenElsewhere;
}

VRXUSB_API int VRXUsb_GetDeviceHandle(int id)
{
    const DeviceSlot* slot = slotOf(id);
    // The path hash serves as the handle, its 32 bits seen as an int: 0xFFFFFFF0 becomes -16. The
    // lookup below casts the same way, so the two match.
    return slot != nullptr ? static_cast<int>(slot->hash) : -1;
}

VRXUSB_API int VRXUsb_GetDeviceIdByHandle(int handle)
{
    for (int id = 0; id < slotCount; ++id) {
        const DeviceSlot* slot = slotOf(id);
        // A free slot has no path and so no hash to find.
        if (slot != nullptr && slot->path[0] != L'\0' && static_cast<int>(slot->hash) == handle)
            return id;
    }
    return -1;
}

VRXUSB_API int VRXUsb_GetReadPipes(int id, unsigned char* buffer, unsigned size)
{
    return copyPipes(id, buffer, size, true);
}

VRXUSB_API int VRXUsb_GetWritePipes(int id, unsigned char* buffer, unsigned size)
{
    return copyPipes(id, buffer, size, false);
}

VRXUSB_API int VRXUsb_Write(int id, int pipe, const unsigned char* data, int count)
{
    // Held until the function returns, so a close on another thread cannot destroy the device
    // during the transfer.
    const auto device = ownDevice(id);
    if (!device || data == nullptr || count < 0)
        return 0;
    // Only the low byte of pipe is used. A result of -1 is a failed transfer, while 0 also stands
    // for a call refused above.
    const int sent = device->write(static_cast<uint8_t>(pipe), data, static_cast<ULONG>(count));
    if (sent < 0)
        debugText("VRXUsb_Write() ERROR: PipeN=%u NBytes=%u NSent=%u Er=%u\n",
                  static_cast<unsigned>(pipe & 0xFF), static_cast<unsigned>(count), 0u,
                  static_cast<unsigned>(GetLastError()));
    return sent;
}

VRXUSB_API int VRXUsb_Read(int id, int pipe, unsigned char* buffer, int count)
{
    const auto device = ownDevice(id);
    if (!device || buffer == nullptr || count < 0)
        return 0;
    // Fails like a write, with -1, but without a debug text.
    return device->read(static_cast<uint8_t>(pipe), buffer, static_cast<ULONG>(count));
}

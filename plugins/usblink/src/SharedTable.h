// The machine-wide device table in the named shared memory "VRXUsbData" (17896 bytes, layout
// fixed: every process and every build of the library reads it alike), the mutex
// "VRXUsbMutex" that serialises bus scans, and the path hash.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace usblink {

constexpr int slotCount = 8;
constexpr size_t pathCapacity = 1024;   // UTF-16 characters with the terminator
constexpr size_t maxPipes = 16;

enum SlotState : int32_t { Absent = -2, Ready = -3, Loading = -4 };

// The handles of a slot are valid in the owner process only; other processes read them just
// to see whether the device is open somewhere. On 64-bit Windows they are markers of the
// owner's handles, which the owner keeps at full width itself.
#pragma pack(push, 1)
struct DeviceSlot {
    wchar_t path[pathCapacity];   // empty = free slot
    int32_t fileHandle;           // -1 = none
    int32_t interfaceHandle;      // -1 = none
    int32_t state;
    uint32_t owner;               // process id, 0 = nobody
    uint32_t hash;
    uint32_t readPipeCount;
    uint32_t writePipeCount;
    uint8_t readPipes[maxPipes];
    uint8_t writePipes[maxPipes];
};

struct SharedData {
    int32_t initialized;
    int32_t deviceCount;
    DeviceSlot slots[slotCount];
    uint32_t crcTable[256];
};
#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2);
static_assert(sizeof(DeviceSlot) == 2108);
static_assert(offsetof(DeviceSlot, fileHandle) == 2048);
static_assert(offsetof(DeviceSlot, owner) == 2060);
static_assert(offsetof(DeviceSlot, readPipes) == 2076);
static_assert(offsetof(SharedData, slots) == 8);
static_assert(offsetof(SharedData, crcTable) == 16872);
static_assert(sizeof(SharedData) == 17896);

// This process's view of the table and its mutex, kept for the life of the library.
class SharedTable {
public:
    SharedTable() = default;
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    // Creates or opens the memory and the mutex; false when any of them cannot be had.
    bool attach();
    bool attached() const { return m_data != nullptr; }
    SharedData& data() { return *m_data; }
    DWORD processId() const { return m_processId; }
    HANDLE mutex() const { return m_mutex; }

    // The first process sets the table up (under the mutex, so two first processes cannot
    // both do it); true when this call did.
    bool initializeOnce();

private:
    void release();

    HANDLE m_mapping = nullptr;
    SharedData* m_data = nullptr;
    HANDLE m_mutex = nullptr;
    DWORD m_processId = 0;
};

// Holds "VRXUsbMutex" for a bus scan. An owner that died leaves it abandoned; the next
// waiter then owns it.
class ScanLock {
public:
    explicit ScanLock(HANDLE mutex);
    ~ScanLock();
    ScanLock(const ScanLock&) = delete;
    ScanLock& operator=(const ScanLock&) = delete;

private:
    HANDLE m_mutex;
    bool m_owned;
};

// CRC-32/BZIP2 (polynomial 0x04C11DB7, initial 0xFFFFFFFF, unreflected, final complement).
void buildCrcTable(uint32_t* table);
uint32_t crc32(const uint32_t* table, const uint8_t* bytes, size_t count);
// Over the path's UTF-16 bytes and its terminating zero.
uint32_t pathHash(const uint32_t* table, std::wstring_view path);

// The slot's path, up to its terminator (never beyond the slot).
std::wstring_view slotPath(const DeviceSlot& slot);

} // namespace usblink

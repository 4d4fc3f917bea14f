/*
 * Attaches this process to the shared device table, sets the table up once, and computes the hash
 * that identifies a device path. attach() has to succeed before initializeOnce(), which uses the
 * mapped data and the mutex unchecked. initializeOnce() also fills the CRC table in the shared
 * memory, and pathHash needs such a table from its caller.
 */
#include "SharedTable.h"

#include <vector>

namespace usblink {

namespace {

constexpr const wchar_t* memoryName = L"VRXUsbData";
constexpr const wchar_t* mutexName = L"VRXUsbMutex";

void clearSlot(DeviceSlot& slot)
{
    slot.fileHandle = -1;
    slot.interfaceHandle = -1;
    slot.state = Absent;
    slot.owner = 0;
    slot.hash = 0;
    ZeroMemory(slot.path, sizeof slot.path / 2);
}

} // namespace

SharedTable::~SharedTable()
{
    release();
}

// Also cleans up after a half-finished attach(); the nulled members let a later attach() start
// afresh.
void SharedTable::release()
{
    if (m_data != nullptr)
        UnmapViewOfFile(m_data);
    if (m_mapping != nullptr)
        CloseHandle(m_mapping);
    if (m_mutex != nullptr)
        CloseHandle(m_mutex);
    m_data = nullptr;
    m_mapping = m_mutex = nullptr;
}

bool SharedTable::attach()
{
    if (attached())
        return true;
    m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                   sizeof(SharedData), memoryName);
    if (m_mapping != nullptr)
        m_data = static_cast<SharedData*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedData)));
    m_processId = GetCurrentProcessId();
    m_mutex = CreateMutexW(nullptr, FALSE, mutexName);
    if (m_data == nullptr || m_mutex == nullptr) {
        release();
        return false;
    }
    return true;
}

bool SharedTable::initializeOnce()
{
    ScanLock hold(m_mutex);
    // Windows fills new page-file-backed memory with zeros, so 0 here means that no process has
    // finished the setup.
    if (m_data->initialized != 0)
        return false;
    for (DeviceSlot& slot : m_data->slots)
        clearSlot(slot);
    m_data->deviceCount = 0;
    buildCrcTable(m_data->crcTable);
    m_data->initialized = 1;
    return true;
}

ScanLock::ScanLock(HANDLE mutex) : m_mutex(mutex)
{
    const DWORD result = WaitForSingleObject(m_mutex, INFINITE);
    // Remembers whether the wait gave ownership, so that the destructor releases only a mutex it
    // holds.
    m_owned = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

ScanLock::~ScanLock()
{
    if (m_owned)
        ReleaseMutex(m_mutex);
}

void buildCrcTable(uint32_t* table)
{
    // Entry 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth leaves
    // 0x04C11DB7.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
        table[i] = value;
    }
}

uint32_t crc32(const uint32_t* table, const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return ~crc;
}

uint32_t pathHash(const uint32_t* table, std::wstring_view path)
{
    // Low byte first: "A" is hashed as 41 00 00 00, the last two being the terminator.
    std::vector<uint8_t> bytes;
    bytes.reserve((path.size() + 1) * 2);
    for (wchar_t c : path) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return crc32(table, bytes.data(), bytes.size());
}

// The view points into the slot itself, so it shows later writes to the table; copy it to keep it.
std::wstring_view slotPath(const DeviceSlot& slot)
{
    size_t length = 0;
    while (length < pathCapacity && slot.path[length] != L'\0')
        ++length;
    return std::wstring_view(slot.path, length);
}

} // namespace usblink

/*
 * Maps a file into memory and, for writers, stores through the mapping at a write position that
 * moves forward with each store. A store first calls my_advance(), which enlarges file and mapping
 * when the bytes would not fit, and then copies under the fault guard. Growth runs ahead of the
 * data, so a writer finishes with truncate(); close() alone leaves the surplus bytes in the file.
 * Growing replaces the view, so a pointer taken from data() may be stale after a write.
 */
#include "cmn/MemoryMappedFile.h"

#include <algorithm>

namespace cmn {

namespace {

constexpr uint64_t kGrowthGranularity = 64 * 1024;
constexpr uint64_t kFirstGrowth = 1024 * 1024;

// An exact multiple stays as it is: with a granularity of 65536, 65536 gives 65536 and 65537 gives
// 131072.
uint64_t roundUp(uint64_t value, uint64_t granularity)
{
    return (value + granularity - 1) / granularity * granularity;
}

} // namespace

MemoryMappedFile::~MemoryMappedFile()
{
    close();
}

void MemoryMappedFile::open(const std::string& path, unsigned mode, size_t size)
{
    close();
    m_path = path;
    try {
        if (mode == ReadOnly)
            openForReading(size);
        else if (mode == GrowableWrite)
            openForWriting(size, OPEN_ALWAYS);
        else if (mode == CreateTruncate)
            openForWriting(size, CREATE_ALWAYS);
        else
            throw SystemError("unknown mapping mode " + std::to_string(mode), ERROR_INVALID_PARAMETER);
    } catch (...) {
        // A failed step can leave a file or mapping handle behind. close() copes with each such
        // state, so a failed open leaves the object closed; the message was built from m_path
        // before this clears it.
        close();
        throw;
    }
}

void MemoryMappedFile::openForReading(size_t size)
{
    // Share-delete lets a writer replace the file by renaming over it while this maps it.
    m_file = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        throwLastError("cannot open '" + m_path + "'");
    LARGE_INTEGER length;
    if (!GetFileSizeEx(m_file, &length))
        throwLastError("cannot read the size of '" + m_path + "'");
    uint64_t bytes = static_cast<uint64_t>(length.QuadPart);
    // The size is only a cap here: asking for 100 bytes of a 40-byte file maps 40.
    if (size != 0)
        bytes = std::min<uint64_t>(bytes, size);
    if (bytes > SIZE_MAX)
        throw SystemError("'" + m_path + "' is too large to map", ERROR_FILE_TOO_LARGE);
    // Windows refuses to map an empty file, so such a file is open with a null view and size 0.
    if (bytes != 0)
        map(bytes);
}

void MemoryMappedFile::openForWriting(size_t size, DWORD disposition)
{
    m_file = CreateFileA(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        throwLastError("cannot open '" + m_path + "' for writing");
    // Set before map(), which picks the page protection from it.
    m_writable = true;
    m_guard = std::make_unique<detail::StoreGuardHandler>();
    LARGE_INTEGER length;
    if (!GetFileSizeEx(m_file, &length))
        throwLastError("cannot read the size of '" + m_path + "'");
    // A longer file is mapped whole; a shorter one is extended to this size when the writable
    // mapping is created. After CREATE_ALWAYS the length is 0, so the size alone decides.
    const uint64_t bytes = std::max<uint64_t>(static_cast<uint64_t>(length.QuadPart), size);
    if (bytes != 0)
        map(bytes);
}

void MemoryMappedFile::close()
{
    unmap();
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_path.clear();
    m_pos = 0;
    m_writable = false;
    m_guard.reset();
}

void MemoryMappedFile::map(uint64_t bytes)
{
    const LARGE_INTEGER length{.QuadPart = static_cast<LONGLONG>(bytes)};
    m_mapping = CreateFileMappingW(m_file, nullptr, m_writable ? PAGE_READWRITE : PAGE_READONLY,
                                   static_cast<DWORD>(length.HighPart), length.LowPart, nullptr);
    if (!m_mapping)
        fail("cannot map '" + m_path + "'");
    m_view = static_cast<uint8_t*>(
        MapViewOfFile(m_mapping, m_writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, bytes));
    if (!m_view)
        fail("cannot map a view of '" + m_path + "'");
    m_mapped = static_cast<size_t>(bytes);
}

void MemoryMappedFile::unmap()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    m_view = nullptr;
    m_mapping = nullptr;
    m_mapped = 0;
}

void MemoryMappedFile::fail(const std::string& what) const
{
    // Picks up the code of the call that just failed, so nothing that changes the thread's last
    // error may come in between.
    throw MappedFileError(what, GetLastError());
}

void MemoryMappedFile::my_advance(size_t count, bool grow)
{
    if (!m_writable)
        throw MappedFileError("'" + m_path + "' is not open for writing", ERROR_ACCESS_DENIED);
    // Added in 64 bits, so a 32-bit size_t cannot wrap. For example, 3000000 bytes at position 0
    // with nothing mapped exceed both the doubled size (0) and the first growth (1048576), and are
    // rounded up to 46 * 65536 = 3014656.
    const uint64_t needed = static_cast<uint64_t>(m_pos) + count;
    if (needed <= m_mapped)
        return;
    if (!grow)
        throw MappedFileError("write past the end of '" + m_path + "'", ERROR_HANDLE_EOF);
    // Doubling keeps the number of remappings logarithmic in the final size.
    const uint64_t capacity = roundUp(std::max({needed, uint64_t{m_mapped} * 2, kFirstGrowth}),
                                      kGrowthGranularity);
    unmap();
    const LARGE_INTEGER end{.QuadPart = static_cast<LONGLONG>(capacity)};
    if (!SetFilePointerEx(m_file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file))
        fail("cannot grow '" + m_path + "'");
    map(capacity);
}

void MemoryMappedFile::write_mem(const void* bytes, size_t count)
{
    // Must come first: it may move m_view, so the destination is worked out only afterwards.
    my_advance(count, true);
    if (!detail::guardedCopy(m_view + m_pos, bytes, count))
        throw MappedFileError("fault while writing '" + m_path + "'", ERROR_WRITE_FAULT);
    // Moves only after a successful store; after a fault the position still marks where the failed
    // store began.
    m_pos += count;
}

void MemoryMappedFile::fill_mem(uint8_t value, size_t count)
{
    my_advance(count, true);
    if (!detail::guardedFill(m_view + m_pos, value, count))
        throw MappedFileError("fault while writing '" + m_path + "'", ERROR_WRITE_FAULT);
    m_pos += count;
}

void MemoryMappedFile::truncate()
{
    if (!m_writable)
        throw MappedFileError("'" + m_path + "' is not open for writing", ERROR_ACCESS_DENIED);
    // Windows does not shorten a file below a live mapping, so the mapping goes first and is made
    // again at the new length.
    unmap();
    const LARGE_INTEGER end{.QuadPart = static_cast<LONGLONG>(m_pos)};
    if (!SetFilePointerEx(m_file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file))
        fail("cannot truncate '" + m_path + "'");
    if (m_pos != 0)
        map(m_pos);
}

} // namespace cmn

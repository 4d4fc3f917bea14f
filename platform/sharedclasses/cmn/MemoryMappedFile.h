// A file seen through a memory mapping: either the whole file read-only, or a file written
// through a mapping that grows as the writer advances.
#pragma once

#include "cmn/Counters.h"
#include "cmn/StoreGuard.h"
#include "cmn/SystemError.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cmn {

// A failure of the mapping while open: growing, remapping, truncating, or a fault while storing.
class MappedFileError : public SystemError {
public:
    using SystemError::SystemError;
};

class MemoryMappedFile {
public:
    enum Mode : unsigned {
        ReadOnly = 0,       // the file must exist; maps `size` bytes, or the whole file for 0
        GrowableWrite = 11, // creates the file when missing; the write position starts at 0
        CreateTruncate = 27 // creates the file or cuts an existing one, then gives it `size` bytes
    };

    MemoryMappedFile() = default;
    ~MemoryMappedFile();
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;

    // Paths are 8-bit text in the ANSI code page. Throws SystemError when the file cannot be
    // opened or mapped.
    void open(const std::string& path, unsigned mode, size_t size);
    void close();

    bool is_open() const { return m_file != INVALID_HANDLE_VALUE; }
    // Empty while the file is not open.
    const std::string& path() const { return m_path; }

    // The first mapped byte (null while nothing is mapped, as for an empty file) and the number
    // of mapped bytes. A writer's mapping moves when it grows.
    const uint8_t* data() const { return m_view; }
    uint8_t* data() { return m_view; }
    size_t size() const { return m_mapped; }

    // Writing (GrowableWrite, CreateTruncate). Every store goes through a fault guard; a failure
    // throws MappedFileError.
    void write_mem(const void* bytes, size_t count);
    void write(const void* bytes, size_t count)
    {
        if (count != 0)
            write_mem(bytes, count);
    }
    void fill_mem(uint8_t value, size_t count);
    size_t get_pos() const { return m_pos; }
    void set_pos(size_t pos) { m_pos = pos; }
    // Cuts the file at the write position.
    void truncate();

private:
    void openForReading(size_t size);
    void openForWriting(size_t size, DWORD disposition);
    // Makes room for `count` bytes at the write position, growing the file when `grow` is set.
    void my_advance(size_t count, bool grow);
    void map(uint64_t bytes);
    void unmap();
    [[noreturn]] void fail(const std::string& what) const;

    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
    uint8_t* m_view = nullptr;
    size_t m_mapped = 0;
    size_t m_pos = 0;
    bool m_writable = false;
    std::unique_ptr<detail::StoreGuardHandler> m_guard;

    CountedInstance m_counted{counters::memoryMappedFiles()};
};

} // namespace cmn

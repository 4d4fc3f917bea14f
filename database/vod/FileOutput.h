// Sequential writing of a new file through a buffer of fixed size, so that a large file costs
// a few hundred writes and no page of a mapping; words already written can be patched in place.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace vod {

class FileOutput {
public:
    // Creates the file at `path`, or empties the file there. Throws cmn::SystemError when it
    // cannot be opened for writing.
    explicit FileOutput(const std::string& path);
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Appending; every failure of the file throws vod::Error "write memory failed".
    void word(uint32_t value) { bytes(&value, sizeof value); }
    void bytes(const void* data, size_t count)
    {
        if (count <= kBlock - m_used) {
            std::memcpy(m_buffer.get() + m_used, data, count);
            m_used += count;
        } else {
            append(data, count);
        }
    }
    void zeros(size_t count);
    // Hands what the buffer holds to the file.
    void flush();
    // Bytes appended so far.
    uint64_t position() const { return m_flushed + m_used; }

    // Writes `value` over the word at `offset`, which must have been flushed.
    void patch(uint64_t offset, uint32_t value);

private:
    static constexpr size_t kBlock = 1 << 20;

    void append(const void* data, size_t count);
    void writeAt(uint64_t offset, const void* data, size_t count);

    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::unique_ptr<uint8_t[]> m_buffer{new uint8_t[kBlock]};
    size_t m_used = 0;
    uint64_t m_flushed = 0;
};

} // namespace vod

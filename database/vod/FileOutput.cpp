/*
 * Gathers appended bytes in a 1 MiB buffer and writes them out at explicit file offsets.
 * `m_flushed` counts the bytes already handed to the file and `m_used` those waiting, so their sum
 * is the next position. The destructor only closes the file: call `flush` after the last append,
 * and before a patch of recent bytes.
 */
#include "vod/FileOutput.h"

#include "vod/VodError.h"

#include "cmn/SystemError.h"

#include <algorithm>

namespace vod {

namespace {

[[noreturn]] void writeFailed()
{
    throw Error("write memory failed");
}

} // namespace

FileOutput::FileOutput(const std::string& path)
{
    m_file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        cmn::throwLastError("cannot open '" + path + "' for writing");
}

FileOutput::~FileOutput()
{
    CloseHandle(m_file);
}

// Flushes only when the buffer is full and more is to come. With 6 bytes free, 10 bytes go in as
// 6, a flush, then 4.
void FileOutput::append(const void* data, size_t count)
{
    const auto* next = static_cast<const uint8_t*>(data);
    while (count > 0) {
        if (m_used == kBlock)
            flush();
        const size_t part = std::min(count, kBlock - m_used);
        std::memcpy(m_buffer.get() + m_used, next, part);
        m_used += part;
        next += part;
        count -= part;
    }
}

void FileOutput::zeros(size_t count)
{
    while (count > 0) {
        if (m_used == kBlock)
            flush();
        const size_t part = std::min(count, kBlock - m_used);
        std::memset(m_buffer.get() + m_used, 0, part);
        m_used += part;
        count -= part;
    }
}

void FileOutput::flush()
{
    writeAt(m_flushed, m_buffer.get(), m_used);
    // The counters move only after the write succeeded, so an exception leaves them unchanged.
    m_flushed += m_used;
    m_used = 0;
}

void FileOutput::patch(uint64_t offset, uint32_t value)
{
    if (offset + sizeof value > m_flushed)
        throw Error("a patch of bytes not written yet");
    writeAt(offset, &value, sizeof value);
}

void FileOutput::writeAt(uint64_t offset, const void* data, size_t count)
{
    // The offset travels with each write, so a patch does not disturb where the next flush goes.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (count != 0 && (!WriteFile(m_file, data, static_cast<DWORD>(count), &written, &at) || written != count))
        writeFailed();
}

} // namespace vod

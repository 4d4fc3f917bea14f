/*
 * Maps a file in three steps, file handle, mapping object and view, and releases them in reverse
 * order. close undoes whatever steps were reached and puts the members back to their initial
 * values, so the same method serves a reopen, a failed open and the destructor.
 */
#include "ztk/win32/file_view.h"

#include "win32_error.h"

namespace ztk {
namespace win32 {

namespace {

const unsigned char empty_bytes[1] = {0};

[[noreturn]] void fail(unsigned long code, const char* what, const string& path)
{
    throw file_view::file_view_error(code, describe_error(string(what) + " '" + path + "'", code));
}

} // namespace

file_view::file_view_error::file_view_error(unsigned long error_code, const string& message)
    : exception(error_code, message)
{
}

file_view::~file_view()
{
    close();
}

void file_view::open_read_only(const string& path)
{
    close();
    m_file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        fail(GetLastError(), "Cannot open file", path);
    LARGE_INTEGER length;
    if (!GetFileSizeEx(m_file, &length)) {
        // Saved before close, whose own system calls may replace the thread's last error.
        const DWORD code = GetLastError();
        close();
        fail(code, "Cannot read the size of file", path);
    }
    if (length.QuadPart == 0) {
        m_data = empty_bytes;
        m_size = 0;
        m_open = true;
        return;
    }
    // Matters where size_t has 32 bits: a file of 4 GiB or more has a length it cannot hold.
    if (static_cast<unsigned long long>(length.QuadPart) > static_cast<std::size_t>(-1)) {
        close();
        fail(ERROR_FILE_TOO_LARGE, "Cannot map file", path);
    }
    m_mapping = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m_mapping)
        m_data = static_cast<const unsigned char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    // Covers both failures, since without a mapping object m_data is still null.
    if (!m_data) {
        const DWORD code = GetLastError();
        close();
        fail(code, "Cannot map file", path);
    }
    m_size = static_cast<std::size_t>(length.QuadPart);
    m_open = true;
}

void file_view::close()
{
    if (m_data && m_data != empty_bytes)
        UnmapViewOfFile(m_data);
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}

} // namespace win32
} // namespace ztk

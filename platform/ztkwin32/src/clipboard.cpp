#include "ztk/win32/clipboard.h"

#include <windows.h>

#include <cstring>
#include <utility>

#include "win32_error.h"

namespace ztk {
namespace win32 {

namespace {

// Another window may hold the clipboard open for a moment: short retries, half a second in all.
const int open_attempts = 25;
const DWORD open_retry_ms = 20;

[[noreturn]] void fail(unsigned long code, const string& what)
{
    throw clipboard::clipboard_error(code, describe_error(what, code));
}

unsigned int register_format(const string& name)
{
    const UINT format = RegisterClipboardFormatA(name.c_str());
    if (!format)
        fail(GetLastError(), "Cannot register the clipboard format '" + name + "'");
    return format;
}

// The clipboard opened by this thread for a message-only window of its own, closed (and the
// window gone) however the scope ends. Opened for no window, the clipboard is not this thread's
// alone under Wine: another opener that names no window either is let in and takes it over, so
// the empty that follows fails with "Clipboard not open"; and an empty without an owner leaves
// SetClipboardData nobody to own the data, which Windows documents as a failure.
class open_clipboard {
public:
    open_clipboard()
        : m_window(CreateWindowExA(0, "STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
        if (!m_window)
            fail(GetLastError(), "Cannot open the clipboard");
        for (int attempt = 1; !OpenClipboard(m_window); ++attempt) {
            if (attempt == open_attempts) {
                const DWORD error = GetLastError();
                DestroyWindow(m_window);
                fail(error, "Cannot open the clipboard");
            }
            Sleep(open_retry_ms);
        }
    }
    ~open_clipboard()
    {
        CloseClipboard();
        DestroyWindow(m_window);
    }
    open_clipboard(const open_clipboard&) = delete;
    open_clipboard& operator=(const open_clipboard&) = delete;

private:
    HWND m_window;
};

// Global memory owned until the clipboard takes it.
class global_block {
public:
    explicit global_block(SIZE_T size) : m_handle(GlobalAlloc(GMEM_MOVEABLE, size)) {}
    ~global_block()
    {
        if (m_handle)
            GlobalFree(m_handle);
    }
    global_block(const global_block&) = delete;
    global_block& operator=(const global_block&) = delete;

    HGLOBAL get() const { return m_handle; }
    HGLOBAL release() { return std::exchange(m_handle, nullptr); }

private:
    HGLOBAL m_handle;
};

} // namespace

clipboard::clipboard_error::clipboard_error(unsigned long error_code, const string& message)
    : exception(error_code, message)
{
}

clipboard::clipboard(const string& format_name) : m_format(register_format(format_name)), m_name(format_name) {}

void clipboard::put(const void* data, unsigned long size)
{
    store(data, size, true);
}

void clipboard::put_exact(const void* data, unsigned long size)
{
    store(data, size, false);
}

void clipboard::store(const void* data, unsigned long size, bool terminated)
{
    if (!data && size)
        throw memory_exception(memory_exception::null_pointer, "clipboard::put");
    const SIZE_T blockSize = static_cast<SIZE_T>(size) + (terminated ? 1 : 0);
    // A block of no bytes cannot be locked; an empty exact put still leaves a (zero) byte.
    global_block block(blockSize ? blockSize : 1);
    if (!block.get())
        throw memory_exception(memory_exception::allocation_failed, "clipboard::put");
    char* bytes = static_cast<char*>(GlobalLock(block.get()));
    if (!bytes)
        fail(GetLastError(), "Cannot lock the clipboard data");
    if (size)
        std::memcpy(bytes, data, size);
    if (terminated || !size)
        bytes[size] = '\0';
    GlobalUnlock(block.get());

    open_clipboard opened;
    if (!EmptyClipboard())
        fail(GetLastError(), "Cannot empty the clipboard");
    if (!SetClipboardData(m_format, block.get()))
        fail(GetLastError(), "Cannot put data on the clipboard as '" + m_name + "'");
    block.release(); // the clipboard owns it now
}

bool clipboard::is_data_available() const
{
    return check_format(m_format);
}

const char* clipboard::get()
{
    open_clipboard opened;
    HANDLE handle = GetClipboardData(m_format);
    if (!handle)
        fail(GetLastError(), "The clipboard holds no '" + m_name + "' data");
    const char* bytes = static_cast<const char*>(GlobalLock(handle));
    if (!bytes)
        fail(GetLastError(), "Cannot lock the clipboard data");
    // A block from another program need not be terminated: read no further than its size.
    const SIZE_T size = GlobalSize(handle);
    const void* end = std::memchr(bytes, '\0', size);
    m_data.assign(bytes, end ? static_cast<const char*>(end) - bytes : size);
    GlobalUnlock(handle);
    return m_data.c_str();
}

bool clipboard::check_format(const string& format_name)
{
    const UINT format = RegisterClipboardFormatA(format_name.c_str());
    return format && IsClipboardFormatAvailable(format);
}

bool clipboard::check_format(unsigned int format)
{
    return IsClipboardFormatAvailable(format) != FALSE;
}

} // namespace win32
} // namespace ztk

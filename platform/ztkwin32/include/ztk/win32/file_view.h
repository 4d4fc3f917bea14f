#pragma once

#include <cstddef>

#include <windows.h>

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/win32/ztkwin32_export.h"

namespace ztk {
namespace win32 {

// A whole file mapped read-only into memory. An empty file gives an open, empty view (the
// system cannot map zero bytes).
class ZTKWIN32_API file_view : public object {
public:
    class ZTKWIN32_API file_view_error : public exception {
    public:
        file_view_error(unsigned long error_code, const string& message);
    };

    file_view() = default;
    ~file_view() override;

    // Closes any view first; throws when the file cannot be opened or mapped.
    void open_read_only(const string& path);
    void close();

    bool is_open() const { return m_open; }
    // Never null while open; an empty view points at a single NUL.
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_open = false;
};

} // namespace win32
} // namespace ztk

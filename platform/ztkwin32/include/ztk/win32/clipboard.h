#pragma once

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/win32/ztkwin32_export.h"

namespace ztk {
namespace win32 {

// The system clipboard under one format registered by name (the same name gives the same
// format in every process). Each call opens the clipboard and closes it again.
class ZTKWIN32_API clipboard : public object {
public:
    class ZTKWIN32_API clipboard_error : public exception {
    public:
        clipboard_error(unsigned long error_code, const string& message);
    };

    explicit clipboard(const string& format_name);

    // Empties the clipboard and puts size bytes under the format, with a NUL after them so
    // that a text reads back terminated.
    void put(const void* data, unsigned long size);
    // Empties the clipboard and puts exactly size bytes under the format, nothing added.
    void put_exact(const void* data, unsigned long size);
    bool is_data_available() const;
    // The clipboard's data of the format, read as NUL-terminated 8-bit text. The pointer stays
    // valid until the next get or the object's end. Throws when the format is absent.
    const char* get();

    unsigned int get_format() const { return m_format; }

    static bool check_format(const string& format_name);
    // A standard or registered format number (CF_TEXT, ...).
    static bool check_format(unsigned int format);

private:
    void store(const void* data, unsigned long size, bool terminated);

    unsigned int m_format;
    string m_name;
    string m_data;
};

} // namespace win32
} // namespace ztk

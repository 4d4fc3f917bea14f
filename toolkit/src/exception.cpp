/*
 * Builds the message texts carried by the toolkit's exceptions and fetches the text for the last
 * Windows error. Each specialised constructor stores its kind in the base class, then composes a
 * message from the fixed text at that index and the caller's text. The kind is thus both type code
 * and table index, so the order of a table must match its kinds.
 */
#include "ztk/exception.h"

#include <windows.h>

#include <cstring>

namespace ztk {

namespace {

// Slot 0 is empty, so the texts start at kind 1; inserting one in the middle shifts the message of
// each kind after it.
const char* const memory_texts[] = {
    "",
    "Ztk Memory Exception: Null Pointer",
    "Ztk Memory Exception: Allocation Failed",
    "Ztk Memory Exception: Not releated object",
    "Ztk Memory Exception: Invalid array boundary",
    "Ztk Memory Exception: Resource",
};

const char* const kernel_texts[] = {
    "",
    "Ztk Kernel Exception: Invalid Handle",
    "Ztk Kernel Exception: Failed To Create Object",
};

const char* const sync_texts[] = {
    "",
    "Ztk Sync Exception: failed to create",
    "Ztk Sync Exception: failed to lock",
    "Ztk Sync Exception: failed to release",
};

const char* const file_texts[] = {
    "",
    "Ztk IO Exception: Cannot open file",
    "Ztk IO Exception: Cannot close file",
    "Ztk IO Exception: End of file",
};

const char* const dyn_lib_texts[] = {
    "",
    "Ztk Dyn_Lib Exception: File not found ",
    "Ztk Dyn_Lib Exception: exported procedure not found ",
    "Cannot load file component ",
};

const char* const variant_texts[] = {
    "",
    "Ztk Variant Exception: Data convert error",
    "Ztk Variant Exception: out of range",
};

const char* const convert_texts[] = {
    "",
    "Ztk Conversion Exception: Data convert error",
    "Ztk Conversion Exception: out of range",
    "Ztk Conversion Exception: wrong symbol",
    "Ztk Conversion Exception: unexpected end",
};

} // namespace

exception::exception() : m_type(0) {}

exception::exception(const string& message) : m_message(message), m_type(0) {}

exception::exception(unsigned long type, const string& message) : m_message(message), m_type(type) {}

exception::exception(unsigned long type) : m_type(type) {}

exception::exception(const exception& other) = default;

exception& exception::operator=(const exception& other) = default;

exception::~exception() = default;

const string& exception::get_message() const
{
    // The fallback is filled in on request, so an exception built without text still has something
    // to show.
    if (m_message.empty())
        m_message = "Unknown Exception";
    return m_message;
}

string exception::compose(const char* const* fixed_texts, std::size_t count, unsigned long kind,
                          const char* caller_text)
{
    // A kind beyond the table yields an empty fixed text instead of reading past the end. With
    // kernel_texts, kind 2 and "abc" give "Ztk Kernel Exception: Failed To Create Object abc".
    string message(kind < count ? fixed_texts[kind] : "");
    // Null adds nothing, while an empty string still adds the space.
    if (caller_text) {
        message += ' ';
        message += caller_text;
    }
    return message;
}

memory_exception::memory_exception(unsigned long kind, const string& text) : exception(kind)
{
    set_message(compose(memory_texts, kind, text.c_str()));
}

kernel_obj_exception::kernel_obj_exception(unsigned long kind, const string& text) : exception(kind)
{
    set_message(compose(kernel_texts, kind, text.c_str()));
}

sync_obj_exception::sync_obj_exception(unsigned long kind, const char* text) : exception(kind)
{
    set_message(compose(sync_texts, kind, text));
}

file_exception::file_exception(unsigned long kind, const char* text) : exception(kind)
{
    set_message(compose(file_texts, kind, text));
}

dyn_lib_exception::dyn_lib_exception(unsigned long kind, const char* text) : exception(kind)
{
    set_message(compose(dyn_lib_texts, kind, text));
}

variant_exception::variant_exception(unsigned long kind, const char* text) : exception(kind)
{
    set_message(compose(variant_texts, kind, text));
}

// The unnamed arguments are accepted but do not reach the message.
convert_exception::convert_exception(unsigned long kind, long, const char* text) : exception(kind)
{
    set_message(compose(convert_texts, kind, text));
}

convert_exception::convert_exception(unsigned long kind, long, char, const char* text) : exception(kind)
{
    set_message(compose(convert_texts, kind, text));
}

string get_last_error()
{
    // Read first, because the calls below may overwrite the thread's error code.
    const DWORD code = GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer,
    // hence the cast. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are
    // passed for them.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    // Stays empty when the system has no text for the code.
    string message;
    if (length && text)
        message.assign(text, length);
    if (text)
        LocalFree(text);
    return message;
}

void char_buffer_copy(char* destination, const char* source, unsigned int count)
{
    // No terminator is added, and the two ranges must not overlap.
    std::memcpy(destination, source, count);
}

} // namespace ztk

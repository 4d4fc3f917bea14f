#pragma once

#include "ztk/string.h"
#include "ztk/ztk_export.h"

namespace ztk {

// Base of everything the toolkit throws: a message and a type code (the kind for subclasses).
class ZTK_API exception {
public:
    exception();
    explicit exception(const string& message);
    exception(unsigned long type, const string& message);
    exception(const exception& other);
    exception& operator=(const exception& other);
    virtual ~exception();

    // Never empty: an empty message becomes "Unknown Exception" in the object itself.
    const string& get_message() const;
    unsigned long get_type() const { return m_type; }
    unsigned long get_exc_type() const { return m_type; }

protected:
    explicit exception(unsigned long type);

    // "fixed text" + ' ' + caller text; a kind outside the table has an empty fixed text.
    template <std::size_t N>
    static string compose(const char* const (&fixed_texts)[N], unsigned long kind, const char* caller_text)
    {
        return compose(fixed_texts, N, kind, caller_text);
    }
    static string compose(const char* const* fixed_texts, std::size_t count, unsigned long kind,
                          const char* caller_text);
    void set_message(const string& message) { m_message = message; }

private:
    mutable string m_message;
    unsigned long m_type;
};

// The kinds of every subclass below, with their fixed texts, live in one table each.
// Classes that own a nested "exception" name alias one of these (file::exception = file_exception).

// The caller text is always appended, so an empty one leaves a trailing blank.
class ZTK_API memory_exception : public exception {
public:
    enum kind { null_pointer = 1, allocation_failed = 2, not_related_object = 3, invalid_array_boundary = 4, resource = 5 };
    memory_exception(unsigned long kind, const string& text);
};

class ZTK_API kernel_obj_exception : public exception {
public:
    enum kind { invalid_handle = 1, failed_to_create_object = 2 };
    kernel_obj_exception(unsigned long kind, const string& text);
};

// The classes from here on append the caller text only when it is not null.
class ZTK_API sync_obj_exception : public exception {
public:
    enum kind { failed_to_create = 1, failed_to_lock = 2, failed_to_release = 3 };
    sync_obj_exception(unsigned long kind, const char* text);
};

class ZTK_API file_exception : public exception {
public:
    enum kind { cannot_open = 1, cannot_close = 2, end_of_file = 3 };
    file_exception(unsigned long kind, const char* text);
};

class ZTK_API dyn_lib_exception : public exception {
public:
    enum kind { file_not_found = 1, procedure_not_found = 2, cannot_load = 3 };
    dyn_lib_exception(unsigned long kind, const char* text);
};

class ZTK_API variant_exception : public exception {
public:
    enum kind { data_convert_error = 1, out_of_range = 2 };
    variant_exception(unsigned long kind, const char* text);
};

// The position and symbol describe the failure to the thrower only; they are not kept.
class ZTK_API convert_exception : public exception {
public:
    enum kind { data_convert_error = 1, out_of_range = 2, wrong_symbol = 3, unexpected_end = 4 };
    convert_exception(unsigned long kind, long position, const char* text);
    convert_exception(unsigned long kind, long position, char symbol, const char* text);
};

// The system's text for the calling thread's last error, as the system formats it.
ZTK_API string get_last_error();

// Copies exactly count bytes; no terminator is looked for or added.
ZTK_API void char_buffer_copy(char* destination, const char* source, unsigned int count);

} // namespace ztk

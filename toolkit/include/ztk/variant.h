#pragma once

#include "ztk/color_ref.h"
#include "ztk/exception.h"
#include "ztk/string.h"

namespace ztk {

// A typed scalar, string or colour. Conversions between the types refuse what does not fit
// (variant::exception 1: cannot convert, 2: out of range) and never change the variant itself.
class ZTK_API variant {
public:
    using exception = variant_exception;

    enum vt_type {
        vt_empty = 0,
        vt_bool = 1,
        vt_int8 = 2,
        vt_uint8 = 4,
        vt_int16 = 8,
        vt_uint16 = 16,
        vt_long = 32,
        vt_ulong = 64,
        vt_int64 = 128,
        vt_float = 512,
        vt_double = 1024,
        vt_string = 2048,
        vt_color = 4096,
    };

    variant() = default;
    variant(bool value);
    variant(signed char value);
    variant(unsigned char value);
    variant(short value);
    variant(unsigned short value);
    // int and unsigned int are the 32-bit types, like long and unsigned long.
    variant(int value);
    variant(unsigned int value);
    variant(long value);
    variant(unsigned long value);
    variant(long long value);
    variant(float value);
    variant(double value);
    variant(const string& value);
    // Without this a C string would convert to bool.
    variant(const char* text);
    // The first length characters; a null text counts as empty.
    variant(const char* text, unsigned long length);
    variant(const color_ref& value);
    variant(const variant& other);
    ~variant();

    variant& operator=(const variant& other);

    vt_type type() const { return m_type; }

    operator bool() const;
    operator signed char() const;
    operator unsigned char() const;
    operator short() const;
    operator unsigned short() const;
    operator long() const;
    operator unsigned long() const;
    operator long long() const;
    operator float() const;
    operator double() const;
    operator string() const;
    operator color_ref() const;

    // Converts other to this variant's type, so the comparison is not symmetric.
    bool operator==(const variant& other) const;
    bool operator!=(const variant& other) const { return !(*this == other); }

    bool check_conversion(vt_type target) const;

protected:
    void type(vt_type target);
    void change_type(vt_type target);

    // Range checks of a value for a target of the given bit width.
    static long long from_s_to_s(long long value, unsigned bits);
    static unsigned long long from_s_to_u(long long value, unsigned bits);
    static long long from_u_to_s(unsigned long long value, unsigned bits);
    static unsigned long long from_u_to_u(unsigned long long value, unsigned bits);
    static long long from_d_to_s(double value, unsigned bits);
    static unsigned long long from_d_to_u(double value, unsigned bits);

private:
    union payload {
        bool b;
        signed char i8;
        unsigned char u8;
        short i16;
        unsigned short u16;
        long i32;
        unsigned long u32;
        long long i64;
        float f;
        double d;
        string* s;
    };

    // The value converted to target, as a new variant.
    variant converted(vt_type target) const;
    void set_integer(vt_type target, unsigned long long bits);
    long long to_integer_bits(vt_type target) const;
    double to_floating() const;
    bool to_bool() const;
    string to_text() const;
    long long string_to_integer(vt_type target) const;

    vt_type m_type = vt_empty;
    payload m_value{};
};

} // namespace ztk

/*
 * Stores one value of a type chosen at run time and converts it to other types with range checks.
 * m_type tells which member of m_value is valid, and for vt_string the variant owns the string on
 * the heap. Conversions meet in converted, which picks to_text, to_bool, to_floating or
 * to_integer_bits; the last of these uses the from_ functions to refuse numbers that do not fit.
 * The cast operators, change_type, comparison and check_conversion all build on converted.
 * Failures are thrown as variant::exception, as a conversion error or as out of range.
 */
#include "ztk/variant.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "ztk/convert.h"

namespace ztk {

namespace {

using exception = variant::exception;

// For a source that cannot be read as the target type at all; throw_out_of_range is for a number
// that was read but does not fit.
[[noreturn]] void throw_convert_error() { throw exception(exception::data_convert_error, nullptr); }
[[noreturn]] void throw_out_of_range() { throw exception(exception::out_of_range, nullptr); }

// The default covers vt_long, vt_ulong and vt_color, since long has 32 bits on Windows. Callers
// pass integer types only.
unsigned bit_width(variant::vt_type tag)
{
    switch (tag) {
    case variant::vt_int8:
    case variant::vt_uint8: return 8;
    case variant::vt_int16:
    case variant::vt_uint16: return 16;
    case variant::vt_int64: return 64;
    default: return 32;
    }
}

bool is_signed_integer(variant::vt_type tag)
{
    return tag == variant::vt_int8 || tag == variant::vt_int16 || tag == variant::vt_long || tag == variant::vt_int64;
}

// A colour counts as a plain 32-bit number, so it converts, compares and prints like vt_ulong.
bool is_unsigned_integer(variant::vt_type tag)
{
    return tag == variant::vt_uint8 || tag == variant::vt_uint16 || tag == variant::vt_ulong || tag == variant::vt_color;
}

bool is_integer(variant::vt_type tag) { return is_signed_integer(tag) || is_unsigned_integer(tag); }

double power_of_two(unsigned bits) { return std::ldexp(1.0, static_cast<int>(bits)); }

} // namespace

variant::variant(bool value) : m_type(vt_bool) { m_value.b = value; }
variant::variant(signed char value) : m_type(vt_int8) { m_value.i8 = value; }
variant::variant(unsigned char value) : m_type(vt_uint8) { m_value.u8 = value; }
variant::variant(short value) : m_type(vt_int16) { m_value.i16 = value; }
variant::variant(unsigned short value) : m_type(vt_uint16) { m_value.u16 = value; }
// int shares the tag of long, and unsigned int that of unsigned long, so neither needs a type of
// its own.
variant::variant(int value) : variant(static_cast<long>(value)) {}
variant::variant(unsigned int value) : variant(static_cast<unsigned long>(value)) {}
variant::variant(long value) : m_type(vt_long) { m_value.i32 = value; }
variant::variant(unsigned long value) : m_type(vt_ulong) { m_value.u32 = value; }
variant::variant(long long value) : m_type(vt_int64) { m_value.i64 = value; }
variant::variant(float value) : m_type(vt_float) { m_value.f = value; }
variant::variant(double value) : m_type(vt_double) { m_value.d = value; }
variant::variant(const string& value) : m_type(vt_string) { m_value.s = new string(value); }
variant::variant(const char* text) : m_type(vt_string) { m_value.s = new string(text); }
variant::variant(const char* text, unsigned long length) : m_type(vt_string) { m_value.s = new string(text, length); }
variant::variant(const color_ref& value) : m_type(vt_color) { m_value.u32 = value.get_value(); }

// The member copy first takes over the other variant's string pointer; the body replaces it with a
// separate string, since otherwise both destructors would delete the same one.
variant::variant(const variant& other) : m_type(other.m_type), m_value(other.m_value)
{
    if (m_type == vt_string)
        m_value.s = new string(*other.m_value.s);
}

variant::~variant()
{
    if (m_type == vt_string)
        delete m_value.s;
}

// The copy is made before anything changes, so a failed allocation leaves this variant intact.
// After the swap, copy holds the old value and its destructor frees it.
variant& variant::operator=(const variant& other)
{
    if (this != &other) {
        variant copy(other);
        std::swap(m_type, copy.m_type);
        std::swap(m_value, copy.m_value);
    }
    return *this;
}

// Switches the type without converting: the old value is lost and the new one starts as zero,
// false or an empty string. Asking for the current type keeps the value. Use change_type to carry
// the value over.
void variant::type(vt_type target)
{
    if (target == m_type)
        return;
    if (m_type == vt_string)
        delete m_value.s;
    m_value = payload{};
    if (target == vt_string)
        m_value.s = new string;
    // Set last, so the tag says vt_string only once there is a string to own.
    m_type = target;
}

void variant::change_type(vt_type target)
{
    *this = converted(target);
}

// Returns a variant of exactly the target type or throws; this object stays unchanged either way.
variant variant::converted(vt_type target) const
{
    if (target == m_type)
        return *this;
    variant result;
    if (target == vt_string) {
        // Text first: the result must not own a string before it has one to hold.
        return variant(to_text());
    }
    switch (target) {
    case vt_empty:
        break;
    case vt_bool:
        result.type(vt_bool);
        result.m_value.b = to_bool();
        break;
    case vt_float: {
        const double value = to_floating();
        // Narrowing to float must not turn a finite number into infinity.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            throw_out_of_range();
        result.type(vt_float);
        result.m_value.f = static_cast<float>(value);
        break;
    }
    case vt_double:
        result.type(vt_double);
        result.m_value.d = to_floating();
        break;
    default:
        // Types without a conversion rule end here instead of being treated as integers by
        // set_integer.
        if (!is_integer(target))
            throw_convert_error();
        result.set_integer(target, static_cast<unsigned long long>(to_integer_bits(target)));
        break;
    }
    return result;
}

// Expects bits that to_integer_bits has already checked against the target, so the narrowing casts
// lose nothing. A negative number survives the unsigned trip: -1 arrives as all ones, and its low
// 8 bits are -1 again as a signed char.
void variant::set_integer(vt_type target, unsigned long long bits)
{
    type(target);
    switch (target) {
    case vt_int8: m_value.i8 = static_cast<signed char>(bits); break;
    case vt_uint8: m_value.u8 = static_cast<unsigned char>(bits); break;
    case vt_int16: m_value.i16 = static_cast<short>(bits); break;
    case vt_uint16: m_value.u16 = static_cast<unsigned short>(bits); break;
    case vt_long: m_value.i32 = static_cast<long>(bits); break;
    case vt_ulong:
    case vt_color: m_value.u32 = static_cast<unsigned long>(bits); break;
    default: m_value.i64 = static_cast<long long>(bits); break;
    }
}

namespace {

// Union members share one address, so the address of m_value serves every type and the tag decides
// how many bytes are read. Call this only after is_signed_integer has said yes; the default then
// means vt_int64.
long long signed_value(variant::vt_type tag, const void* value)
{
    switch (tag) {
    case variant::vt_int8: return *static_cast<const signed char*>(value);
    case variant::vt_int16: return *static_cast<const short*>(value);
    case variant::vt_long: return *static_cast<const long*>(value);
    default: return *static_cast<const long long*>(value);
    }
}

unsigned long long unsigned_value(variant::vt_type tag, const void* value)
{
    switch (tag) {
    case variant::vt_uint8: return *static_cast<const unsigned char*>(value);
    case variant::vt_uint16: return *static_cast<const unsigned short*>(value);
    default: return *static_cast<const unsigned long*>(value);
    }
}

} // namespace

// Returns the value checked against the target's width and sign. Unsigned targets are at most 32
// bits wide, so their values always fit in the signed 64-bit result.
long long variant::to_integer_bits(vt_type target) const
{
    const unsigned bits = bit_width(target);
    const bool to_signed = is_signed_integer(target);
    if (is_signed_integer(m_type)) {
        const long long value = signed_value(m_type, &m_value);
        return to_signed ? from_s_to_s(value, bits) : static_cast<long long>(from_s_to_u(value, bits));
    }
    if (is_unsigned_integer(m_type)) {
        const unsigned long long value = unsigned_value(m_type, &m_value);
        return to_signed ? from_u_to_s(value, bits) : static_cast<long long>(from_u_to_u(value, bits));
    }
    switch (m_type) {
    case vt_empty: return 0;
    case vt_bool: return m_value.b ? 1 : 0;
    case vt_float:
    case vt_double: {
        const double value = m_type == vt_float ? m_value.f : m_value.d;
        return to_signed ? from_d_to_s(value, bits) : static_cast<long long>(from_d_to_u(value, bits));
    }
    case vt_string: return string_to_integer(target);
    default: throw_convert_error();
    }
}

// The rules for text depend on the target, so the same text can pass for one integer type and fail
// for another.
long long variant::string_to_integer(vt_type target) const
{
    const string& text = *m_value.s;
    switch (target) {
    case vt_long:
    case vt_ulong:
    case vt_color:
        // Strict parsing; every failure, a range failure included, counts as a conversion error.
        try {
            if (target == vt_long)
                return from_s_to_s(convert::stringToInt64(text.c_str()), 32);
            // The cast makes a number of 2^63 or more negative, which from_s_to_u refuses, so it
            // cannot slip through as a small value.
            return static_cast<long long>(
                from_s_to_u(static_cast<long long>(convert::stringToUInt64(text.c_str())), 32));
        } catch (const convert::exception&) {
            throw_convert_error();
        } catch (const exception&) {
            throw_convert_error();
        }
    case vt_int64: {
        // The text must begin with a digit, so "-5", "+5" and " 5" are conversion errors. What
        // follows the digits is ignored: "12abc" gives 12.
        if (text.empty() || text[0] < '0' || text[0] > '9')
            throw_convert_error();
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        // An overflowing text must not silently become the largest value.
        if (errno == ERANGE)
            throw_out_of_range();
        return value;
    }
    default: {
        char* end = nullptr;
        // Base 0 accepts prefixes: "0x1F" gives 31 and "010" gives 8. Trailing text is ignored. An
        // overflow yields the largest or smallest long, which the 8-bit or 16-bit check below then
        // refuses; "300" for vt_int8 is likewise out of range.
        const long value = std::strtol(text.c_str(), &end, 0);
        if (end == text.c_str())
            throw_convert_error();
        const unsigned bits = bit_width(target);
        return is_signed_integer(target) ? from_s_to_s(value, bits) : static_cast<long long>(from_s_to_u(value, bits));
    }
    }
}

// 64-bit integers beyond 2^53 may be rounded, as a double has no room for all their digits.
double variant::to_floating() const
{
    if (is_signed_integer(m_type))
        return static_cast<double>(signed_value(m_type, &m_value));
    if (is_unsigned_integer(m_type))
        return static_cast<double>(unsigned_value(m_type, &m_value));
    switch (m_type) {
    case vt_empty: return 0.0;
    case vt_bool: return m_value.b ? 1.0 : 0.0;
    case vt_float: return m_value.f;
    case vt_double: return m_value.d;
    case vt_string: {
        const char* text = m_value.s->c_str();
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text, &end);
        if (end == text)
            throw_convert_error();
        // "1e400" overflows to infinity and is refused. A number too small for a double can also
        // set ERANGE, but it gives zero or a tiny value and is accepted. The text "inf" sets no
        // error and passes as infinity.
        if (errno == ERANGE && std::isinf(value))
            throw_out_of_range();
        return value;
    }
    default: throw_convert_error();
    }
}

// Any number other than zero is true, NaN included. Text is stricter: only true, false, 1 and 0
// are known, in any letter case, and "2" or "yes" is a conversion error.
bool variant::to_bool() const
{
    if (is_integer(m_type))
        return to_integer_bits(vt_int64) != 0;
    switch (m_type) {
    case vt_empty: return false;
    case vt_bool: return m_value.b;
    case vt_float: return m_value.f != 0.0f;
    case vt_double: return m_value.d != 0.0;
    case vt_string: {
        // Lowercased in a copy, so the stored text keeps its case.
        string text(*m_value.s);
        text.to_lower();
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        throw_convert_error();
    }
    default: throw_convert_error();
    }
}

// %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06" and a floating value may not
// survive a trip through text. An empty variant gives an empty text.
string variant::to_text() const
{
    string text;
    if (is_signed_integer(m_type))
        return text.format("%lld", signed_value(m_type, &m_value));
    if (is_unsigned_integer(m_type))
        return text.format("%llu", unsigned_value(m_type, &m_value));
    switch (m_type) {
    case vt_empty: return text;
    case vt_bool: return string(m_value.b ? "true" : "false");
    case vt_float: return text.format("%g", static_cast<double>(m_value.f));
    case vt_double: return text.format("%g", m_value.d);
    case vt_string: return *m_value.s;
    default: throw_convert_error();
    }
}

// These casts throw like converted does: a variant holding 300 cannot be read as signed char.
variant::operator bool() const { return converted(vt_bool).m_value.b; }
variant::operator signed char() const { return converted(vt_int8).m_value.i8; }
variant::operator unsigned char() const { return converted(vt_uint8).m_value.u8; }
variant::operator short() const { return converted(vt_int16).m_value.i16; }
variant::operator unsigned short() const { return converted(vt_uint16).m_value.u16; }
variant::operator long() const { return converted(vt_long).m_value.i32; }
variant::operator unsigned long() const { return converted(vt_ulong).m_value.u32; }
variant::operator long long() const { return converted(vt_int64).m_value.i64; }
variant::operator float() const { return converted(vt_float).m_value.f; }
variant::operator double() const { return converted(vt_double).m_value.d; }
variant::operator string() const { return m_type == vt_string ? *m_value.s : to_text(); }
variant::operator color_ref() const { return color_ref(converted(vt_color).m_value.u32); }

// The right side is converted to the type of the left, so the order matters: 1 == 1.9 is true
// because 1.9 is cut to 1, while 1.9 == 1 is false. If the right side cannot be converted, as with
// 1 == "abc", the comparison throws.
bool variant::operator==(const variant& other) const
{
    // Without this an empty variant would convert to 0 or false and equal those values.
    if (m_type == vt_empty || other.m_type == vt_empty)
        return m_type == other.m_type;
    const variant same = other.converted(m_type);
    switch (m_type) {
    case vt_bool: return m_value.b == same.m_value.b;
    case vt_float: return m_value.f == same.m_value.f;
    case vt_double: return m_value.d == same.m_value.d;
    case vt_string: return *m_value.s == *same.m_value.s;
    default:
        return is_signed_integer(m_type) ? signed_value(m_type, &m_value) == signed_value(m_type, &same.m_value)
                                         : unsigned_value(m_type, &m_value) == unsigned_value(m_type, &same.m_value);
    }
}

// Tries the real conversion and drops the result, so the answer depends on the value and not just
// on the types: "12" converts to vt_long, "abc" does not.
bool variant::check_conversion(vt_type target) const
{
    if (target == m_type)
        return true;
    try {
        converted(target);
        return true;
    } catch (const exception&) {
        return false;
    }
}

long long variant::from_s_to_s(long long value, unsigned bits)
{
    // For 8 bits the limit is 128, which allows -128 to 127. At 64 bits every value fits and the
    // limit itself could not be represented, so the check is skipped.
    if (bits < 64) {
        const long long limit = 1LL << (bits - 1);
        if (value < -limit || value > limit - 1)
            throw_out_of_range();
    }
    return value;
}

unsigned long long variant::from_s_to_u(long long value, unsigned bits)
{
    if (value < 0)
        throw_out_of_range();
    return from_u_to_u(static_cast<unsigned long long>(value), bits);
}

// For 16 bits the first refused value is 32768. 64 bits need no special case, since 2^63 fits in
// the unsigned type.
long long variant::from_u_to_s(unsigned long long value, unsigned bits)
{
    if (value >= (1ULL << (bits - 1)))
        throw_out_of_range();
    return static_cast<long long>(value);
}

unsigned long long variant::from_u_to_u(unsigned long long value, unsigned bits)
{
    // The width is tested first because shifting by 64 is undefined.
    if (bits < 64 && value >= (1ULL << bits))
        throw_out_of_range();
    return value;
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The bounds apply before the
// cut: for 8 bits, 127.5 and -128.5 are both refused.
long long variant::from_d_to_s(double value, unsigned bits)
{
    const double limit = power_of_two(bits - 1);
    // No double lies strictly between 2^63 - 1 and 2^63, so the 64-bit bound is >= 2^63.
    const bool too_large = bits < 64 ? value > limit - 1 : value >= limit;
    // NaN needs its own test because its comparisons are all false; casting it, or a number
    // outside the range, is undefined.
    if (std::isnan(value) || too_large || value < -limit)
        throw_out_of_range();
    return static_cast<long long>(value);
}

// Values between -1 and 0 are cut to 0. For 8 bits, 255.9 gives 255 and 256.0 is refused.
unsigned long long variant::from_d_to_u(double value, unsigned bits)
{
    // Negative values and 2^w itself would only keep their low bits: refused like the rest.
    if (std::isnan(value) || value <= -1.0 || value >= power_of_two(bits))
        throw_out_of_range();
    return static_cast<unsigned long long>(value);
}

} // namespace ztk

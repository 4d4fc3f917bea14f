/*
 * Builds the text of a register error, a fixed prefix followed at once by the caller's detail, and
 * hands it with the code to the base exception.
 */
#include "model/ERegister.h"

#include <cstdarg>
#include <cstdio>

namespace KavrelCtrls {

namespace {

const wchar_t invalidValue[] = L"Invalid value.";

_bstr_t formatted(const wchar_t* format, va_list arguments)
{
    wchar_t detail[2048] = L"";
    if (format)
        _vsnwprintf(detail, 2047, format, arguments);
    // _vsnwprintf writes no terminator once the detail fills all 2047 characters.
    detail[2047] = L'\0';
    return _bstr_t(invalidValue) + detail;
}

} // namespace

ERegister::ERegister(const wchar_t* format, ...) : kcl::Exception(L"", errorCode)
{
    va_list arguments;
    va_start(arguments, format);
    static_cast<kcl::Exception&>(*this) = kcl::Exception(formatted(format, arguments), errorCode);
    va_end(arguments);
}

ERegister::ERegister(const _bstr_t& detail) : kcl::Exception(_bstr_t(invalidValue) + detail, errorCode) {}

ERegister::~ERegister() = default;

} // namespace KavrelCtrls

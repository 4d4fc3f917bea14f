#include "ServerErrors.h"

#include <cstdarg>
#include <cwchar>

namespace CKavrel {

_bstr_t appendDetail(const wchar_t* text, const wchar_t* format, va_list args)
{
    constexpr size_t kDetailChars = 2047;
    wchar_t detail[kDetailChars + 1] = {};
    // The runtime's own formatter: "%s" takes a wide text, as every caller passes.
    _vsnwprintf(detail, kDetailChars, format, args);
    detail[kDetailChars] = L'\0';
    return _bstr_t(text) + detail;
}

} // namespace CKavrel

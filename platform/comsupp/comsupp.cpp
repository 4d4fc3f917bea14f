// The COM support runtime that MinGW's comdef.h/comutil.h declare but no library defines.
#include "CodePageText.h"

#include <windows.h>
#include <comdef.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// The conversion's result; its failures as the _com_error of the runtime.
template <class Convert>
auto converted(Convert convert) -> decltype(convert())
{
    try {
        return convert();
    } catch (const std::bad_alloc&) {
        _com_issue_error(E_OUTOFMEMORY);
    } catch (const std::length_error&) {
        _com_issue_error(E_INVALIDARG);
    }
    return {};
}

// Converts between UTF-16 and the ANSI code page (best fit allowed); null stays null.
BSTR ansiToBstr(const char* source)
{
    if (!source)
        return nullptr;
    const std::wstring wide = converted([&] { return comsupp::fromAnsi(source); });
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    return result;
}

char* bstrToAnsi(BSTR source)
{
    if (!source)
        return nullptr;
    const std::string ansi = converted([&] {
        return comsupp::toAnsi(std::wstring_view(source, SysStringLen(source)), comsupp::BestFit::refused);
    });
    char* result = new (std::nothrow) char[ansi.size() + 1];
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    std::memcpy(result, ansi.data(), ansi.size());
    result[ansi.size()] = '\0';
    return result;
}

} // namespace

namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* pSrc)
{
    return ansiToBstr(pSrc);
}

char* WINAPI ConvertBSTRToString(BSTR pSrc)
{
    return bstrToAnsi(pSrc);
}

} // namespace _com_util

// Raises a failure of a call on `unknown` through `iid`, with the callee's error info when the
// object says that interface supports it.
void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* unknown, REFIID iid)
{
    IErrorInfo* errorInfo = nullptr;
    if (unknown) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
            if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &errorInfo) != S_OK)
                errorInfo = nullptr;
            support->Release();
        }
    }
    __mingw_com_error_handler(hr, errorInfo);
}

// comdef.h defines _com_issue_error inline; code that includes only comutil.h needs an
// out-of-line copy, which taking its address makes the compiler emit here.
extern "C++" void (WINAPI* const kv_com_issue_error_anchor)(HRESULT) = &_com_issue_error;

_variant_t vtMissing(DISP_E_PARAMNOTFOUND, VT_ERROR);

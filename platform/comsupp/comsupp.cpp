// The COM support runtime that MinGW's comdef.h/comutil.h declare but no library defines.
#include <windows.h>
#include <comdef.h>

#include <new>

namespace {

// Converts between UTF-16 and the ANSI code page; null stays null.
BSTR ansiToBstr(const char* source)
{
    if (!source)
        return nullptr;
    const int chars = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (chars <= 0)
        _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
    BSTR result = SysAllocStringLen(nullptr, chars - 1);
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    MultiByteToWideChar(CP_ACP, 0, source, -1, result, chars);
    return result;
}

char* bstrToAnsi(BSTR source)
{
    if (!source)
        return nullptr;
    const int length = static_cast<int>(SysStringLen(source));
    const int bytes = WideCharToMultiByte(CP_ACP, 0, source, length, nullptr, 0, nullptr, nullptr);
    if (bytes < 0)
        _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
    char* result = new (std::nothrow) char[bytes + 1];
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    WideCharToMultiByte(CP_ACP, 0, source, length, result, bytes, nullptr, nullptr);
    result[bytes] = '\0';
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

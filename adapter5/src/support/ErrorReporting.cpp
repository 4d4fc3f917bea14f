/*
 * Turns each kind of exception into the calling thread's COM error object and an HRESULT for the
 * method to return. The overloads differ in the source and description they extract; library
 * exceptions go on to kcl::setComErrorInfo instead of the local setErrorInfo.
 */
#include "support/ErrorReporting.h"

#include "kcl/ComErrorInfo.h"

#include <cstdio>
#include <string>

namespace Kavrel {
namespace {

void setErrorInfo(REFIID iid, const wchar_t* source, const wchar_t* description)
{
    ICreateErrorInfo* creator = nullptr;
    if (FAILED(CreateErrorInfo(&creator)))
        return;
    creator->SetGUID(iid);
    if (source)
        creator->SetSource(const_cast<LPOLESTR>(source));
    creator->SetDescription(const_cast<LPOLESTR>(description ? description : L""));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes its own reference, so both local ones are released here.
        SetErrorInfo(0, info);
        info->Release();
    }
    creator->Release();
}

std::wstring wide(const char* text)
{
    return static_cast<const wchar_t*>(_bstr_t(text ? text : ""));
}

} // namespace

HRESULT reportError(const _com_error& error, REFIID iid)
{
    // The longest value, "-2147483648", needs 12 characters with its terminator. E_FAIL, for
    // example, becomes "-2147467259".
    wchar_t source[16];
    std::swprintf(source, 16, L"%ld", static_cast<long>(error.Error()));
    const _bstr_t description = error.Description();
    setErrorInfo(iid, source, description.length() ? static_cast<const wchar_t*>(description) : L"");
    return E_FAIL;
}

HRESULT reportError(const ncl::NCLException& exception, REFIID iid)
{
    // The temporary strings live until the end of this statement, which covers the whole call.
    setErrorInfo(iid, wide(exception.name()).c_str(), wide(exception.message()).c_str());
    return E_FAIL;
}

HRESULT reportError(const kcl::Exception& exception, REFIID iid)
{
    return setErrorInfoFromException(exception, iid);
}

HRESULT reportError(const char* text, REFIID iid)
{
    setErrorInfo(iid, L"Unknow", wide(text).c_str());
    return E_FAIL;
}

HRESULT setErrorInfoFromException(const kcl::Exception& exception, REFIID iid)
{
    return kcl::setComErrorInfo(exception, iid);
}

} // namespace Kavrel

/*
 * Calls a COM method in two steps: its name is resolved to a dispatch id, then that id is invoked
 * without arguments. A failure at either step leaves as a _com_error. An exception reported by the
 * callee takes a separate path, because its details arrive in an EXCEPINFO.
 */
#include "LateBound.h"

namespace CKavrel {
namespace {

// An error object for the failure that EXCEPINFO describes, so the _com_error keeps its text.
IErrorInfo* errorInfoOf(const EXCEPINFO& exception, const IID& source)
{
    ICreateErrorInfo* creator = nullptr;
    if (FAILED(CreateErrorInfo(&creator)))
        return nullptr;
    creator->SetGUID(source);
    creator->SetDescription(exception.bstrDescription);
    creator->SetSource(exception.bstrSource);
    IErrorInfo* info = nullptr;
    creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    creator->Release();
    return info;
}

[[noreturn]] void raiseException(EXCEPINFO& exception, const IID& source)
{
    // The callee may postpone filling in the strings, so this must run before any field is read.
    if (exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    const HRESULT code = exception.scode ? exception.scode : E_FAIL;
    IErrorInfo* info = errorInfoOf(exception, source);
    // The caller of Invoke owns these strings, and _com_raise_error does not return, so they are
    // freed first.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    _com_raise_error(code, info);
}

} // namespace

_variant_t invokeByName(IDispatch* object, const wchar_t* name, const IID& source)
{
    if (!object)
        _com_issue_error(E_POINTER);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        _com_issue_errorex(hr, object, source);
    DISPPARAMS none{};
    _variant_t result;
    EXCEPINFO exception{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, &exception, nullptr);
    // Only this code means that Invoke filled in the EXCEPINFO.
    if (hr == DISP_E_EXCEPTION)
        raiseException(exception, source);
    if (FAILED(hr))
        _com_issue_errorex(hr, object, source);
    return result;
}

} // namespace CKavrel

/*
 * Drives the Microsoft Script Control by late binding: every property and method is looked up by
 * name and called through IDispatch, so no type library is needed. The setters, addObject, addCode
 * and eval all pass through `invoke`, which turns a failed call into a _com_error. The control
 * needs its language before it can take code or evaluate an expression. After a failure,
 * reportScriptError reads the control's Error object through lastError and publishes it as the
 * thread's COM error information.
 */
#include "com/ScriptControl.h"

#include "com/AnsiText.h"
#include "CKavrel5Adapter.h"

#include <cstdio>

#include <vector>

namespace Kavrel {
namespace {

// The control's automation interface; no SDK header of this system declares it.
constexpr IID kIID_IScriptControl = {0x0E59F1D3, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};

DISPID memberId(IDispatch* object, const wchar_t* name)
{
    DISPID id = DISPID_UNKNOWN;
    auto* text = const_cast<LPOLESTR>(name);
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, &text, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        _com_issue_error(hr);
    return id;
}

// Invokes the member with the arguments in their written order; a failure raises _com_error
// holding the member's exception text.
_variant_t invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<_variant_t> arguments = {})
{
    const DISPID id = memberId(object, name);
    // IDispatch expects the last argument first, so AddObject's name, object, flag are passed as
    // flag, object, name. The entries are shallow copies; `arguments` still owns the strings and
    // references, so `reversed` must not be cleared.
    std::vector<VARIANT> reversed;
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(*it);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put has to name its value argument DISPID_PROPERTYPUT, and it returns no result.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    _variant_t result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      flags == DISPATCH_PROPERTYPUT ? nullptr : &result, &exception, &argumentError);
    if (FAILED(hr)) {
        // A server may postpone filling in the exception texts, so its callback has to run before
        // they are read.
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        // With `false` the wrapper takes over the string instead of copying it, which is why only
        // the other two strings are freed by hand.
        const _bstr_t description(exception.bstrDescription, false);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        ICreateErrorInfo* creator = nullptr;
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&creator))) {
            creator->SetDescription(description.length() ? static_cast<LPOLESTR>(description) : const_cast<LPOLESTR>(L""));
            creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
            creator->Release();
        }
        // The member's own code is preferred: DISP_E_EXCEPTION with an scode of 0x800A000D raises
        // 0x800A000D, but with an scode of 0 it raises DISP_E_EXCEPTION. The raised _com_error
        // takes over the reference to `info`, which may be null.
        const HRESULT failure = hr == DISP_E_EXCEPTION && FAILED(exception.scode) ? exception.scode : hr;
        _com_raise_error(failure, info);
    }
    return result;
}

_variant_t property(IDispatch* object, const wchar_t* name)
{
    return invoke(object, name, DISPATCH_PROPERTYGET);
}

void putProperty(IDispatch* object, const wchar_t* name, _variant_t value)
{
    invoke(object, name, DISPATCH_PROPERTYPUT, {std::move(value)});
}

// A value that cannot be converted counts as 0, which lastError takes as no error when it reads
// the number.
long longOf(const _variant_t& value)
{
    _variant_t converted;
    return SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)), 0, VT_I4))
               ? V_I4(&converted)
               : 0;
}

std::string textOf(const _variant_t& value)
{
    _variant_t converted;
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)), 0, VT_BSTR)))
        return {};
    return ansiText(V_BSTR(&converted));
}

} // namespace

ScriptControl::ScriptControl()
{
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"MSScriptControl.ScriptControl", &clsid);
    // An in-process server must match the bitness of this process, so creation fails where only
    // the other kind is registered. Whatever the cause, the constructor throws a _com_error with
    // E_FAIL.
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIID_IScriptControl,
                              reinterpret_cast<void**>(&m_control));
    if (FAILED(hr) || !m_control)
        _com_issue_error(E_FAIL);
}

void ScriptControl::setLanguage(const wchar_t* language)
{
    putProperty(m_control, L"Language", _variant_t(language));
}

void ScriptControl::setTimeout(long ms)
{
    putProperty(m_control, L"Timeout", _variant_t(ms));
}

void ScriptControl::setAllowUI(bool allow)
{
    putProperty(m_control, L"AllowUI", _variant_t(allow));
}

void ScriptControl::setSiteWindow(long window)
{
    putProperty(m_control, L"SitehWnd", _variant_t(window));
}

void ScriptControl::addObject(const wchar_t* name, IDispatch* object, bool globalMembers)
{
    invoke(m_control, L"AddObject", DISPATCH_METHOD, {_variant_t(name), _variant_t(object), _variant_t(globalMembers)});
}

void ScriptControl::addCode(BSTR code)
{
    // A null BSTR is by convention an empty string, so it is passed on as empty text.
    invoke(m_control, L"AddCode", DISPATCH_METHOD, {_variant_t(code ? code : L"")});
}

_variant_t ScriptControl::eval(const wchar_t* expression)
{
    return invoke(m_control, L"Eval", DISPATCH_METHOD, {_variant_t(expression)});
}

ScriptControl::ScriptError ScriptControl::lastError() const noexcept
{
    ScriptError error;
    try {
        const _variant_t object = property(m_control, L"Error");
        if (V_VT(&object) != VT_DISPATCH || !V_DISPATCH(&object))
            return {};
        IDispatch* details = V_DISPATCH(&object);
        error.number = longOf(property(details, L"Number"));
        // Number 0 means the control recorded no error, so the other properties are not read. The
        // catch below returns the same empty result, so a failed read looks like no error.
        if (error.number == 0)
            return {};
        error.source = textOf(property(details, L"Source"));
        error.description = textOf(property(details, L"Description"));
        error.line = longOf(property(details, L"Line"));
        error.column = longOf(property(details, L"Column"));
        return error;
    } catch (...) {
        return {};
    }
}

} // namespace Kavrel

namespace Kavrel {

// Returns true only when error information has been set for the calling thread; false covers both
// no script error and a failure to report one.
bool reportScriptError(const ScriptControl& control) noexcept
{
    try {
        const ScriptControl::ScriptError error = control.lastError();
        if (error.number == 0)
            return false;
        char text[2048];
        std::snprintf(text, sizeof text, "%s\n%s\nLine: %ld Column: %ld", error.source.c_str(),
                      error.description.c_str(), error.line, error.column);
        ICreateErrorInfo* creator = nullptr;
        if (FAILED(CreateErrorInfo(&creator)))
            return false;
        const _bstr_t source(error.source.c_str());
        const _bstr_t description(text);
        creator->SetGUID(IID_IScriptCore);
        creator->SetSource(source.length() ? static_cast<LPOLESTR>(source) : const_cast<LPOLESTR>(L""));
        creator->SetDescription(static_cast<LPOLESTR>(description));
        IErrorInfo* info = nullptr;
        const bool set = SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));
        if (set) {
            // SetErrorInfo takes its own reference, so the local one is released straight after.
            SetErrorInfo(0, info);
            info->Release();
        }
        creator->Release();
        return set;
    } catch (...) {
        return false;
    }
}

} // namespace Kavrel

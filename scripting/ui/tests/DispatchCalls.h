// Calls on the library's objects through IDispatch by name, as a script makes them, and the
// windows the tests find and press.
#pragma once

#include <comdef.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace uitest {

_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));

class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// The objects are driven through their dispatch interfaces by name, as a script does.
inline DISPID dispidOf(IDispatch* object, const wchar_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << static_cast<const char*>(_bstr_t(name));
    return id;
}


// The HRESULT of a call whose failure is the point (the method's own, not DISP_E_EXCEPTION).
inline HRESULT tryInvoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<_variant_t> args = {},
                         _variant_t* result = nullptr)
{
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, static_cast<UINT>(reversed.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    _variant_t ignored;
    EXCEPINFO exception{};
    HRESULT hr = object->Invoke(dispidOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                result ? result : &ignored, &exception, nullptr);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr == DISP_E_EXCEPTION && FAILED(exception.scode) ? exception.scode : hr;
}

inline _variant_t invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<_variant_t> args = {})
{
    _variant_t result;
    EXPECT_EQ(tryInvoke(object, name, flags, std::move(args), &result), S_OK) << static_cast<const char*>(_bstr_t(name));
    return result;
}

inline _variant_t get(IDispatch* object, const wchar_t* name) { return invoke(object, name, DISPATCH_PROPERTYGET); }
inline long getLong(IDispatch* object, const wchar_t* name) { return static_cast<long>(get(object, name)); }
inline std::string getText(IDispatch* object, const wchar_t* name) { return static_cast<const char*>(_bstr_t(get(object, name))); }
inline void put(IDispatch* object, const wchar_t* name, _variant_t value) { invoke(object, name, DISPATCH_PROPERTYPUT, {value}); }
inline void call(IDispatch* object, const wchar_t* name, std::vector<_variant_t> args = {})
{
    invoke(object, name, DISPATCH_METHOD, std::move(args));
}

// A visible top-level window with the caption, waited for up to 30 s.
inline HWND waitForWindow(const char* caption)
{
    for (int i = 0; i < 600; ++i)
    {
        HWND window = FindWindowA(nullptr, caption);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(50);
    }
    return nullptr;
}

inline std::string windowText(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}


inline _variant_t text(const wchar_t* value) { return _variant_t(value); }
inline _variant_t number(long value) { return _variant_t(value); }

} // namespace uitest

/*
 * Writes and removes the registry entries under HKCR\Interface that let COM marshal an interface
 * through its type library. Registration builds one key from the interface's IID and chains the
 * writes, so the first failure skips the rest and is returned.
 */
#include "InterfaceRegistration.h"

#include <atlcom.h>

#include <string>

namespace ScriptCore {
namespace {

// The type library marshaller of OLE Automation.
constexpr CLSID kTypeLibMarshaller = {0x00020424, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT setText(const std::wstring& key, const wchar_t* valueName, const std::wstring& value)
{
    // The byte count takes in the terminating zero: "1.0" is stored as (3 + 1) * 2 = 8 bytes. A
    // missing key is created, and a null value name sets the key's default value.
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), valueName, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

std::wstring interfaceKey(REFIID iid)
{
    return L"Interface\\" + ATL::guidText(iid);
}

} // namespace

HRESULT registerInterfaceMarshalling(REFIID iid, const wchar_t* name, REFGUID libid)
{
    try {
        const std::wstring key = interfaceKey(iid);
        const std::wstring marshaller = ATL::guidText(kTypeLibMarshaller);
        HRESULT hr = setText(key, nullptr, name);
        if (SUCCEEDED(hr))
            hr = setText(key + L"\\ProxyStubClsid32", nullptr, marshaller);
        if (SUCCEEDED(hr))
            hr = setText(key + L"\\ProxyStubClsid", nullptr, marshaller);
        if (SUCCEEDED(hr))
            hr = setText(key + L"\\TypeLib", nullptr, ATL::guidText(libid));
        if (SUCCEEDED(hr))
            hr = setText(key + L"\\TypeLib", L"Version", L"1.0");
        return hr;
    } catch (...) {
        // Building the strings can throw, and the callers are noexcept, so an exception must end
        // here.
        return E_OUTOFMEMORY;
    }
}

HRESULT unregisterInterfaceMarshalling(REFIID iid)
{
    try {
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, interfaceKey(iid).c_str());
        // A key that is already gone counts as success, so unregistering twice works.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // namespace ScriptCore

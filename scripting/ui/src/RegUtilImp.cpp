/*
 * Stores and reads text values in the current user's registry hive. Both directions use the path
 * chosen last, and open the key afresh on each call, with ScopedKey closing it on every way out.
 * Writing creates a missing key, while reading one fails.
 */
#include "RegUtilImp.h"

#include "AnsiText.h"
#include "RegistryKey.h"
#include "UIModule.h"

namespace {

// The limit includes the terminating null; a longer value makes the query, and so the read, fail.
constexpr DWORD kValueBufferSize = 4096;

} // namespace

STDMETHODIMP CRegUtil::SetParentKey(BSTR name)
{
    return guardedCall([&] {
        // Each call starts again from the root: "A" followed by "B" selects root plus "B", not
        // "A\B".
        m_strKeyPath = CString(kRoot) + fromBstr(name);
        return S_OK;
    });
}

STDMETHODIMP CRegUtil::SetRegValue(BSTR strName, BSTR strValue)
{
    return guardedCall([&] {
        ScopedKey key;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, m_strKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              key.out(), nullptr) != ERROR_SUCCESS)
            return E_FAIL;
        // The named variable keeps the text alive while bytes points into it. The stored size
        // counts the terminating null, so "abc" takes 4 bytes.
        CString value = fromBstr(strValue);
        auto bytes = reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(value));
        if (::RegSetValueExA(key.get(), fromBstr(strName), 0, REG_SZ, bytes, value.GetLength() + 1) != ERROR_SUCCESS)
            return E_FAIL;
        return S_OK;
    });
}

STDMETHODIMP CRegUtil::GetRegValue(BSTR strName, BSTR* value)
{
    return guardedCall([&] {
        if (!value)
            return E_POINTER;
        ScopedKey key;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, m_strKeyPath, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
            return E_FAIL;
        char buffer[kValueBufferSize];
        DWORD type = 0;
        DWORD size = sizeof(buffer);
        if (::RegQueryValueExA(key.get(), fromBstr(strName), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS)
            return E_FAIL;
        // The registry doesn't guarantee a terminated string, yet CString(buffer) reads up to a
        // null. Testing size for 0 first keeps size - 1 inside the buffer. A REG_EXPAND_SZ value
        // comes back with its variables unexpanded.
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || buffer[size - 1] != '\0')
            return E_FAIL;
        return toBstr(CString(buffer), value);
    });
}

/*
 * Serves scripts with a sleep, a millisecond clock, a log line, number parsing and a store of
 * named values. The store, m_globals, is the state the calls share: SetGlobal puts in a copy of
 * its own, GetGlobal hands out another copy, and each access to the map holds the object's lock.
 * Failures are reported through comOperation, except in Sleep and DebugPrint, which return S_OK in
 * any case.
 */
#include "CVbsHelper.h"

#include "ComOperation.h"

#include <kcl/Log.h>
#include <kcl/PreciseTime.h>

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace CKavrel {
namespace {

// A null BSTR gives an empty name, so it reaches the same global as an empty text; SysStringLen
// keeps embedded nulls in the name.
std::wstring nameOf(BSTR name)
{
    return name ? std::wstring(name, SysStringLen(name)) : std::wstring();
}

} // namespace

LONG scriptTextToLong(const wchar_t* text) noexcept
{
    if (!text)
        return 0;
    // Hexadecimal covers the full 32 bits and runs into the sign, 0xFFFFFFFF giving -1, while
    // decimal stops at the limits, 3000000000 giving 2147483647.
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        return static_cast<LONG>(static_cast<std::uint32_t>(std::wcstoul(text + 2, nullptr, 16)));
    return static_cast<LONG>(std::wcstol(text, nullptr, 10));
}

STDMETHODIMP CVbsHelper::Sleep(LONG milliseconds)
{
    // A negative count would be an endless wait for the system.
    ::Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
    return S_OK;
}

STDMETHODIMP CVbsHelper::MillisecondsCount(LONG* milliseconds)
{
    return comOperation(CLSID_VbsHelper, [&] {
        requireArgument(milliseconds);
        // Past 2^31 ms the low 32 bits of the count, so the clock wraps rather than sticks.
        const double count = std::trunc(kcl::getPreciseTime() * 1000.0);
        *milliseconds = static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::int64_t>(count)));
    });
}

STDMETHODIMP CVbsHelper::DebugPrint(BSTR message)
{
    try {
        std::wstring text = nameOf(message);
        if (text.size() > 99999)
            text.resize(99999);
        kcl::Log::trace(5, text.c_str());
    } catch (...) {
        // The log never fails a script.
    }
    return S_OK;
}

STDMETHODIMP CVbsHelper::ConvertToLong(BSTR text, LONG* value)
{
    return comOperation(CLSID_VbsHelper, [&] {
        requireArgument(value);
        *value = scriptTextToLong(text);
    });
}

STDMETHODIMP CVbsHelper::get_Version(LONG* version)
{
    return comOperation(CLSID_VbsHelper, [&] {
        requireArgument(version);
        *version = kVersion;
    });
}

STDMETHODIMP CVbsHelper::SetGlobal(BSTR name, VARIANT value)
{
    return comOperation(
        CLSID_VbsHelper,
        [&] {
            // The store never keeps a reference into the caller's memory.
            _variant_t copy;
            // Follows a by-reference variant to the value behind it, and runs before the lock is
            // taken, so a long copy holds up no other call.
            const HRESULT hr = VariantCopyInd(&copy, &value);
            if (FAILED(hr))
                _com_issue_error(hr);
            ObjectLock lock(this);
            m_globals[nameOf(name)] = std::move(copy);
        },
        L"CVbsHelper::SetGlobal failed");
}

STDMETHODIMP CVbsHelper::GetGlobal(BSTR name, VARIANT* value)
{
    return comOperation(
        CLSID_VbsHelper,
        [&]() -> HRESULT {
            requireArgument(value);
            ObjectLock lock(this);
            const auto found = m_globals.find(nameOf(name));
            if (found == m_globals.end())
                return E_FAIL; // a plain answer: no error information
            // VariantCopy clears its target first, so the caller's variant, which may be
            // uninitialised, is made empty before; content it already had is not freed. An unknown
            // name returns earlier and leaves it untouched.
            VariantInit(value);
            const HRESULT hr = VariantCopy(value, &found->second);
            if (FAILED(hr))
                _com_issue_error(hr);
            return S_OK;
        },
        L"CVbsHelper::GetGlobal failed");
}

STDMETHODIMP CVbsHelper::RemoveGlobal(BSTR name)
{
    return comOperation(
        CLSID_VbsHelper,
        [&] {
            ObjectLock lock(this);
            // Erasing an unknown name changes nothing and still succeeds.
            m_globals.erase(nameOf(name));
        },
        L"CVbsHelper::RemoveGlobal failed");
}

STDMETHODIMP CVbsHelper::RemoveAllGlobals()
{
    return comOperation(
        CLSID_VbsHelper,
        [&] {
            ObjectLock lock(this);
            m_globals.clear();
        },
        L"CVbsHelper::RemoveAllGlobals failed");
}

} // namespace CKavrel

/*
 * Implements a COM store of named text values that can be listed or removed by prefix and turned
 * into a single string and back. Every interface method runs its body through settingsCall(),
 * which holds the object's lock and turns exceptions into HRESULTs. Names and values are copied on
 * the way in and out, so callers never share memory with the map.
 */
#include "SettingsImp.h"

#include "HelperErrors.h"
#include "HelperExceptions.h"

#include <kcl/VariantArray.h>

namespace CKavrel {
namespace {

std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

template <class T>
void requireResult(T* result)
{
    if (!result)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
}

BSTR newText(const std::wstring& text)
{
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy)
        throw std::runtime_error("out of memory.");
    return copy;
}

// Builds an array of VARIANTs, each holding a BSTR, and releases it to the caller. No names give
// an array of zero elements, not null.
SAFEARRAY* nameArray(const std::vector<std::wstring>& names)
{
    kcl::detail::NewVariantArray array(static_cast<long>(names.size()));
    for (std::size_t index = 0; index < names.size(); ++index) {
        V_VT(&array.elements()[index]) = VT_BSTR;
        V_BSTR(&array.elements()[index]) = newText(names[index]);
    }
    return array.release();
}

// The call under the object's lock: the application shares one object between its threads.
template <class Body>
HRESULT settingsCall(std::mutex& lock, Body&& body) noexcept
{
    // The mutex is not recursive, so a body must not call another interface method of the same
    // object.
    const std::lock_guard<std::mutex> guard(lock);
    return helperCall(CLSID_Settings, IID_IKV_Settings, std::forward<Body>(body));
}

} // namespace

std::vector<std::wstring> CSettings::namesWithPrefix(const std::wstring& prefix) const
{
    std::vector<std::wstring> names;
    // The map is ordered, so names sharing a prefix lie next to each other. With "a.x", "b.x",
    // "b.y" and "c", the prefix "b." starts at "b.x" and stops at "c". An empty prefix matches
    // every name.
    for (auto it = m_settings.lower_bound(prefix);
         it != m_settings.end() && it->first.size() >= prefix.size() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it)
        names.push_back(it->first);
    return names;
}

STDMETHODIMP CSettings::SetValue(BSTR name, BSTR value)
{
    // Adds the name or overwrites its present value; a null name is stored as the empty name.
    return settingsCall(m_lock, [&] { m_settings[textOf(name)] = textOf(value); });
}

STDMETHODIMP CSettings::GetValue(BSTR name, BSTR* value)
{
    return settingsCall(m_lock, [&] {
        requireResult(value);
        *value = nullptr;
        // Uses find because operator[] would add the missing name. An unknown name is an error
        // here, with the output left null; HasValue() tests without one.
        const auto found = m_settings.find(textOf(name));
        if (found == m_settings.end())
            throw ESettings::invalidName();
        *value = newText(found->second);
    });
}

STDMETHODIMP CSettings::HasValue(BSTR name, VARIANT_BOOL* present)
{
    return settingsCall(m_lock, [&] {
        requireResult(present);
        *present = m_settings.count(textOf(name)) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP CSettings::RemoveValue(BSTR name)
{
    // Removing an unknown name succeeds and changes nothing.
    return settingsCall(m_lock, [&] { m_settings.erase(textOf(name)); });
}

STDMETHODIMP CSettings::Clear()
{
    return settingsCall(m_lock, [&] { m_settings.clear(); });
}

STDMETHODIMP CSettings::RemoveValuesWithPrefix(BSTR prefix)
{
    return settingsCall(m_lock, [&] {
        // Loops over a copied list of names, since erasing while walking the map would invalidate
        // the iterator in use.
        for (const std::wstring& name : namesWithPrefix(textOf(prefix)))
            m_settings.erase(name);
    });
}

STDMETHODIMP CSettings::GetNames(SAFEARRAY** names)
{
    return settingsCall(m_lock, [&] {
        requireResult(names);
        *names = nullptr;
        *names = nameArray(namesWithPrefix(std::wstring()));
    });
}

STDMETHODIMP CSettings::GetNamesWithPrefix(BSTR prefix, SAFEARRAY** names)
{
    return settingsCall(m_lock, [&] {
        requireResult(names);
        *names = nullptr;
        *names = nameArray(namesWithPrefix(textOf(prefix)));
    });
}

STDMETHODIMP CSettings::LoadFromString(BSTR text)
{
    // Replaces all settings and does not merge. The text is parsed before the assignment, so if
    // parsing throws, the old settings remain.
    return settingsCall(m_lock, [&] { m_settings = settingsFromText(textOf(text)); });
}

STDMETHODIMP CSettings::SaveToString(BSTR* text)
{
    return settingsCall(m_lock, [&] {
        requireResult(text);
        *text = nullptr;
        *text = newText(settingsToText(m_settings));
    });
}

} // namespace CKavrel

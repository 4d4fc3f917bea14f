/*
 * Converts between the console's C++ values and the COM types its calls need: failed HRESULTs
 * become exceptions, texts become variant arrays, and returned arrays become visits to their
 * objects. Both textArray overloads reduce their input to plain character pointers for
 * textArrayOf.
 */
#include "ComCalls.h"

#include <algorithm>
#include <string_view>

namespace Console {

namespace {

std::wstring_view viewOf(const _bstr_t& text)
{
    const wchar_t* characters = static_cast<const wchar_t*>(text);
    // An absent text gives a null pointer and becomes an empty view. The explicit length keeps
    // embedded NULs in the comparison.
    return characters ? std::wstring_view(characters, text.length()) : std::wstring_view();
}

SafeArrayHolder textArrayOf(const std::vector<const wchar_t*>& texts)
{
    kcl::detail::NewVariantArray array(static_cast<long>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        VARIANT& element = array.elements()[i];
        V_VT(&element) = VT_BSTR;
        // A null text is stored as an empty BSTR.
        V_BSTR(&element) = SysAllocString(texts[i] ? texts[i] : L"");
    }
    return SafeArrayHolder(array.release());
}

} // namespace

void checkCall(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

SafeArrayHolder textArray(std::initializer_list<const wchar_t*> texts)
{
    return textArrayOf(std::vector<const wchar_t*>(texts));
}

SafeArrayHolder textArray(const std::vector<_bstr_t>& texts)
{
    // These pointers borrow from `texts`, which outlives the copying in textArrayOf.
    std::vector<const wchar_t*> characters;
    for (const _bstr_t& text : texts)
        characters.push_back(static_cast<const wchar_t*>(text));
    return textArrayOf(characters);
}

void forEachObject(SAFEARRAY* array, const std::function<void(IUnknown*)>& visit)
{
    // Held before the first check, so the array is destroyed on each way out, including an
    // exception from `visit`.
    const SafeArrayHolder held(array);
    if (!array)
        return;
    const kcl::detail::VariantArrayReader elements(array);
    for (long i = 0; i < elements.count(); ++i) {
        const VARIANT& element = elements.at(i);
        IUnknown* object = nullptr;
        if (V_VT(&element) == VT_DISPATCH)
            object = V_DISPATCH(&element);
        else if (V_VT(&element) == VT_UNKNOWN)
            object = V_UNKNOWN(&element);
        if (!object)
            _com_issue_error(DISP_E_TYPEMISMATCH);
        // No reference is added for the visitor; one that keeps the object beyond the walk needs
        // its own.
        visit(object);
    }
}

std::string ansiText(const _bstr_t& text)
{
    const char* characters = text.length() > 0 ? static_cast<const char*>(text) : nullptr;
    return characters ? std::string(characters) : std::string();
}

bool ordinalLess(const _bstr_t& a, const _bstr_t& b)
{
    return viewOf(a) < viewOf(b);
}

bool ordinalEqual(const _bstr_t& a, const _bstr_t& b)
{
    return viewOf(a) == viewOf(b);
}

} // namespace Console

/*
 * Wraps object-model and database calls so that callers work with std::wstring, vectors and owning
 * pointers instead of raw BSTR and SAFEARRAY results. Database calls go through require, which
 * stops on a null pointer, and then through check, which examines the returned HRESULT before the
 * output is used. Texts are copied out before the BSTR or array that holds them is released.
 */
#include "ObjectModelCalls.h"

#include <KavrelUtil/Properties.h>

#include <atlbase.h>

namespace CKavrel {
namespace {

IKV_DatabaseObject* require(const IKV_DatabaseObjectPtr& object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    return object.GetInterfacePtr();
}

} // namespace

bool sameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return false;
    ATL::CComPtr<IUnknown> first, second;
    // COM promises one fixed pointer per object only for IUnknown, so two different interfaces of
    // one object compare equal only after this query.
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second));
    return first == second;
}

std::wstring textOf(const _bstr_t& text)
{
    // Passing the length keeps embedded null characters.
    return text.length() ? std::wstring(static_cast<const wchar_t*>(text), text.length()) : std::wstring();
}

HeldArray filterOf(std::initializer_list<const wchar_t*> pairs)
{
    std::vector<_bstr_t> texts;
    for (const wchar_t* text : pairs)
        texts.emplace_back(text);
    return HeldArray(KavrelUtil::CreateProperties(texts));
}

PropertyPairs takePairs(SAFEARRAY* array)
{
    const HeldArray held(array);
    PropertyPairs pairs;
    if (!array)
        return pairs;
    long lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    const auto* elements = static_cast<const VARIANT*>(array->pvData);
    const auto text = [](const VARIANT& element) {
        return V_VT(&element) == VT_BSTR && V_BSTR(&element) ? std::wstring(V_BSTR(&element), SysStringLen(V_BSTR(&element)))
                                                             : std::wstring();
    };
    // Stops before a name without a value: with 5 elements upper - lower is 4, so i takes 0 and 2
    // and the fifth element is dropped.
    for (long i = 0; i + 1 <= upper - lower; i += 2)
        pairs.emplace_back(text(elements[i]), text(elements[i + 1]));
    return pairs;
}

std::wstring propertyOf(const IKV_PropertiesPtr& object, const wchar_t* name)
{
    return textOf(KavrelUtil::GetProperty(object, name));
}

std::wstring propertyOr(const IKV_PropertiesPtr& object, const wchar_t* name, const wchar_t* otherwise)
{
    return textOf(KavrelUtil::GetProperty(object, name, otherwise));
}

std::wstring propertyOf(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    IKV_DatabaseObject* described = require(object);
    BSTR value = nullptr;
    check(described->GetProperty(_bstr_t(name), &value), described, IID_IKV_DatabaseObject);
    // The false makes _bstr_t take over the returned BSTR without a copy and free it.
    return textOf(_bstr_t(value, false));
}

bool hasProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    IKV_DatabaseObject* described = require(object);
    VARIANT_BOOL present = VARIANT_FALSE;
    check(described->HasProperty(_bstr_t(name), &present), described, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

std::wstring uidOf(const IKV_DatabaseObjectPtr& object)
{
    IKV_DatabaseObject* described = require(object);
    BSTR uid = nullptr;
    check(described->get_Uid(&uid), described, IID_IKV_DatabaseObject);
    return textOf(_bstr_t(uid, false));
}

} // namespace CKavrel

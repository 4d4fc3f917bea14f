/*
 * Wraps the property calls of a COM object for callers that work with std::wstring. A caller gets
 * the interface from propertiesOf and passes it to the other functions, which send each HRESULT
 * through check before they use the result. Arrays and strings that a call returns are owned here
 * and freed on return.
 */
#include "ObjectProperties.h"

#include "ProjectFileText.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel::projectfile {
namespace {

std::vector<std::wstring> textsOf(SAFEARRAY* array)
{
    // Ownership is taken before the reader or a text conversion can throw. A null array gives an
    // empty list.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    std::vector<std::wstring> texts;
    if (!array)
        return texts;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index)
        texts.push_back(textOf(kcl::detail::toText(reader.at(index))));
    return texts;
}

} // namespace

void check(HRESULT hr, IUnknown* object, const IID& iid)
{
    // The error info is looked up on `object` for `iid`, so `iid` must name the interface whose
    // method failed. Success codes other than S_OK pass.
    if (FAILED(hr))
        _com_issue_errorex(hr, object, iid);
}

IKV_PropertiesPtr propertiesOf(IUnknown* object)
{
    IKV_PropertiesPtr properties;
    // A null object fails with E_POINTER instead of being dereferenced.
    const HRESULT hr = object ? object->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties))
                              : E_POINTER;
    if (FAILED(hr))
        _com_issue_error(hr);
    return properties;
}

std::vector<std::wstring> propertyNames(IKV_Properties* properties)
{
    SAFEARRAY* names = nullptr;
    check(properties->GetPropertyNames(&names), properties, IID_IKV_Properties);
    return textsOf(names);
}

bool hasProperty(IKV_Properties* properties, const std::wstring& name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(properties->HasProperty(_bstr_t(name.c_str()), &has), properties, IID_IKV_Properties);
    return has == VARIANT_TRUE;
}

bool hasPropertyFlag(IKV_Properties* properties, const std::wstring& name, const wchar_t* flag)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(properties->HasPropertyFlag(_bstr_t(name.c_str()), _bstr_t(flag), &has), properties, IID_IKV_Properties);
    return has == VARIANT_TRUE;
}

std::vector<std::wstring> propertyFlags(IKV_Properties* properties, const std::wstring& name)
{
    SAFEARRAY* flags = nullptr;
    check(properties->GetPropertyFlags(_bstr_t(name.c_str()), &flags), properties, IID_IKV_Properties);
    return textsOf(flags);
}

std::wstring property(IKV_Properties* properties, const std::wstring& name)
{
    BSTR value = nullptr;
    check(properties->GetProperty(_bstr_t(name.c_str()), &value), properties, IID_IKV_Properties);
    // `false` makes _bstr_t adopt the BSTR without copying it, so it is freed once, here.
    return textOf(_bstr_t(value, false));
}

void setProperty(IKV_Properties* properties, const std::wstring& name, const std::wstring& value)
{
    check(properties->SetProperty(_bstr_t(name.c_str()), _bstr_t(value.c_str())), properties, IID_IKV_Properties);
}

} // namespace CKavrel::projectfile

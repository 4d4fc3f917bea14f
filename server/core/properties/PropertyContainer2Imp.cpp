/*
 * Serves a Properties list through the read-only COM query interface. create moves the list into a
 * new object, and afterwards the methods only read it, which is why they take no lock. Each method
 * runs inside comOperation and converts between BSTR and std::wstring.
 */
#include "PropertyContainer2Imp.h"

#include "ComOperation.h"
#include "PropertyArrays.h"

namespace CKavrel {
namespace {

// By COM convention a null BSTR means an empty string, so a null name looks up "".
std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

} // namespace

IKV_QueryPropertyPtr PropertyContainer2Imp::create(Properties properties)
{
    ATL::CComObject<PropertyContainer2Imp>* container = nullptr;
    const HRESULT hr = ATL::CComObject<PropertyContainer2Imp>::CreateInstance(&container);
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create an IKV_QueryProperty object", hr);
    // CreateInstance returns the object with a reference count of zero. The smart pointer takes
    // the first reference before the list is moved in, and from then on it governs the object's
    // lifetime.
    IKV_QueryPropertyPtr result(static_cast<IKV_QueryProperty2*>(container));
    container->m_properties = std::move(properties);
    return result;
}

STDMETHODIMP PropertyContainer2Imp::HasProperty(BSTR name, VARIANT_BOOL* has)
{
    return comOperation(IID_IKV_QueryProperty, [&] {
        requireArgument(has);
        *has = m_properties.has(textOf(name)) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP PropertyContainer2Imp::GetProperty(BSTR name, BSTR* value)
{
    return comOperation(IID_IKV_QueryProperty, [&] {
        requireArgument(value);
        *value = _bstr_t(m_properties.get(textOf(name)).c_str()).Detach();
    });
}

STDMETHODIMP PropertyContainer2Imp::GetPropertyNames(SAFEARRAY** names)
{
    return comOperation(IID_IKV_QueryProperty2, [&] {
        requireArgument(names);
        // The names come in the map's sorted order, each once. The caller's pointer is set only
        // when the whole array has been built.
        std::vector<std::wstring> list;
        m_properties.names(list);
        std::vector<_bstr_t> texts;
        for (const std::wstring& name : list)
            texts.emplace_back(name.c_str());
        *names = toTextArray(texts);
    });
}

} // namespace CKavrel

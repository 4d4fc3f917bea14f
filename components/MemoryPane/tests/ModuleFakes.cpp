/*
 * Backs the module's tests with COM objects that answer from public fields the test sets. The
 * accessor reports its two addresses and its property map; the component searches its own accessor
 * list and returns the connected ones. Strings and arrays leave as freshly allocated automation
 * values that the caller frees, and a failing flag turns chosen calls into E_FAIL.
 */
#include "ModuleFakes.h"

#include "kcl/VariantArray.h"

namespace memorytest {

namespace {

// The element owns the new BSTR from here on: destroying the array frees it.
void setText(VARIANT& element, const std::wstring& text)
{
    V_VT(&element) = VT_BSTR;
    V_BSTR(&element) = SysAllocString(text.c_str());
}

} // namespace

STDMETHODIMP PropertyAccessor::QueryInterface(REFIID iid, void** object)
{
    // Both bases carry an IUnknown of their own, so identity queries must pick the same one each
    // time; COM compares those pointers to tell objects apart.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_MemoryAccessor)
        *object = static_cast<IKV_MemoryAccessor*>(this);
    else if (iid == IID_IKV_Properties)
        *object = static_cast<IKV_Properties*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP PropertyAccessor::get_StartMemory(long* address)
{
    *address = start;
    // The address is stored even on failure, so only the HRESULT tells a caller not to use it.
    return failing ? E_FAIL : S_OK;
}

STDMETHODIMP PropertyAccessor::get_EndMemory(long* address)
{
    *address = end;
    return failing ? E_FAIL : S_OK;
}

STDMETHODIMP PropertyAccessor::SetProperty(BSTR name, BSTR value)
{
    // A null BSTR means an empty string in COM, while a wstring cannot be built from a null
    // pointer.
    properties[name ? name : L""] = value ? value : L"";
    return S_OK;
}

STDMETHODIMP PropertyAccessor::GetProperty(BSTR name, BSTR* value)
{
    const auto found = properties.find(name ? name : L"");
    if (found == properties.end())
        return E_INVALIDARG;
    *value = SysAllocString(found->second.c_str());
    return S_OK;
}

STDMETHODIMP PropertyAccessor::HasProperty(BSTR name, VARIANT_BOOL* has)
{
    *has = properties.count(name ? name : L"") ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP PropertyAccessor::GetProperties(SAFEARRAY** pairs)
{
    // Names and values alternate, so two properties fill four elements: name, value, name, value.
    kcl::detail::NewVariantArray array(static_cast<long>(properties.size() * 2));
    long index = 0;
    for (const auto& [name, value] : properties) {
        setText(array.elements()[index++], name);
        setText(array.elements()[index++], value);
    }
    *pairs = array.release();
    return S_OK;
}

STDMETHODIMP FakeComponent::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_ElectronicComponent) {
        *object = static_cast<IKV_ElectronicComponent*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP FakeComponent::FindFeatures(SAFEARRAY* given, SAFEARRAY** found)
{
    const kcl::detail::VariantArrayReader texts(given);
    // Recorded before the failure check, so a test can see the filter of a failing search too.
    filter.clear();
    for (long i = 0; i < texts.count(); ++i)
        filter.emplace_back(V_BSTR(&texts.at(i)));
    if (failing)
        return E_FAIL;
    std::vector<PropertyAccessor*> connected;
    for (PropertyAccessor* accessor : accessors)
        if (accessor->properties[L"Connected"] == L"true")
            connected.push_back(accessor);
    kcl::detail::NewVariantArray result(static_cast<long>(connected.size()));
    for (size_t i = 0; i < connected.size(); ++i) {
        V_VT(&result.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&result.elements()[i]) = static_cast<IKV_MemoryAccessor*>(connected[i]);
        // Each array element owns one reference, released when the caller destroys the array.
        connected[i]->AddRef();
    }
    *found = result.release();
    return S_OK;
}

} // namespace memorytest

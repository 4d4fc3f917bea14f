/*
 * Builds a small tree of in-process COM objects that a dump view can search and subscribe to. The
 * project hands out its components and each component its features, as arrays of IDispatch
 * variants, and both components and features give their name as a property pair. A subscriber
 * passes its listener to a feature's AddDumpListener; deliver then calls OnDump on the listeners
 * directly, on the caller's thread. The name, the connected flag and the listener lists are
 * public, so tests set and read them without COM.
 */
#include "FakeProject.h"

#include "kcl/VariantArray.h"

#include <algorithm>

namespace dumptest {

namespace {

// QueryInterface adds a reference and the variant takes it over, so the array owns one reference
// per object. The caller owns the array and releases them all by destroying it.
template <class Object>
SAFEARRAY* objectArray(const std::vector<ATL::CComPtr<Object>>& objects)
{
    kcl::detail::NewVariantArray array(static_cast<long>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        IDispatch* dispatch = nullptr;
        objects[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        V_VT(&array.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&array.elements()[i]) = dispatch;
    }
    return array.release();
}

// CreateInstance returns an object with a reference count of zero; the CComPtr takes the first
// reference, and the object lives as long as someone holds one.
template <class Object>
ATL::CComPtr<Object> made()
{
    ATL::CComObject<Object>* object = nullptr;
    ATL::CComObject<Object>::CreateInstance(&object);
    return ATL::CComPtr<Object>(object);
}

} // namespace

// Name and value follow each other in one flat array: "Scaler" gives the two strings "Name" and
// "Scaler". The array owns both.
SAFEARRAY* namePairs(const std::wstring& name)
{
    kcl::detail::NewVariantArray array(2);
    V_VT(&array.elements()[0]) = VT_BSTR;
    V_BSTR(&array.elements()[0]) = SysAllocString(L"Name");
    V_VT(&array.elements()[1]) = VT_BSTR;
    V_BSTR(&array.elements()[1]) = SysAllocString(name.c_str());
    return array.release();
}

ATL::CComPtr<FakeFeature> FakeFeature::create(const std::wstring& name, bool dispatcher, bool connected)
{
    ATL::CComPtr<FakeFeature> feature;
    // Both kinds are FakeFeature in C++ and differ only in their COM map: the plain one does not
    // list IKV_DumpDispatcher, so a query for it fails.
    if (dispatcher)
        feature = made<FakeFeature>();
    else
        feature = made<FakePlainFeature>().p;
    feature->name = name;
    feature->connected = connected;
    return feature;
}

std::vector<HRESULT> FakeFeature::deliver(long direction, double time, const std::vector<unsigned char>& bytes)
{
    std::vector<HRESULT> answers;
    // Loops over a copy, so a listener may unsubscribe inside OnDump without upsetting the loop,
    // and the copy's references keep it alive during its call.
    for (const auto& listener : std::vector<ATL::CComPtr<IKV_DumpListener>>(listeners)) {
        kcl::detail::NewVariantArray data(static_cast<long>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i) {
            V_VT(&data.elements()[i]) = VT_UI1;
            V_UI1(&data.elements()[i]) = bytes[i];
        }
        SAFEARRAY* array = data.release();
        answers.push_back(listener->OnDump(direction, time, array));
        // Each listener gets an array of its own, which is gone after the call, so it must copy
        // the bytes it wants to keep.
        SafeArrayDestroy(array);
    }
    return answers;
}

STDMETHODIMP FakeFeature::IsConnected(VARIANT_BOOL* answer)
{
    *answer = connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP FakeFeature::AddDumpListener(IKV_DumpListener* listener)
{
    // The refusal works once: the code is saved and cleared first, so the next call succeeds. The
    // error text is left in the thread's COM error info for the caller to pick up.
    if (FAILED(refuseNextAdd)) {
        const HRESULT refused = refuseNextAdd;
        refuseNextAdd = S_OK;
        ATL::CComPtr<ICreateErrorInfo> created;
        if (SUCCEEDED(CreateErrorInfo(&created))) {
            created->SetDescription(const_cast<LPOLESTR>(L"Feature is not connected"));
            created->SetGUID(IID_IKV_DumpDispatcher);
            ATL::CComQIPtr<IErrorInfo> info(created);
            SetErrorInfo(0, info);
        }
        return refused;
    }
    listeners.emplace_back(listener);
    // Nothing here removes entries from this list, so a test can still reach a listener after it
    // has unsubscribed.
    everHeard.emplace_back(listener);
    return S_OK;
}

STDMETHODIMP FakeFeature::RemoveDumpListener(IKV_DumpListener* listener)
{
    // Compares interface pointers as they are, so the caller must pass the same pointer it added.
    // Only the first match is removed, and an unknown listener gives E_INVALIDARG.
    const auto found = std::find_if(listeners.begin(), listeners.end(),
                                    [&](const ATL::CComPtr<IKV_DumpListener>& each) { return each.p == listener; });
    if (found == listeners.end())
        return E_INVALIDARG;
    listeners.erase(found);
    return S_OK;
}

STDMETHODIMP FakeFeature::GetProperties(SAFEARRAY** pairs)
{
    *pairs = namePairs(name);
    return S_OK;
}

ATL::CComPtr<FakeComponent> FakeComponent::create(const std::wstring& name)
{
    ATL::CComPtr<FakeComponent> component = made<FakeComponent>();
    component->name = name;
    return component;
}

// The filter is ignored: plain features are returned as well, and the caller has to find out which
// of them are dispatchers.
STDMETHODIMP FakeComponent::FindFeatures(SAFEARRAY*, SAFEARRAY** found)
{
    *found = objectArray(features);
    return S_OK;
}

STDMETHODIMP FakeComponent::GetProperties(SAFEARRAY** pairs)
{
    *pairs = namePairs(name);
    return S_OK;
}

ATL::CComPtr<FakeProject> FakeProject::create()
{
    return made<FakeProject>();
}

FakeComponent& FakeProject::addComponent(const std::wstring& name,
                                         const std::vector<std::tuple<std::wstring, bool, bool>>& features)
{
    ATL::CComPtr<FakeComponent> component = FakeComponent::create(name);
    for (const auto& [featureName, dispatcher, isConnected] : features)
        component->features.push_back(FakeFeature::create(featureName, dispatcher, isConnected));
    components.push_back(component);
    // The reference stays valid when more components are added, because the vector holds pointers
    // and not the objects.
    return *component;
}

STDMETHODIMP FakeProject::FindElectronicComponents(SAFEARRAY*, SAFEARRAY** found)
{
    *found = objectArray(components);
    return S_OK;
}

STDMETHODIMP FakeProject::IsConnected(VARIANT_BOOL* answer)
{
    *answer = connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace dumptest

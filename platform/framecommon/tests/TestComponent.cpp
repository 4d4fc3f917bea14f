/*
 * A small reference-counted COM component for the tests, with a stored instance id and a count of
 * living objects. The free-threaded marshaler made in the constructor answers for IMarshal, so
 * threads of the process can use the object directly. The feature and dispatch calls mostly just
 * return E_NOTIMPL.
 */
#include "TestComponent.h"

namespace fctest {

std::atomic<int> TestComponent::alive{0};

TestComponent::TestComponent()
{
    ++alive;
    ::CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(this), &m_marshaler);
}

TestComponent::~TestComponent()
{
    if (m_marshaler)
        m_marshaler->Release();
    --alive;
}

HRESULT TestComponent::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // One pointer answers all three ids, so asking for IUnknown gives the same address each time,
    // as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IKV_ElectronicComponent)
    {
        *object = static_cast<IKV_ElectronicComponent*>(this);
        AddRef();
        return S_OK;
    }
    // The marshaler was created with this object as its outer, so references to the IMarshal it
    // returns count on the component.
    if (riid == IID_IMarshal && m_marshaler)
        return m_marshaler->QueryInterface(riid, object);
    return E_NOINTERFACE;
}

ULONG TestComponent::AddRef() { return ++m_refs; }

ULONG TestComponent::Release()
{
    // The count is kept in a local because m_refs is gone after the delete.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT TestComponent::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return S_OK;
}
HRESULT TestComponent::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TestComponent::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TestComponent::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT TestComponent::AddFeature(BSTR, IKV_ElectronicComponentFeature*) { return E_NOTIMPL; }
HRESULT TestComponent::RemoveFeature(IKV_ElectronicComponentFeature*) { return E_NOTIMPL; }
HRESULT TestComponent::GetFeature(BSTR, IKV_ElectronicComponentFeature**) { return E_NOTIMPL; }
HRESULT TestComponent::FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) { return E_NOTIMPL; }
HRESULT TestComponent::FindFeatures(SAFEARRAY*, SAFEARRAY**) { return E_NOTIMPL; }
HRESULT TestComponent::GetFeatures(SAFEARRAY**) { return E_NOTIMPL; }

// The caller gets its own copy and must free it.
HRESULT TestComponent::get_InstanceId(BSTR* id)
{
    if (!id)
        return E_POINTER;
    *id = m_instanceId.copy();
    return S_OK;
}

HRESULT TestComponent::put_InstanceId(BSTR id)
{
    m_instanceId = id;
    return S_OK;
}

} // namespace fctest

/*
 * Implements the identity, owner, connected state and disposal that features share. The COM
 * methods run their work inside comOperation, each naming the interface its errors belong to.
 * Derived classes change the state through setConnected, which keeps a flag and a property in
 * step, while IsConnected reads only the flag.
 */
#include "FeatureImp.h"

#include "ComOperation.h"

namespace CKavrel {
namespace {

const _bstr_t kConnected(L"Connected");

} // namespace

FeatureImp::FeatureImp()
{
    withProperties([](kcl::PropertyHelper& bag) { bag.setProperty(L"[private,nonpersist]Connected", L"false"); });
}

FeatureImp::~FeatureImp() = default;

STDMETHODIMP FeatureImp::LoadFromDatabaseObject(IKV_DatabaseObject* databaseObject)
{
    return comOperation(IID_IKV_ProjectObject, [&] { loadFromDatabaseObject(databaseObject, this); });
}

STDMETHODIMP FeatureImp::get_Uid(BSTR* uid)
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // Checked first because the next statement writes through the pointer; the caller owns the
        // copied string.
        requireArgument(uid);
        *uid = m_uid.copy();
    });
}

STDMETHODIMP FeatureImp::put_Uid(BSTR uid)
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { m_uid = uid; });
}

STDMETHODIMP FeatureImp::IsConnected(VARIANT_BOOL* connected)
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        requireArgument(connected);
        *connected = this->connected() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP FeatureImp::putref_ElectronicComponent(IKV_ElectronicComponent* component)
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { m_component = component; });
}

STDMETHODIMP FeatureImp::get_ElectronicComponent(IKV_ElectronicComponent** component)
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // Detach hands the caller the reference taken by the temporary pointer, so m_component
        // keeps its own.
        requireArgument(component);
        *component = IKV_ElectronicComponentPtr(m_component).Detach();
    });
}

STDMETHODIMP FeatureImp::Dispose()
{
    return comOperation(IID_IKV_ProjectObject, [&] {
        setProject(nullptr);
        m_component = nullptr;
    });
}

void FeatureImp::setConnected(bool connected)
{
    ztk::single_lock lock(m_lock, true);
    m_connected = connected;
    // Written while the lock is still held, so two concurrent calls cannot leave the flag and the
    // property with different values.
    withProperties([&](kcl::PropertyHelper& bag) { bag.setProperty(kConnected, connected ? L"true" : L"false"); });
}

bool FeatureImp::connected()
{
    ztk::single_lock lock(m_lock, true);
    return m_connected;
}

} // namespace CKavrel

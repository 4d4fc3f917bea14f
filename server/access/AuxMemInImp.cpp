#include "AuxMemInImp.h"

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_AuxMemIn;

} // namespace

STDMETHODIMP AuxMemInImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.connect(this, component());
        setConnected(true);
    });
}

STDMETHODIMP AuxMemInImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.clear();
        setConnected(false);
    });
}

ATL::CComPtr<IKV_Resource> AuxMemInImp::getInnerResource()
{
    const IKV_MemoryAccessorPtr inner = m_link.require();
    ATL::CComPtr<IKV_Resource> resource;
    inner->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
    return resource;
}

STDMETHODIMP AuxMemInImp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] { m_link.read(GetUnknown(), transaction, address, count, data); });
}

STDMETHODIMP AuxMemInImp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] { m_link.write(GetUnknown(), transaction, address, data); });
}

STDMETHODIMP AuxMemInImp::get_StartMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getStart(address); });
}

STDMETHODIMP AuxMemInImp::put_StartMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putStart(address); });
}

STDMETHODIMP AuxMemInImp::get_EndMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getEnd(address); });
}

STDMETHODIMP AuxMemInImp::put_EndMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putEnd(address); });
}

} // namespace CKavrel

#include "MemoryInImp.h"

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_MemoryIn;

} // namespace

STDMETHODIMP MemoryInImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.connect(this, component());
        setConnected(true);
    });
}

STDMETHODIMP MemoryInImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.clear();
        setConnected(false);
    });
}

STDMETHODIMP MemoryInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(kSource, [&] {
        const IKV_MemoryAccessorPtr inner = m_link.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        chain::joinInner(inner, transaction);
    });
}

STDMETHODIMP MemoryInImp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] { m_link.read(GetUnknown(), transaction, address, count, data); });
}

STDMETHODIMP MemoryInImp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] { m_link.write(GetUnknown(), transaction, address, data); });
}

STDMETHODIMP MemoryInImp::get_StartMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getStart(address); });
}

STDMETHODIMP MemoryInImp::put_StartMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putStart(address); });
}

STDMETHODIMP MemoryInImp::get_EndMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getEnd(address); });
}

STDMETHODIMP MemoryInImp::put_EndMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putEnd(address); });
}

} // namespace CKavrel

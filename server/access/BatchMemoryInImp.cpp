#include "BatchMemoryInImp.h"

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_BatchMemoryIn;

} // namespace

STDMETHODIMP BatchMemoryInImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.connect(this, component());
        setConnected(true);
    });
}

STDMETHODIMP BatchMemoryInImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_link.clear();
        setConnected(false);
    });
}

STDMETHODIMP BatchMemoryInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(kSource, [&] {
        const IKV_BatchMemoryAccessorPtr inner = m_link.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        chain::joinInner(inner, transaction);
    });
}

STDMETHODIMP BatchMemoryInImp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] { m_link.read(GetUnknown(), transaction, address, count, data); });
}

STDMETHODIMP BatchMemoryInImp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] { m_link.write(GetUnknown(), transaction, address, data); });
}

STDMETHODIMP BatchMemoryInImp::get_StartMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getStart(address); });
}

STDMETHODIMP BatchMemoryInImp::put_StartMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putStart(address); });
}

STDMETHODIMP BatchMemoryInImp::get_EndMemory(long* address)
{
    return comOperation(kSource, [&] { m_link.getEnd(address); });
}

STDMETHODIMP BatchMemoryInImp::put_EndMemory(long address)
{
    return comOperation(kSource, [&] { m_link.putEnd(address); });
}

STDMETHODIMP BatchMemoryInImp::ReadBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(requests);
        requireArgument(data);
        const IKV_BatchMemoryAccessorPtr inner = m_link.require();
        chain::check(inner->ReadBatches(transaction, requests, data), inner, IID_IKV_BatchMemoryAccessor);
    });
}

STDMETHODIMP BatchMemoryInImp::WriteBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(addresses);
        requireArgument(data);
        const IKV_BatchMemoryAccessorPtr inner = m_link.require();
        chain::check(inner->WriteBatches(transaction, addresses, data), inner, IID_IKV_BatchMemoryAccessor);
    });
}

} // namespace CKavrel

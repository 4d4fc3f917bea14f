/*
 * Forwards batch reads, batch writes and transaction joins to the plug-in's batch accessor held by
 * the link. Each call takes its own reference to that accessor, and comOperation wraps the work so
 * that errors leave as results of this class.
 */
#include "BatchMemoryInImp.h"

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_BatchMemoryIn;

} // namespace

STDMETHODIMP BatchMemoryInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(kSource, [&] {
        // Uses get and its own null test, so a missing accessor gives E_POINTER here, whereas the
        // transfers below go through require.
        const IKV_BatchMemoryAccessorPtr inner = m_link.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        chain::joinInner(inner, transaction);
    });
}

STDMETHODIMP BatchMemoryInImp::ReadBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data)
{
    return comOperation(kSource, [&] {
        // Arguments are checked before the link, so a null one is reported even while not
        // connected.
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

/*
 * Passes a join on to the plug-in accessor the link holds; E_POINTER covers the time before
 * Connect and after Disconnect.
 */
#include "MemoryInImp.h"

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_MemoryIn;

} // namespace

STDMETHODIMP MemoryInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(kSource, [&] {
        const IKV_MemoryAccessorPtr inner = m_link.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        chain::joinInner(inner, transaction);
    });
}

} // namespace CKavrel

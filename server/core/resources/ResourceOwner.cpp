/*
 * Records which transaction holds a link and hands the link on. takeOver claims a free link at
 * once and otherwise waits for the recorded owner to complete before replacing it; checkAdmission
 * then admits calls only under that recorded owner while its status is open. Both compare
 * transactions through ownerIsSameAs, and m_owner is read and written only under m_lock.
 */
#include "ResourceOwner.h"

#include "CKavrelExe7.h"
#include "ServerErrors.h"
#include "transactions/TransactionPointers.h"

#include <comdef.h>
#include <ztk/single_lock.h>

namespace CKavrel {

bool ResourceOwner::ownerIsSameAs(IKV_Transaction* owner, IKV_Transaction* transaction)
{
    VARIANT_BOOL same = VARIANT_FALSE;
    const HRESULT hr = owner->IsSameTransaction(transaction, &same);
    if (FAILED(hr))
        _com_issue_errorex(hr, owner, IID_IKV_Transaction);
    return same != VARIANT_FALSE;
}

// A nested owner whose creator ended has been disposed with it: it is complete, although it
// answers the wait with "The object is not initialized properly" in place of returning.
void ResourceOwner::waitForCompletion(IKV_Transaction* owner)
{
    const HRESULT hr = owner->WaitForCompletion();
    if (FAILED(hr) && hr != errors::transactionNotInitialized.code)
        _com_issue_errorex(hr, owner, IID_IKV_Transaction);
}

ResourceOwner::Join ResourceOwner::takeOver(IKV_Transaction* transaction)
{
    ztk::single_lock lock(m_lock, true);
    if (!m_owner) {
        m_owner = transaction;
        return Join::tookOver;
    }
    for (;;) {
        // The local reference keeps this owner alive while the lock is given up for the wait, and
        // is what the recorded owner is compared with afterwards.
        ATL::CComPtr<IKV_Transaction> owner = m_owner;
        if (ownerIsSameAs(owner, transaction))
            return Join::alreadyOwner;
        lock.unlock();
        waitForCompletion(owner);
        lock.lock();
        // Several callers can wait for the same owner. The first to lock again replaces it; the
        // others then find a different owner here and go round again, to join it or to wait for
        // it.
        if (ownerIsSameAs(m_owner, owner)) {
            m_owner = transaction;
            return Join::tookOver;
        }
    }
}

void ResourceOwner::checkAdmission(IKV_Transaction* transaction)
{
    ztk::single_lock lock(m_lock, true);
    if (!m_owner || !transaction || !ownerIsSameAs(m_owner, transaction))
        throw EActive(errors::activeTransactionInvalid);
    long status = 0;
    HRESULT hr = transaction->get_Status(&status);
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
    if (status == 1)
        return;
    IKV_TransactionIdPtr identity;
    long id = 0;
    hr = transaction->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&identity));
    if (SUCCEEDED(hr) && identity)
        hr = identity->get_Id(&id);
    if (FAILED(hr))
        _com_issue_error(hr);
    throw EActive(errors::activeTransactionExpired, L" id=%d", id);
}

ATL::CComPtr<IKV_Transaction> ResourceOwner::owner()
{
    ztk::single_lock lock(m_lock, true);
    return m_owner;
}

} // namespace CKavrel

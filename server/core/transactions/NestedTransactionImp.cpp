/*
 * Passes ending, waiting, status and timing calls on to the parent and handles only child creation
 * and disposal itself. The passed calls go through forward, which takes a counted parent reference
 * and calls outside m_lock. When the creator is itself nested, a call climbs from parent to parent
 * until it reaches a transaction with a state of its own. Dispose clears m_parent, after which the
 * calls that need it fail.
 */
#include "NestedTransactionImp.h"

#include "ComObjectCreation.h"
#include "ComOperation.h"
#include "ServerErrors.h"
#include "TransactionPointers.h"

#include <ztk/single_lock.h>

namespace CKavrel {

ATL::CComPtr<IKV_Transaction> NestedTransactionImp::create(IKV_Transaction* creator, long creatorId)
{
    ATL::CComPtr<IKV_Transaction> nested;
    NestedTransactionImp* object = createServerObject<NestedTransactionImp>(nested, L"Could not create a nested transaction.");
    object->setId(creatorId);
    creator->QueryInterface(IID_IKV_Transaction2, reinterpret_cast<void**>(&object->m_parent));
    return nested;
}

IKV_Transaction2* NestedTransactionImp::parent()
{
    ztk::single_lock lock(m_lock, true);
    if (!m_parent)
        throw ETransaction(errors::transactionNotInitialized);
    // Counted before the lock is released, so a Dispose on another thread cannot free the parent
    // meanwhile. The caller owns this reference.
    m_parent.p->AddRef();
    return m_parent.p;
}

template <class Call>
HRESULT NestedTransactionImp::forward(Call&& call)
{
    ATL::CComPtr<IKV_Transaction2> target;
    const HRESULT hr = comOperation(CLSID_NestedTransaction, [&] { target.Attach(parent()); });
    // Called without m_lock, so a long WaitForCompletion does not hold up Dispose. The parent's
    // HRESULT is returned unchanged.
    return FAILED(hr) ? hr : call(target.p);
}

STDMETHODIMP NestedTransactionImp::Close()
{
    return forward([](IKV_Transaction2* parent) { return parent->Close(); });
}

STDMETHODIMP NestedTransactionImp::CloseWithError()
{
    return forward([](IKV_Transaction2* parent) { return parent->CloseWithError(); });
}

STDMETHODIMP NestedTransactionImp::Cancel()
{
    return forward([](IKV_Transaction2* parent) { return parent->Cancel(); });
}

STDMETHODIMP NestedTransactionImp::WaitForCompletion()
{
    return forward([](IKV_Transaction2* parent) { return parent->WaitForCompletion(); });
}

STDMETHODIMP NestedTransactionImp::get_Status(LONG* status)
{
    return forward([&](IKV_Transaction2* parent) { return parent->get_Status(status); });
}

STDMETHODIMP NestedTransactionImp::get_ElapsedTime(double* seconds)
{
    return forward([&](IKV_Transaction2* parent) { return parent->get_ElapsedTime(seconds); });
}

STDMETHODIMP NestedTransactionImp::get_EstimatedRemainingTime(double* seconds)
{
    return forward([&](IKV_Transaction2* parent) { return parent->get_EstimatedRemainingTime(seconds); });
}

STDMETHODIMP NestedTransactionImp::CreateNestedTransaction(double weight, IKV_Transaction** nested)
{
    return comOperation(CLSID_NestedTransaction, [&] {
        {
            ztk::single_lock lock(m_lock, true);
            // Tested before the argument, so a disposed object reports that first even when nested
            // is null.
            if (!m_parent)
                throw ETransaction(errors::transactionNotInitialized);
        }
        requireArgument(nested);
        *nested = createNestedTransaction(weight).Detach();
    });
}

STDMETHODIMP NestedTransactionImp::Dispose()
{
    return comOperation(CLSID_NestedTransaction, [&] {
        {
            ztk::single_lock lock(m_lock, true);
            m_parent = nullptr;
        }
        // Unlike in the main transaction's disposal, a child's failure reaches the caller here.
        dispose(takeChildren(), false);
    });
}

} // namespace CKavrel

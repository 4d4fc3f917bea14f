/*
 * Makes groups and the independent transactions inside them. A nested one gets the group's manager
 * link and remaining time but is not announced, so it is absent from the manager's set while its
 * status changes are still reported. Ending the group does not end them.
 */
#include "TransactionGroupImp.h"

#include "ComObjectCreation.h"
#include "ServerErrors.h"
#include "TransactionImp.h"

#include <ztk/single_lock.h>

namespace CKavrel {

TransactionGroupImp::TransactionGroupImp()
{
    trace(L"TransactionGroupImp ctor with ID=%d");
}

ATL::CComPtr<IKV_Transaction> TransactionGroupImp::create(TransactionManagerLink* manager, LONG lifespanMs,
                                                          const wchar_t* creationError)
{
    ATL::CComPtr<IKV_Transaction> group;
    createServerObject<TransactionGroupImp>(group, creationError)->initialise(manager, lifespanMs, true);
    return group;
}

// The weight is not used: the group keeps no list of the transactions that it makes.
STDMETHODIMP TransactionGroupImp::CreateNestedTransaction(double, IKV_Transaction** nested)
{
    return comOperation(CLSID_TransactionGroup, [&] {
        requireArgument(nested);
        ztk::auto_ptr<TransactionManagerLink> link;
        {
            ztk::single_lock lock(m_lock, true);
            // Status comes first: an ended group is refused as an invalid parent, and the disposed
            // error is left for one disposed while still open.
            if (status() != kStatusOpen)
                throw ETransaction(errors::transactionParentInvalid);
            if (isDisposed())
                throw ETransaction(errors::transactionDisposed);
            // Copied under the lock because disposal resets the group's own pointer.
            link = manager();
        }
        ATL::CComPtr<IKV_Transaction> transaction;
        TransactionImp* object = createServerObject<TransactionImp>(transaction, L"Could not create a transaction object");
        // With a lifespan of 60000 and 20 s gone, 40000 is passed on. Exactly 0 is still accepted.
        const LONG remaining = remainingMs();
        if (remaining < 0)
            throw ETransaction(errors::transactionLifespanElapsed);
        object->initialise(link.get(), remaining, false);
        *nested = transaction.Detach();
    });
}

void TransactionGroupImp::traceEnding(TransactionStatus status) const
{
    // Indexed by status value, so the order must follow the enum: 3 picks the Cancel line.
    static constexpr const wchar_t* kLines[] = {
        nullptr, nullptr, L"TransactionGroupImp::raw_Close() with ID=%d", L"TransactionGroupImp::raw_Cancel() with ID=%d",
        L"TransactionGroupImp::raw_CloseWithError() with ID=%d"};
    if (status >= kStatusClosed && status <= kStatusClosedWithError)
        trace(kLines[status]);
}

} // namespace CKavrel
